/*
 * Turns UTF-8 text into an alpha bitmap with FreeType, or only measures it. A font name is
 * resolved to a file through a map file and defaults, the file to a cached face, and the text to
 * glyphs that layOut() breaks into lines; renderText() then copies the glyph pixels into place.
 * FontLibrary holds the state shared by all calls: the map, the faces and, inside each face, the
 * current size and the last loaded glyph. So the public functions hold its mutex from the font
 * lookup to the last glyph load.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kMapFile = "fonts/fonts.txt";
constexpr const char* kSystemDefault = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemJapanese = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

// '\r' counts as blank, so a map file with CRLF line ends reads the same as one with LF. A blank
// string gives an empty one.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool isFontFileName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // tolower() is undefined for negative values, so a char with its high bit set has to go
    // through unsigned char first.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Decodes the code point at s[i] and moves i past it; a bad sequence gives U+FFFD and one byte.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte tell how many bytes follow; -1 marks a byte that cannot start
    // a sequence. For E3 81 82, E3 >> 4 is 14, so two follow, and the payload bits 3, 1 and 2 join
    // to U+3042.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // Checks that the whole sequence lies inside the string before the loop reads it; a text cut
    // in mid-character therefore ends in U+FFFD.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        else cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and out-of-range values are as broken as bad bytes.
    static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Scripts that wrap() may break between any two characters, since they are written without spaces
// or, like Hangul, are treated the same here. The full-width forms at U+FF00 are included.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// A copy of one rendered character that outlives FreeType's own slot. left and top place the
// bitmap relative to the pen and the baseline, top counting upwards; pixels holds width × rows
// coverage values without padding. A glyph with no ink, such as a space, still has its advance.
struct Glyph {
    char32_t cp = 0;
    long advance = 0;  // 26.6
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> pixels;
};

// Owns the FreeType library and every opened face. Its methods do not lock: the caller takes mutex
// first and keeps it as long as it uses a face.
class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary lib;
        return lib;
    }

    std::mutex mutex;

    // Closes the faces, so an FT_Face obtained earlier must not be used afterwards. The FreeType
    // library itself stays up, and the map is read again at the next lookup.
    void reset() {
        for (auto& [path, face] : m_faces)
            if (face) FT_Done_Face(face);
        m_faces.clear();
        m_mapping.clear();
        m_mapLoaded = false;
    }

    // Resolves a name in order: a font file name is looked up directly, any other name goes
    // through the map, and whatever cannot be found ends at the default font. loadMap() has to
    // come first because defaultFile() reads the map without loading it.
    std::string fileFor(const std::string& name) {
        loadMap();
        if (isFontFileName(name)) {
            std::string path = FileUtils::instance().fullPathForFilename(name);  // logs if missing
            if (!path.empty()) return path;
            return defaultFile();
        }
        if (auto it = m_mapping.find(name); it != m_mapping.end()) {
            std::string path = FileUtils::instance().fullPathForFilename(it->second);
            if (!path.empty()) return path;
        } else if (name != "default") {
            logOnce("unknown font " + name, "font: unknown font %s, using the default font", name.c_str());
        }
        return defaultFile();
    }

    // The map's "default" entry, else the system font, else "", which face() answers with nullptr.
    std::string defaultFile() {
        if (auto it = m_mapping.find("default"); it != m_mapping.end()) {
            std::string path = FileUtils::instance().fullPathForFilename(it->second);
            if (!path.empty()) return path;
        }
        return FileUtils::instance().isFileExist(kSystemDefault) ? kSystemDefault : "";
    }

    std::string japaneseFile() {
        loadMap();
        if (auto it = m_mapping.find("japanese"); it != m_mapping.end()) {
            std::string path = FileUtils::instance().fullPathForFilename(it->second);
            if (!path.empty()) return path;
        }
        return FileUtils::instance().isFileExist(kSystemJapanese) ? kSystemJapanese : "";
    }

    // The cache keeps ownership, so callers must not free the face. Equal paths share one face,
    // and with it one current size.
    FT_Face face(const std::string& path) {
        if (path.empty() || !ensureLibrary()) return nullptr;
        auto it = m_faces.find(path);
        if (it != m_faces.end()) return it->second;
        FT_Face f = nullptr;
        if (FT_New_Face(m_library, path.c_str(), 0, &f) != 0) {
            logOnce("font load " + path, "font: cannot load %s", path.c_str());
            f = nullptr;
        }
        m_faces[path] = f;  // failures are cached too, so a bad file is not retried per label
        return f;
    }

private:
    bool ensureLibrary() {
        if (m_library) return true;
        if (FT_Init_FreeType(&m_library) != 0) {
            logOnce("freetype init", "font: FreeType does not start");
            m_library = nullptr;
            return false;
        }
        return true;
    }

    void loadMap() {
        if (m_mapLoaded) return;
        // Set before reading, so a missing or unreadable map is not tried again for each text;
        // reset() clears it.
        m_mapLoaded = true;
        auto& fu = FileUtils::instance();
        if (!fu.isFileExist(kMapFile)) {
            logOnce("font map", "font: no %s, using %s", kMapFile, kSystemDefault);
            return;
        }
        auto text = fu.getStringFromFile(kMapFile);
        if (!text) return;
        size_t pos = 0;
        while (pos < text->size()) {
            size_t end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            std::string line = trim(text->substr(pos, end - pos));
            pos = end + 1;
            if (line.empty() || line[0] == '#') continue;
            size_t eq = line.find('=');
            if (eq == std::string::npos) {
                logOnce("font map line " + line, "font: %s: bad line '%s'", kMapFile, line.c_str());
                continue;
            }
            // A later line for the same name replaces the earlier one.
            m_mapping[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
    }

    FT_Library m_library = nullptr;
    bool m_mapLoaded = false;
    std::map<std::string, std::string> m_mapping;
    std::map<std::string, FT_Face> m_faces;
};

// The faces for one call, already set to its size. primary may be null, and then nothing can be
// drawn; fallback is optional.
struct Faces {
    FT_Face primary = nullptr;
    FT_Face fallback = nullptr;
};

// Sizes are set on every call because cached faces are shared between texts and still carry the
// size of the last one.
Faces facesFor(FontLibrary& lib, const std::string& fontName, float pixelSize) {
    Faces f;
    f.primary = lib.face(lib.fileFor(fontName));
    // Reached when the named file exists but FreeType cannot open it, so a broken font file still
    // leaves readable text.
    if (!f.primary) f.primary = lib.face(lib.defaultFile());
    f.fallback = lib.face(lib.japaneseFile());
    // FreeType takes the size in 1/64 point, and at 72 dpi a point is a pixel: 12.5 pixels become
    // 800.
    FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));
    for (FT_Face face : {f.primary, f.fallback})
        if (face) FT_Set_Char_Size(face, 0, size, 72, 72);
    return f;
}

// Rounds up to whole pixels so no ink is cut: an ascender of 641/64 gives (641 + 63) >> 6 = 11.
// FreeType's descender is negative below the baseline and is turned positive here. The line height
// is at least ascender plus descender, which keeps neighbouring lines from overlapping.
FontMetrics metricsOf(FT_Face face) {
    FontMetrics m;
    const FT_Size_Metrics& s = face->size->metrics;
    m.ascender = static_cast<int>((s.ascender + 63) >> 6);
    m.descender = static_cast<int>((-s.descender + 63) >> 6);
    m.lineHeight = std::max(static_cast<int>((s.height + 63) >> 6), m.ascender + m.descender);
    return m;
}

// Needs a non-null primary face. Index 0 is the font's "missing" glyph: the fallback is used only
// when it really has the character, else the primary's missing glyph is drawn. A glyph that fails
// to load comes back empty with no advance.
Glyph loadGlyph(const Faces& faces, char32_t cp) {
    Glyph g;
    g.cp = cp;
    FT_Face face = faces.primary;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && faces.fallback) {
        if (FT_UInt fb = FT_Get_Char_Index(faces.fallback, cp)) {
            face = faces.fallback;
            index = fb;
        }
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = slot->advance.x;
    const FT_Bitmap& bm = slot->bitmap;
    // Other pixel formats, such as colour bitmaps, keep their advance but draw nothing.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.pixels.resize(static_cast<size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y) {
        // pitch is the distance between rows in bytes and may differ from the width because of
        // padding. The copy is needed because the next load into this face overwrites the slot.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // Mono rows pack eight pixels a byte, highest bit first: x = 10 is bit 5 of byte 1. A
            // set bit becomes 255.
            uint8_t a = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
            g.pixels[static_cast<size_t>(y) * g.width + x] = a;
        }
    }
    return g;
}

// The text as indices into the glyphs it uses: each character is loaded and drawn by FreeType
// once however often it appears, so a long text costs a few bytes a character.
class GlyphText {
public:
    // Keeps a reference to faces, which must outlive this object. -1 marks an ASCII character not
    // loaded yet, as 0 is a valid index.
    explicit GlyphText(const Faces& faces) : m_faces(faces) { m_ascii.fill(-1); }
    void push(char32_t cp) { m_refs.push_back(indexOf(cp)); }
    size_t size() const { return m_refs.size(); }
    // The reference holds only until the next push(), which may move the glyphs.
    const Glyph& operator[](size_t i) const { return m_glyphs[m_refs[i]]; }

private:
    uint32_t indexOf(char32_t cp) {
        if (cp < 128 && m_ascii[cp] >= 0) return static_cast<uint32_t>(m_ascii[cp]);
        if (cp >= 128)
            if (auto it = m_other.find(cp); it != m_other.end()) return it->second;
        const auto index = static_cast<uint32_t>(m_glyphs.size());
        m_glyphs.push_back(loadGlyph(m_faces, cp));
        if (cp < 128) m_ascii[cp] = static_cast<int32_t>(index);
        else m_other.emplace(cp, index);
        return index;
    }

    const Faces& m_faces;
    std::vector<Glyph> m_glyphs;
    std::vector<uint32_t> m_refs;
    std::array<int32_t, 128> m_ascii{};
    std::unordered_map<char32_t, uint32_t> m_other;
};

struct Line {
    size_t begin = 0, end = 0;  // glyph range, trailing spaces excluded
    int width = 0;              // pixels, including ink that overhangs the last advance
};

bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

// The width is the larger of the pen's end and the furthest ink. Two advances of 640 end at 20
// pixels, but if the second glyph has left 1 and width 11, its ink reaches 10 + 1 + 11 = 22, and
// 22 is the result.
Line measure(const GlyphText& glyphs, size_t begin, size_t end) {
    while (end > begin && isSpace(glyphs[end - 1].cp)) --end;
    Line line{begin, end, 0};
    long pen = 0;
    long ink = 0;
    for (size_t i = begin; i < end; ++i) {
        ink = std::max(ink, (pen >> 6) + glyphs[i].left + glyphs[i].width);
        pen += glyphs[i].advance;
    }
    line.width = static_cast<int>(std::min<long>(std::max((pen + 63) >> 6, ink), INT_MAX));
    return line;
}

// Greedy wrapping: break at the last space or CJK boundary that fits, else mid-word. Stops once
// out holds maxLines lines; false when that left some of the text out.
bool wrap(const GlyphText& glyphs, size_t begin, size_t end, int maxWidth, size_t maxLines, std::vector<Line>& out) {
    if (out.size() >= maxLines) return false;
    // Without a maximum width, the whole range is one line.
    if (maxWidth <= 0) {
        out.push_back(measure(glyphs, begin, end));
        return true;
    }
    const long limit = static_cast<long>(maxWidth) * 64;
    size_t start = begin;
    while (out.size() < maxLines) {
        long width = 0;
        size_t breakAt = 0;  // where the next line starts; 0: no break point yet
        size_t i = start;
        for (; i < end; ++i) {
            const Glyph& g = glyphs[i];
            // Allows a break before this glyph when it or its neighbour is CJK, but not before a
            // space, which belongs to the end of the line.
            if (i > start && (isCjk(g.cp) || isCjk(glyphs[i - 1].cp)) && !isSpace(g.cp)) breakAt = i;
            // Spaces may hang over the limit, as measure() drops them. The i > start test puts at
            // least one glyph on each line; without it, a glyph wider than maxWidth would loop
            // without progress.
            if (!isSpace(g.cp) && i > start && width + g.advance > limit) break;
            width += g.advance;
            if (isSpace(g.cp)) breakAt = i + 1;
        }
        // Also true at once for an empty range, so a blank line in the text still takes up a line.
        if (i == end) {
            out.push_back(measure(glyphs, start, end));
            return true;
        }
        // With a limit of 50 pixels and 10 per glyph, "abc defg" overflows at 'e' (i = 5) while
        // breakAt is 4, so the lines are "abc" and "defg". With no break point, the word is split
        // at i.
        size_t next = breakAt > start ? breakAt : i;
        out.push_back(measure(glyphs, start, next));
        start = next;
        while (start < end && isSpace(glyphs[start].cp)) ++start;
        if (start == end) return true;
    }
    return false;
}

struct Layout {
    std::vector<Line> lines;
    int width = 0, height = 0;
    bool cut = false;
};

// Lines of the text as far as the clip reaches: the rest is neither loaded nor laid out, so a
// huge text costs no more than the part that shows.
Layout layOut(GlyphText& glyphs, const std::string& utf8, float pixelSize, const FontMetrics& metrics, int maxWidth,
              int clipWidth, int clipHeight) {
    Layout out;
    const int lineHeight = std::max(1, metrics.lineHeight);
    // Rounded up, so a line that shows only partly is still laid out: a clip of 50 with lines of
    // 20 gives 3. No clip means no limit.
    const size_t maxLines = clipHeight > 0 ? static_cast<size_t>((clipHeight + lineHeight - 1) / lineHeight) : SIZE_MAX;
    // An unwrapped line is not loaded beyond the clip and a glyph's reach to the left of its pen.
    const long stopPen = clipWidth > 0 && maxWidth <= 0 ? (static_cast<long>(clipWidth) + 2 * std::lround(pixelSize) + 2) * 64
                                                        : LONG_MAX;
    size_t lineStart = 0;
    long pen = 0;
    bool skipping = false;
    size_t i = 0;
    while (i < utf8.size() && out.lines.size() < maxLines) {
        const char32_t cp = nextCodePoint(utf8, i);
        if (cp == '\r') continue;
        // Each '\n' closes a paragraph, which is wrapped on its own. The glyphs stay in one list,
        // and lineStart marks where the next paragraph begins.
        if (cp == '\n') {
            if (!wrap(glyphs, lineStart, glyphs.size(), maxWidth, maxLines, out.lines)) out.cut = true;
            lineStart = glyphs.size();
            pen = 0;
            skipping = false;
            continue;
        }
        // The rest of an overlong line is decoded only to find its '\n'; no glyph is loaded for
        // it.
        if (skipping) continue;
        glyphs.push(cp == '\t' ? U' ' : cp);
        pen += glyphs[glyphs.size() - 1].advance;
        if (pen > stopPen) skipping = out.cut = true;
    }
    // Text left over means the lines ran out. Otherwise the last paragraph, which has no '\n' to
    // close it, is wrapped here; after a final '\n' it is empty and adds a blank line.
    if (i < utf8.size()) out.cut = true;
    else if (!wrap(glyphs, lineStart, glyphs.size(), maxWidth, maxLines, out.lines)) out.cut = true;

    // Wrapped text takes the full maxWidth even when its lines are shorter, so alignment works
    // within that box. Unwrapped text is as wide as its widest line.
    out.width = maxWidth;
    if (out.width <= 0)
        for (const Line& l : out.lines) out.width = std::max(out.width, l.width);
    long height = static_cast<long>(lineHeight) * static_cast<long>(out.lines.size());
    if (clipWidth > 0 && out.width > clipWidth) {
        out.width = clipWidth;
        out.cut = true;
    }
    if (clipHeight > 0 && height > clipHeight) {
        height = clipHeight;
        out.cut = true;
    }
    out.height = static_cast<int>(height);
    return out;
}

}  // namespace

// Gives an empty bitmap for empty text, a missing font or a size that is not positive; written as
// !(pixelSize > 0), the test catches NaN too. Sizes above 1024 are drawn at 1024.
TextBitmap renderText(const std::string& utf8, const std::string& fontName, float pixelSize, TextAlign align,
                      int maxWidth, int clipWidth, int clipHeight) {
    TextBitmap out;
    if (utf8.empty() || !(pixelSize > 0)) return out;
    pixelSize = std::min(pixelSize, 1024.0f);
    auto& lib = FontLibrary::instance();
    std::lock_guard lock(lib.mutex);
    Faces faces = facesFor(lib, fontName, pixelSize);
    if (!faces.primary) {
        logOnce("font none", "font: no font file available, text is not drawn");
        return out;
    }
    FontMetrics metrics = metricsOf(faces.primary);
    GlyphText glyphs(faces);
    const Layout layout = layOut(glyphs, utf8, pixelSize, metrics, maxWidth, clipWidth, clipHeight);
    out.width = layout.width;
    out.height = layout.height;
    out.cut = layout.cut;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);

    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const Line& line = layout.lines[li];
        const int width = out.width;
        // A line cut by the clip shows its start, whatever the alignment.
        int x0 = (clipWidth > 0 && line.width > clipWidth) || align == TextAlign::Left ? 0
                 : align == TextAlign::Right ? width - line.width
                                             : (width - line.width) / 2;
        // Bitmap row of this line's baseline: with line height 20 and ascender 15, the third line
        // sits at 55. Glyph tops are counted up from there.
        int baseline = static_cast<int>(li) * metrics.lineHeight + metrics.ascender;
        long pen = 0;
        for (size_t gi = line.begin; gi < line.end; ++gi) {
            const Glyph& g = glyphs[gi];
            int gx = x0 + static_cast<int>(pen >> 6) + g.left;
            if (gx >= out.width && g.left >= 0) break;
            int gy = baseline - g.top;
            for (int y = 0; y < g.rows; ++y) {
                int ty = gy + y;
                if (ty < 0 || ty >= out.height) continue;
                for (int x = 0; x < g.width; ++x) {
                    int tx = gx + x;
                    // Ink may lie outside the bitmap, for example left of the first pen position
                    // or beyond the clip, so each pixel is checked before it is written.
                    if (tx < 0 || tx >= out.width) continue;
                    uint8_t& dst = out.alpha[static_cast<size_t>(ty) * out.width + tx];
                    // Neighbouring glyph boxes can overlap. Taking the larger value keeps ink
                    // already drawn, where a plain copy would erase it with the next glyph's empty
                    // pixels.
                    dst = std::max(dst, g.pixels[static_cast<size_t>(y) * g.width + x]);
                }
            }
            pen += g.advance;
        }
    }
    return out;
}

// Runs the same layOut() as renderText(), so for equal arguments the size matches the bitmap's. It
// saves the bitmap, but the glyphs are still loaded.
TextExtent measureText(const std::string& utf8, const std::string& fontName, float pixelSize, int maxWidth,
                       int clipWidth, int clipHeight) {
    TextExtent out;
    if (utf8.empty() || !(pixelSize > 0)) return out;
    pixelSize = std::min(pixelSize, 1024.0f);
    auto& lib = FontLibrary::instance();
    std::lock_guard lock(lib.mutex);
    Faces faces = facesFor(lib, fontName, pixelSize);
    if (!faces.primary) return out;
    GlyphText glyphs(faces);
    const Layout layout = layOut(glyphs, utf8, pixelSize, metricsOf(faces.primary), maxWidth, clipWidth, clipHeight);
    return TextExtent{layout.width, layout.height, layout.cut};
}

// Uses the primary face only, so a taller fallback font does not change the figures.
FontMetrics fontMetrics(const std::string& fontName, float pixelSize) {
    if (!(pixelSize > 0)) return {};
    auto& lib = FontLibrary::instance();
    std::lock_guard lock(lib.mutex);
    Faces faces = facesFor(lib, fontName, std::min(pixelSize, 1024.0f));
    return faces.primary ? metricsOf(faces.primary) : FontMetrics{};
}

// Only resolves the path and does not open the font, so a file FreeType cannot read is still named
// here. Empty when not even a default exists.
std::string fontFileForName(const std::string& fontName) {
    auto& lib = FontLibrary::instance();
    std::lock_guard lock(lib.mutex);
    return lib.fileFor(fontName);
}

// Takes the lock so that no face is closed while another thread is drawing with it. The next call
// reads the map again and reopens the files.
void resetFonts() {
    auto& lib = FontLibrary::instance();
    std::lock_guard lock(lib.mutex);
    lib.reset();
}

}  // namespace engine

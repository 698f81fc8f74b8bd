#pragma once
// Text rasterizing with FreeType, no GL: labels upload the result as an alpha texture.
// Font names go through the pack's "fonts/fonts.txt" ("Name=fonts/File.otf" lines, plus
// "default=" and "japanese=" entries); characters the chosen font lacks come from the
// "japanese" face. Safe to call from any one thread at a time per call (a mutex guards it).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };

// 8-bit coverage, row-major, row 0 at the top. Empty (0 × 0) for empty text.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    bool cut = false;  // some of the text lay beyond the clip and is not drawn
};

// The size renderText() gives the same text, without drawing it.
struct TextExtent {
    int width = 0, height = 0;
    bool cut = false;
};

struct FontMetrics {
    int ascender = 0;    // pixels above the baseline
    int descender = 0;   // pixels below it (positive)
    int lineHeight = 0;  // distance between baselines; each line of a TextBitmap is this tall
};

// Draws UTF-8 text, one line per '\n'. With maxWidth > 0 lines wrap at spaces (or between
// CJK characters) and the bitmap is maxWidth wide with each line aligned in it; otherwise it
// is as wide as the widest line. An unknown font name falls back to "default" (logged once).
// clipWidth and clipHeight (0: none) bound the bitmap: text beyond them is cut off, a line cut
// at the right showing its start whatever the alignment, and is not even laid out, so a huge
// text costs no more than what shows.
TextBitmap renderText(const std::string& utf8, const std::string& fontName, float pixelSize,
                      TextAlign align = TextAlign::Center, int maxWidth = 0, int clipWidth = 0,
                      int clipHeight = 0);
TextExtent measureText(const std::string& utf8, const std::string& fontName, float pixelSize, int maxWidth = 0,
                       int clipWidth = 0, int clipHeight = 0);

// The line metrics renderText() uses for this font and size.
FontMetrics fontMetrics(const std::string& fontName, float pixelSize);

// The font file a name resolves to (after fallbacks); "" when no font can be found at all.
std::string fontFileForName(const std::string& fontName);

// Forgets the name mapping and cached faces: call after the search paths change.
void resetFonts();

}  // namespace engine

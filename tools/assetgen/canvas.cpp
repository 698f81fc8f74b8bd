/*
 * Turns drawing callbacks into PNG files and provides the shape, shading and text helpers they
 * draw with. addPng() and addWordsPng() queue jobs; a running job makes a Canvas at its thread's
 * density, lets the callback draw in points and saves the result under the pack root. Density,
 * language and current picture are thread-local, so parallel jobs do not disturb each other, while
 * the pack root is one plain global that must be set before they start. label() and say() record
 * missing translations in a locked set, which wordFaults() returns and which is complete only once
 * the jobs are done.
 */
#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace assetgen {

namespace {
std::string g_root = ".";
// Each thread starts at density 1 and in English, so a worker must call setDensity() itself before
// it runs a picture job.
thread_local int g_density = 1;
thread_local Lang g_lang = Lang::En;
// The picture the thread draws, and whether it is drawn in every language.
thread_local const std::string* g_picture = nullptr;
thread_local bool g_wordsPicture = false;
std::mutex g_faultsMutex;
// A set, because the same fault turns up again at each density; it is reported once, and in sorted
// order.
std::set<std::string> g_faults;
constexpr int kPngLevel = 4;

void addFault(const std::string& fault) {
    std::lock_guard lock(g_faultsMutex);
    g_faults.insert(fault);
}

// Digits and punctuation alone give false, so "12%" needs no translation. A byte of 0x80 or more
// is part of a non-ASCII UTF-8 character and counts as a letter. The unsigned type matters, since
// isalpha() is undefined for negative values.
bool hasLetters(const std::string& text) {
    for (unsigned char ch : text)
        if (std::isalpha(ch) || ch >= 0x80) return true;
    return false;
}
}  // namespace

Lang language() { return g_lang; }
void setLanguage(Lang lang) { g_lang = lang; }
std::string languageFolder(Lang lang) { return lang == Lang::Ja ? "ja/" : ""; }

std::vector<std::string> wordFaults() {
    std::lock_guard lock(g_faultsMutex);
    return {g_faults.begin(), g_faults.end()};
}

int density() { return g_density; }
// Out-of-range values are pulled to the nearest limit: 0 becomes 1 and 9 becomes 4.
void setDensity(int d) { g_density = std::clamp(d, 1, kMaxDensity); }
std::string densityFolder(int d) { return d <= 1 ? std::string() : std::to_string(d) + "x/"; }

// t = 0 gives a and t = 1 gives b; t is not clamped, so callers keep it within that range.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb lighter(Rgb c, double t) { return mix(c, pal::white, t); }
Rgb darker(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }

// The density is copied into scale_ here, so a later setDensity() does not affect an existing
// canvas. At density 2 a 480 by 320 canvas has 960 by 640 pixels.
Canvas::Canvas(int w, int h) : w_(w), h_(h), scale_(g_density) {
    surf_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale_, h * scale_);
    // The device scale makes every path, line width and font size a point, and makes this
    // surface paint at its point size when another canvas uses it as a source.
    cairo_surface_set_device_scale(surf_, scale_, scale_);
    cr_ = cairo_create(surf_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

// A canvas that was moved from holds null pointers and releases nothing.
Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surf_) cairo_surface_destroy(surf_);
}

// Takes over both handles and clears them in the source, so each is destroyed exactly once.
Canvas::Canvas(Canvas&& o) noexcept : surf_(o.surf_), cr_(o.cr_), w_(o.w_), h_(o.h_), scale_(o.scale_) {
    o.surf_ = nullptr;
    o.cr_ = nullptr;
}

int Canvas::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    cairo_surface_flush(surf_);
    auto* data = cairo_image_surface_get_data(surf_);
    int stride = cairo_image_surface_get_stride(surf_);
    // Points are turned into pixels by hand because the raw data ignores the device scale. At
    // density 2, point (10, 5) reads pixel (20, 10).
    uint32_t px = *reinterpret_cast<uint32_t*>(data + y * scale_ * stride + x * scale_ * 4);
    return int(px >> 24);
}

// The density comes from the canvas but the language from the thread at this moment, so the
// language must not change between drawing and saving. At density 2 in Japanese, "icon.png" goes
// to "2x/ja/icon.png" under the root. A failed write is printed, not returned.
void Canvas::save(const std::string& rel) const {
    std::string path = g_root + "/" + densityFolder(scale_) + languageFolder(g_lang) + rel;
    ensureParent(path);
    if (!writePng(path)) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
}

// Straight-alpha RGBA PNG. One fixed row filter and a middle compression level: the adaptive
// filter search and the strongest level cost more than half the pack's time for a few percent.
bool Canvas::writePng(const std::string& path) const {
    cairo_surface_flush(surf_);
    // These sizes are in pixels, unlike w_ and h_, which are in points.
    const int pw = cairo_image_surface_get_width(surf_), ph = cairo_image_surface_get_height(surf_);
    const int stride = cairo_image_surface_get_stride(surf_);
    const unsigned char* data = cairo_image_surface_get_data(surf_);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Created before setjmp, so that a jump back from libpng passes over neither its construction
    // nor its destruction.
    std::vector<unsigned char> row(std::size_t(pw) * 4);
    bool ok = png && info;
    // libpng reports an error by jumping back to this point with a non-zero value, which leads to
    // the else branch; the cleanup below then runs as usual.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, pw, ph, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, kPngLevel);
        png_write_info(png, info);
        for (int y = 0; y < ph; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
            for (int x = 0; x < pw; ++x) {
                uint32_t p = src[x];
                unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                // cairo stores colours multiplied by alpha and PNG wants them straight. With a =
                // 128 and r = 64 the result is (64 * 255 + 64) / 128 = 128; adding a / 2 rounds to
                // nearest. Alpha 0 would divide by zero, and at 255 the values are already
                // straight.
                if (a != 0 && a != 255) {
                    r = (r * 255 + a / 2) / a;
                    g = (g * 255 + a / 2) / a;
                    b = (b * 255 + a / 2) / a;
                }
                unsigned char* o = &row[std::size_t(x) * 4];
                o[0] = static_cast<unsigned char>(r);
                o[1] = static_cast<unsigned char>(g);
                o[2] = static_cast<unsigned char>(b);
                o[3] = static_cast<unsigned char>(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // fclose() comes first in the condition, so the file is closed even after a failure, and an
    // error while flushing the last bytes also counts as one.
    return std::fclose(f) == 0 && ok;
}

void setColor(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so opposite corners cannot overlap. A 30 by 12
    // box with r = 10 gets 6 and so has fully round ends.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    // cairo joins each arc to the end of the one before with a straight line, so the four arcs in
    // clockwise order also draw the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Adds nothing for fewer than three points. Neighbouring points must differ, because the edge
// lengths are used as divisors.
void roundPoly(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double r) {
    size_t n = pts.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        auto [px, py] = pts[(i + n - 1) % n];
        auto [cx, cy] = pts[i];
        auto [nx, ny] = pts[(i + 1) % n];
        double l1 = std::hypot(px - cx, py - cy), l2 = std::hypot(nx - cx, ny - cy);
        // No corner uses more than half of either edge, so the cuts at both ends of an edge cannot
        // cross. On an edge of length 10, a radius of 8 becomes 5.
        double rr = std::min({r, l1 / 2, l2 / 2});
        double ax = cx + (px - cx) / l1 * rr, ay = cy + (py - cy) / l1 * rr;
        double bx = cx + (nx - cx) / l2 * rr, by = cy + (ny - cy) / l2 * rr;
        if (i == 0) cairo_move_to(cr, ax, ay); else cairo_line_to(cr, ax, ay);
        // Both control points lie on the corner itself, so the curve hugs it more closely than a
        // circular arc would.
        cairo_curve_to(cr, cx, cy, cx, cy, bx, by);
    }
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double x, double y, double r1, double r2, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up when rot is 0, as y grows downwards, and alternates between outer and
        // inner radius. Five points make ten vertices, 36 degrees apart.
        double a = rot - M_PI / 2 + i * M_PI / points;
        double r = (i % 2) ? r2 : r1;
        if (i == 0) cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        else cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double x, double y, double s) {
    cairo_new_sub_path(cr);
    // Starts at the bottom tip, runs up the left lobe to the notch at 0.35 s above the centre, and
    // comes back down the right lobe with mirrored control points.
    cairo_move_to(cr, x, y + s * 0.9);
    cairo_curve_to(cr, x - s * 1.3, y + s * 0.1, x - s * 0.8, y - s * 1.0, x, y - s * 0.35);
    cairo_curve_to(cr, x + s * 0.8, y - s * 1.0, x + s * 1.3, y + s * 0.1, x, y + s * 0.9);
    cairo_close_path(cr);
}

// The paint covers everything the clip allows, not just y0 to y1; above and below that span the
// gradient continues in its end colours.
void paintSky(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void fillShaded(cairo_t* cr, Rgb c, double y0, double y1, double line, bool outline) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    Rgb top = lighter(c, 0.28), bot = darker(c, 0.18);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bot.r, bot.g, bot.b);
    cairo_set_source(cr, g);
    // The path is kept here for the outline and cleared at the end, so a caller that needs the
    // shape again must build it anew.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    if (outline && line > 0) {
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, line);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

// Draws its own rounded bar that fades to nothing at the bottom. A path still pending in the
// context would be filled along with it, so the path should be empty on entry.
void gloss(cairo_t* cr, double x, double y, double w, double h, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    roundRect(cr, x, y, w, h, h / 2);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill, Rgb edge,
           double edgeWidth, const char* family) {
    // Applies only while a job is running and only to pictures queued by addPng(); addWordsPng()
    // marks its pictures as drawn in each language.
    if (g_picture && !g_wordsPicture && hasLetters(text) && !saysTheSameInEveryLanguage(text))
        addFault(*g_picture + ": \"" + text + "\" has no Japanese copy (draw it with addWordsPng and say())");
    // Any non-ASCII byte counts as Japanese and overrides the family the caller passed.
    const bool japanese = std::any_of(text.begin(), text.end(), [](char ch) { return (unsigned char)ch >= 0x80; });
    if (japanese) family = "VL Gothic";
    cairo_save(cr);
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the visible ink rather than the advance width. With cx = 100, a width of 40 and a
    // bearing of 2, the pen starts at 78 and the ink runs from 80 to 120.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    // The edge is stroked before the fill, which covers its inner half; a width of 3 therefore
    // shows about 1.5 points around the letters.
    if (edgeWidth > 0) {
        setColor(cr, edge);
        cairo_set_line_width(cr, edgeWidth);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void outlineAround(Canvas& c, double radius, Rgb color, double alpha) {
    Canvas ring(c.w(), c.h());
    cairo_t* r = ring.cr();
    // Stamps the drawing sixteen times in a circle, 22.5 degrees apart, which thickens its shape
    // by radius. Save and restore keep the shifts from adding up.
    for (int i = 0; i < 16; ++i) {
        double a = i * M_PI / 8;
        cairo_save(r);
        cairo_translate(r, radius * std::cos(a), radius * std::sin(a));
        cairo_set_source_surface(r, c.surface(), 0, 0);
        cairo_paint(r);
        cairo_restore(r);
    }
    // IN keeps the coverage of the stamped copies but replaces their colours with the one ring
    // colour. DEST_OVER below then places the ring behind the existing drawing.
    cairo_set_operator(r, CAIRO_OPERATOR_IN);
    setColor(r, color, alpha);
    cairo_paint(r);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_surface(cr, ring.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void setPackRoot(const std::string& root) { g_root = root; }
const std::string& packRoot() { return g_root; }

void ensureParent(const std::string& path) {
    std::error_code ec;
    // The error code keeps this from throwing; if the folder could not be made, opening the file
    // fails afterwards and save() prints it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
}

// The job holds its own copies of the name and the callback, so it can run after the caller's
// arguments are gone. The picture pointer refers to that copied name and is cleared at the end,
// before it could outlive the job.
void addPng(Jobs& jobs, const std::string& name, int w, int h, std::function<void(Canvas&)> fn) {
    jobs.push_back({name,
                    [name, w, h, fn] {
                        g_picture = &name;
                        g_wordsPicture = false;
                        Canvas c(w, h);
                        fn(c);
                        c.save(name);
                        g_picture = nullptr;
                    },
                    true});
}

void addWordsPng(Jobs& jobs, const std::string& name, int w, int h, std::function<void(Canvas&)> fn) {
    jobs.push_back({name,
                    [name, w, h, fn] {
                        g_picture = &name;
                        g_wordsPicture = true;
                        // The callback runs once per language on a fresh canvas, so it must draw
                        // the same picture each time apart from what say() returns. The language
                        // is set first because both say() and save() read it.
                        for (Lang lang : {Lang::En, Lang::Ja}) {
                            setLanguage(lang);
                            Canvas c(w, h);
                            fn(c);
                            c.save(name);
                        }
                        // Puts the thread back to English; otherwise the next job on it would save
                        // its picture in the Japanese folder.
                        setLanguage(Lang::En);
                        g_picture = nullptr;
                        g_wordsPicture = false;
                    },
                    true});
}

// Gaps in the table show up only in the Japanese pass, as English returns at once. A missing text
// is recorded and the English returned, so drawing goes on and one run can gather every gap.
std::string say(const std::string& english) {
    if (g_lang == Lang::En) return english;
    const char* japanese = japaneseFor(english);
    if (japanese) return japanese;
    addFault((g_picture ? *g_picture : std::string("?")) + ": no Japanese for \"" + english + "\" in the words table");
    return english;
}

}  // namespace assetgen

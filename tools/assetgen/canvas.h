// Cairo drawing helpers shared by every picture of the pack.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct Rgb {
    double r, g, b;
};

// The one palette every picture draws from.
namespace pal {
inline constexpr Rgb ink{0.20, 0.13, 0.18};
inline constexpr Rgb white{1, 1, 1};
inline constexpr Rgb red{0.93, 0.26, 0.25};
inline constexpr Rgb orange{0.99, 0.58, 0.18};
inline constexpr Rgb yellow{1.00, 0.84, 0.22};
inline constexpr Rgb green{0.38, 0.78, 0.32};
inline constexpr Rgb teal{0.16, 0.74, 0.72};
inline constexpr Rgb sky{0.45, 0.78, 0.98};
inline constexpr Rgb blue{0.22, 0.50, 0.90};
inline constexpr Rgb purple{0.58, 0.38, 0.85};
inline constexpr Rgb pink{0.98, 0.50, 0.70};
inline constexpr Rgb brown{0.55, 0.36, 0.22};
inline constexpr Rgb grey{0.62, 0.64, 0.70};
inline constexpr Rgb dark{0.28, 0.29, 0.34};
inline constexpr Rgb glass{0.62, 0.86, 0.98};
inline constexpr Rgb cream{1.00, 0.96, 0.85};
}  // namespace pal

Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t = 0.35);
Rgb darker(Rgb c, double t = 0.3);

// Pixels per point of the pictures the current thread draws (1 to 4). Every picture is laid out
// in points; the canvas alone turns them into pixels.
int density();
void setDensity(int d);
// The pack folder of a density's pictures: "" for 1, "2x/" for 2, and so on.
std::string densityFolder(int d);
inline constexpr int kMaxDensity = 4;

// The language the current thread draws words in. A picture with words is drawn once in each:
// English under its name, Japanese under "ja/" inside the same density folder (the engine takes
// that copy on a Japanese device).
enum class Lang { En, Ja };
Lang language();
void setLanguage(Lang lang);
// The folder of a language's copies: "" for English, "ja/" for Japanese.
std::string languageFolder(Lang lang);
// English words as the thread's language says them (the pack's picture words table); an English
// text the table lacks is reported and the build fails.
std::string say(const std::string& english);
// Texts that read the same to a Japanese child (OK, the gauge's E and F, numbers, symbols) and
// a car's own livery: pictures that only hold these need no Japanese copy.
bool saysTheSameInEveryLanguage(const std::string& text);
// The table behind say(): null when it lacks the text.
const char* japaneseFor(const std::string& english);
// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(const std::string& text);
// Pictures whose words no language copy was drawn for, or words the table lacks; main() fails
// the build on any.
std::vector<std::string> wordFaults();

// An ARGB32 picture with its own context, w × h points at the thread's density; save() writes
// straight-alpha PNG into that density's folder.
class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& o) noexcept;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surf_; }
    // Size in points.
    int w() const { return w_; }
    int h() const { return h_; }
    int scale() const { return scale_; }
    // Alpha 0..255 at a point (its top-left pixel); out of range reads as 0.
    int alphaAt(int x, int y) const;
    // Writes the picture under the pack root; creates folders as needed.
    void save(const std::string& rel) const;

private:
    bool writePng(const std::string& path) const;
    cairo_surface_t* surf_;
    cairo_t* cr_;
    int w_, h_;
    int scale_;
};

void setColor(cairo_t* cr, Rgb c, double a = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A closed polygon path whose corners are rounded with radius r.
void roundPoly(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, double r);
void circle(cairo_t* cr, double x, double y, double r);
void star(cairo_t* cr, double x, double y, double r1, double r2, int points, double rot = 0);
void heart(cairo_t* cr, double x, double y, double s);
// Fills the current path with a soft top-light gradient and strokes a clear outline.
void fillShaded(cairo_t* cr, Rgb c, double y0, double y1, double line = 2.5, bool outline = true);
// Paints the whole canvas with a sky running from `top` at y0 to `bottom` at y1.
void paintSky(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
// Gloss streak across the upper part of the current path.
void gloss(cairo_t* cr, double x, double y, double w, double h, double alpha = 0.35);
// Centred text in Comic Neue Bold with an outline so it reads on any background (Japanese in
// VL Gothic, which has its letters).
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
           Rgb edge = pal::ink, double edgeWidth = 3.0, const char* family = "Comic Neue");
// Adds a dark outline ring around everything already drawn (draws behind it).
void outlineAround(Canvas& c, double radius, Rgb color, double alpha = 1.0);

// Where save() writes; set once before any job runs.
void setPackRoot(const std::string& root);
const std::string& packRoot();
void ensureParent(const std::string& path);

// One picture or file to produce; jobs run in parallel. A job that draws pictures runs once per
// density; the others (sounds, texts, particle files) once.
struct Job {
    std::string name;
    std::function<void()> run;
    bool pictures = false;
};
using Jobs = std::vector<Job>;

// Adds a job that draws a w×h picture with fn and saves it under name.
void addPng(Jobs& jobs, const std::string& name, int w, int h, std::function<void(Canvas&)> fn);
// The same for a picture with words: fn runs once per language, its words through say().
void addWordsPng(Jobs& jobs, const std::string& name, int w, int h, std::function<void(Canvas&)> fn);

}  // namespace assetgen

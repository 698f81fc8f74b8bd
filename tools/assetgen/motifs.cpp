/*
 * Draws reusable picture parts with cairo: a button face and a soft dot sized to a whole canvas,
 * and a cloud and a bubble placed by centre and size so that one picture can hold several.
 */
#include <cmath>

#include "art.h"

namespace assetgen {

// Raised, the face spans y 2 to h - 6 over a shadow reaching h - 2, so 4 points of shadow show
// below it. Pressed, the face and glyph both move down 3. The callback gets the glyph's centre and
// size.
void buttonFace(Canvas& c, Rgb face, bool pressed, const std::function<void(cairo_t*, double, double, double)>& glyph) {
    cairo_t* cr = c.cr();
    double w = c.w(), h = c.h();
    double off = pressed ? 3 : 0;
    // Drop shadow only under the raised face.
    if (!pressed) {
        roundRect(cr, 3, 6, w - 6, h - 8, std::min(w, h) * 0.3);
        setColor(cr, pal::ink, 0.35);
        cairo_fill(cr);
    }
    Rgb f = pressed ? darker(face, 0.22) : face;
    roundRect(cr, 3, 2 + off, w - 6, h - 8, std::min(w, h) * 0.3);
    fillShaded(cr, f, 2 + off, h - 6 + off, 2.5);
    if (!pressed) gloss(cr, 9, 5, w - 18, (h - 8) * 0.35, 0.45);
    glyph(cr, w / 2, (h - 6) / 2 + 1 + off, std::min(w, h) * (pressed ? 0.3 : 0.32));
}

// Centre and radius come from the width alone, so the canvas must be square. hardness, from 0 to
// 1, is the share of the radius that stays solid; at 0 the fade starts in the centre.
void softDot(Canvas& c, double hardness) {
    cairo_t* cr = c.cr();
    double r = c.w() / 2.0;
    cairo_pattern_t* g = cairo_pattern_create_radial(r, r, 0, r, r, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, hardness, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    circle(cr, r, r, r);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    // Offsets and radii are multiples of s: with s = 100 the puffs span 270 across, from 100 above
    // y to 75 below it.
    const double puffs[][3] = {{-0.9, 0.15, 0.45}, {-0.4, -0.2, 0.6}, {0.25, -0.3, 0.7}, {0.85, 0.05, 0.5}, {0.1, 0.2, 0.55}};
    for (auto& p : puffs) circle(cr, x + p[0] * s, y + p[1] * s, p[2] * s);
    setColor(cr, Rgb{0.78, 0.86, 0.96}, alpha);
    cairo_save(cr);
    cairo_translate(cr, 0, s * 0.08);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    for (auto& p : puffs) circle(cr, x + p[0] * s, y + p[1] * s, p[2] * s);
    setColor(cr, pal::white, alpha);
    cairo_fill(cr);
}

void bubble(cairo_t* cr, double x, double y, double r) {
    circle(cr, x, y, r);
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 0.93, 0.97, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.75, 0.86, 0.98, 0.95);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    circle(cr, x - r * 0.35, y - r * 0.35, r * 0.18);
    setColor(cr, pal::white);
    cairo_fill(cr);
}

}  // namespace assetgen

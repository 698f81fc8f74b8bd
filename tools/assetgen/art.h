// Shared motifs and the per-area job lists of the pack.
#pragma once

#include "canvas.h"

namespace assetgen {

// A round button face with a glyph; pressed faces are darker and sit lower.
void buttonFace(Canvas& c, Rgb face, bool pressed, const std::function<void(cairo_t*, double, double, double)>& glyph);
// Soft white round dab used by erasers and brushes.
void softDot(Canvas& c, double hardness);
// Puffy cloud centred at (x, y).
void cloud(cairo_t* cr, double x, double y, double s, double alpha = 1.0);
// Bubbly foam blob.
void bubble(cairo_t* cr, double x, double y, double r);
// Bleed: a station picture drawn for the 480 x 320 design box is extended by this much on each
// side (points) so it covers the widest (20:9) and the tallest (4:3) windows once fitted.
inline constexpr double kBleedX = 120, kBleedY = 40;
// Deterministic small random source so pictures are identical on every build.
struct Rng {
    unsigned s;
    double next() { s = s * 1103515245u + 12345u; return ((s >> 8) & 0xffffff) / double(0xffffff); }
    double range(double a, double b) { return a + (b - a) * next(); }
};

void addStationJobs(Jobs& jobs);
void addWashJobs(Jobs& jobs);
void addUiJobs(Jobs& jobs);
void addDecorJobs(Jobs& jobs);
void addSheetJobs(Jobs& jobs);
void addParticleJobs(Jobs& jobs);
void addSoundJobs(Jobs& jobs);
void addTextJobs(Jobs& jobs);

}  // namespace assetgen

/*
 * Draws twenty side-view cars, their wheels and mud splashes, and queues the jobs that save them.
 * For each car the wheel positions and a style row give the body ends, from which polygons for
 * body and glass are built and filled into a silhouette with the wheel arches cut out. That
 * silhouette is the stencil for two separate layers: a paint layer, which can be recoloured, and a
 * body layer with outline, shading, glass and fittings that is open where the paint shows.
 * Stacking paint, body and wheels in that order gives the whole car, which is also scaled down for
 * the small pictures. Cars face right, y grows downward, and car numbers run from 1 to 20.
 */
#include "cars.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

using Pts = std::vector<std::pair<double, double>>;

constexpr double kSill = 136;  // bottom edge of the body panels
constexpr double kR = kWheelSize / 2.0;

// The wheel centres come from carWheel, while L and R stay 0 until CarSet works them out. Shapes
// and details are measured from L and R, so they must not be built from a Geo fresh out of geoOf.
struct Geo {
    int n;
    double rx, fx, mx;  // rear, front and middle wheel centre x (mx < 0: none)
    double cy;
    double L, R;        // body ends
};

Geo geoOf(int n) {
    Geo g{n, carWheel(n, 0).x, carWheel(n, 1).x, carWheel(n, 2).x, carWheel(n, 0).y, 0, 0};
    return g;
}

// The overhangs say how far the body reaches beyond the outer edge of an unscaled rear or front
// wheel, in points.
struct CarStyle {
    Rgb paint;
    double overRear, overFront;
};

CarStyle styleOf(int n) {
    // Indexed directly by car number, so entry 0 is a filler and n must lie between 0 and 20;
    // there is no range check. The rows must stay in car order. The rear overhang of car 20 has no
    // effect because CarSet sets that end itself.
    static const CarStyle s[21] = {
        {pal::red, 0, 0},
        {pal::red, 22, 24},      {pal::orange, 20, 18},   {pal::yellow, 26, 24},  {pal::green, 22, 22},
        {pal::purple, 24, 22},   {pal::blue, 26, 50},     {pal::orange, 28, 30},  {pal::pink, 26, 14},
        {pal::teal, 30, 40},     {Rgb{0.35, 0.30, 0.55}, 16, 22},
        {pal::yellow, 24, 14},   {pal::green, 24, 36},    {pal::orange, 20, 34},  {pal::blue, 24, 20},
        {pal::red, 28, 18},      {pal::red, 30, 34},      {pal::white, 26, 30},   {pal::white, 26, 28},
        {pal::pink, 30, 26},     {pal::green, 0, 24},
    };
    return s[n];
}

// Classic car profile: trunk, cabin, bonnet.
Pts sedan(const Geo& g, double beltR, double beltF, double roof, double q, double a, double b, double w) {
    // Runs clockwise from the rear sill. q, a, b and w are x positions from back to front: foot of
    // the rear window, rear and front end of the roof, foot of the windscreen. They must increase
    // in that order or the outline crosses itself. beltR, beltF and roof are heights, where
    // smaller means higher.
    return {{g.L, kSill}, {g.L, beltR}, {q, beltR - 2}, {a, roof}, {b, roof}, {w, beltF - 2},
            {g.R - 6, beltF + 4}, {g.R, beltF + 14}, {g.R, kSill}};
}

// The top is flat as far as noseX, then slopes down to noseTop at the front end. For the city bus
// that is a drop from 18 to 24 over the last ten points.
Pts boxBody(double L, double R, double top, double noseTop, double noseX) {
    return {{L, kSill}, {L, top}, {noseX, top}, {R, noseTop}, {R, kSill}};
}

// Holds outlines in car coordinates, not yet drawn. The body polygons are filled together as one
// path and all run clockwise, so where two overlap the area stays solid; one running the other way
// would punch a hole there.
struct Shape {
    std::vector<Pts> body;     // unioned into the silhouette
    std::vector<Pts> windows;  // glass
    double round = 14;
};

// Rear features are measured from L and front features from R, so a change of wheelbase or
// overhang stretches the middle and keeps the ends in shape. A number without a case returns an
// empty shape.
Shape shapeOf(const Geo& g) {
    Shape s;
    double L = g.L, R = g.R;
    switch (g.n) {
    case 1:  // round hatchback
        s.body = {sedan(g, 84, 92, 40, L + 18, L + 70, R - 130, R - 70)};
        // The gap from L + 150 to L + 160 is the pillar between the windows, and details() draws
        // the door line down its middle at L + 155. Move one and the other has to follow.
        s.windows = {{{L + 30, 82}, {L + 74, 48}, {L + 150, 48}, {L + 150, 82}},
                     {{L + 160, 82}, {L + 160, 48}, {R - 136, 48}, {R - 80, 84}}};
        s.round = 22;
        break;
    case 2:  // little camper with a twin rear axle
        s.body = {{{L, kSill}, {L, 22}, {R - 90, 22}, {R - 60, 62}, {R, 76}, {R, kSill}}};
        s.windows = {{{L + 20, 40}, {L + 90, 40}, {L + 90, 72}, {L + 20, 72}},
                     {{L + 110, 40}, {L + 190, 40}, {L + 190, 72}, {L + 110, 72}},
                     {{R - 110, 36}, {R - 92, 36}, {R - 68, 70}, {R - 110, 70}}};
        s.round = 18;
        break;
    case 3:  // beetle: a dome
        s.body = {{{L, kSill}, {L + 4, 96}, {L + 40, 62}, {L + 90, 34}, {R - 120, 34}, {R - 70, 70},
                   {R - 10, 90}, {R, kSill}}};
        s.windows = {{{L + 56, 72}, {L + 96, 46}, {L + 150, 46}, {L + 150, 76}},
                     {{L + 160, 76}, {L + 160, 46}, {R - 124, 46}, {R - 86, 76}}};
        s.round = 30;
        break;
    case 4:  // tall mini city car
        s.body = {{{L, kSill}, {L, 36}, {R - 100, 30}, {R - 50, 80}, {R, 90}, {R, kSill}}};
        s.windows = {{{L + 16, 46}, {L + 120, 42}, {L + 120, 86}, {L + 16, 86}},
                     {{L + 132, 42}, {R - 104, 40}, {R - 62, 86}, {L + 132, 86}}};
        s.round = 24;
        break;
    case 5:  // small people carrier
        s.body = {{{L, kSill}, {L, 40}, {L + 20, 26}, {R - 120, 26}, {R - 60, 76}, {R, 86}, {R, kSill}}};
        s.windows = {{{L + 14, 44}, {L + 28, 34}, {L + 110, 34}, {L + 110, 80}, {L + 14, 80}},
                     {{L + 122, 34}, {R - 126, 34}, {R - 72, 80}, {L + 122, 80}}};
        s.round = 18;
        break;
    case 6:  // sports coupe: long bonnet, low roof
        s.body = {{{L, kSill}, {L, 92}, {L + 50, 84}, {L + 110, 56}, {L + 200, 56}, {L + 250, 88},
                   {R - 10, 100}, {R, 116}, {R, kSill}}};
        s.windows = {{{L + 68, 84}, {L + 116, 64}, {L + 190, 64}, {L + 230, 86}}};
        s.round = 16;
        break;
    case 7:  // racing car with a wing
        // The second polygon is the wing. Its lower edge at 100 dips just below the deck, which is
        // at about 98 there, so both merge into one silhouette and share one outline.
        s.body = {{{L, kSill}, {L, 98}, {L + 90, 96}, {L + 130, 66}, {L + 200, 66}, {L + 240, 96},
                   {R - 10, 108}, {R, 120}, {R, kSill}},
                  {{L - 4, 70}, {L + 36, 70}, {L + 36, 100}, {L + 16, 100}}};
        s.windows = {{{L + 136, 92}, {L + 146, 72}, {L + 196, 72}, {L + 226, 92}}};
        s.round = 10;
        break;
    case 8:  // convertible: open top, just a windscreen
        s.body = {{{L, kSill}, {L, 88}, {R - 150, 88}, {R - 128, 56}, {R - 118, 58}, {R - 124, 90},
                   {R - 10, 96}, {R, 110}, {R, kSill}}};
        s.windows = {{{R - 134, 84}, {R - 126, 62}, {R - 122, 62}, {R - 128, 86}}};
        s.round = 14;
        break;
    case 9:  // muscle car
        s.body = {sedan(g, 84, 94, 52, L + 60, L + 110, R - 140, R - 90)};
        s.windows = {{{L + 70, 82}, {L + 114, 60}, {L + 175, 60}, {L + 175, 84}},
                     {{L + 185, 84}, {L + 185, 60}, {R - 146, 60}, {R - 104, 86}}};
        s.round = 12;
        break;
    case 10:  // stretch limousine
        s.body = {sedan(g, 86, 92, 54, L + 30, L + 60, R - 110, R - 70)};
        s.windows = {{{L + 40, 80}, {L + 64, 62}, {L + 150, 62}, {L + 150, 82}},
                     {{L + 160, 82}, {L + 160, 62}, {R - 150, 62}, {R - 150, 82}},
                     {{R - 140, 82}, {R - 140, 62}, {R - 114, 62}, {R - 84, 84}}};
        s.round = 14;
        break;
    case 11:  // city bus
        s.body = {boxBody(L, R, 18, 24, R - 10)};
        for (int i = 0; i < 5; ++i) {
            // Windows 50 wide at steps of 60 leave pillars of 10. The fifth ends at L + 306
            // whatever the body length, so the body must be long enough to keep that left of the
            // front window at R - 52.
            double x = L + 16 + i * 60;
            s.windows.push_back({{x, 32}, {x + 50, 32}, {x + 50, 72}, {x, 72}});
        }
        s.windows.push_back({{R - 52, 32}, {R - 12, 32}, {R - 6, 80}, {R - 52, 80}});
        s.round = 16;
        break;
    case 12:  // pickup truck
        s.body = {{{L, kSill}, {L, 78}, {L + 160, 78}, {L + 164, 36}, {L + 240, 36}, {L + 266, 76},
                   {R - 4, 84}, {R, kSill}}};
        s.windows = {{{L + 176, 74}, {L + 176, 46}, {L + 234, 46}, {L + 254, 74}}};
        s.round = 12;
        break;
    case 13:  // dump truck: tipper body and a cab
        s.body = {{{L, kSill}, {L - 4, 44}, {L + 250, 54}, {L + 250, kSill}},
                  {{R - 100, kSill}, {R - 100, 26}, {R - 40, 26}, {R, 70}, {R, kSill}}};
        s.windows = {{{R - 88, 36}, {R - 44, 36}, {R - 16, 68}, {R - 88, 68}}};
        s.round = 10;
        break;
    case 14:  // box lorry
        // Box and cab are separate polygons with six points between them, from R - 104 to R - 98.
        // The 2.6-point outlines added later on both sides leave less than one point of that open.
        s.body = {{{L, kSill}, {L, 14}, {R - 104, 14}, {R - 104, kSill}},
                  {{R - 98, kSill}, {R - 98, 36}, {R - 40, 36}, {R, 74}, {R, kSill}}};
        s.windows = {{{R - 86, 46}, {R - 44, 46}, {R - 16, 72}, {R - 86, 72}}};
        s.round = 10;
        break;
    case 15:  // double-decker bus
        s.body = {boxBody(L, R, 2, 6, R - 8)};
        for (int i = 0; i < 5; ++i) {
            double x = L + 14 + i * 56;
            s.windows.push_back({{x, 14}, {x + 46, 14}, {x + 46, 46}, {x, 46}});
            // The lower row has one window fewer because the front of that deck holds the larger
            // front window and the glass panel that details() draws from R - 50.
            if (i < 4) s.windows.push_back({{x, 62}, {x + 46, 62}, {x + 46, 92}, {x, 92}});
        }
        s.windows.push_back({{R - 46, 62}, {R - 12, 62}, {R - 8, 96}, {R - 46, 96}});
        s.round = 14;
        break;
    case 16:  // fire engine
        s.body = {{{L, kSill}, {L, 48}, {R - 110, 48}, {R - 110, 30}, {R - 40, 30}, {R, 64}, {R, kSill}}};
        s.windows = {{{R - 98, 40}, {R - 46, 40}, {R - 18, 66}, {R - 98, 66}}};
        s.round = 10;
        break;
    case 17:  // police car
        s.body = {sedan(g, 82, 90, 44, L + 40, L + 90, R - 120, R - 76)};
        s.windows = {{{L + 52, 80}, {L + 94, 52}, {L + 160, 52}, {L + 160, 82}},
                     {{L + 170, 82}, {L + 170, 52}, {R - 126, 52}, {R - 88, 82}}};
        s.round = 16;
        break;
    case 18:  // ambulance
        s.body = {{{L, kSill}, {L, 20}, {R - 70, 20}, {R - 50, 60}, {R, 74}, {R, kSill}}};
        s.windows = {{{R - 92, 32}, {R - 74, 32}, {R - 56, 64}, {R - 92, 64}}};
        s.round = 14;
        break;
    case 19:  // ice-cream van
        s.body = {{{L, kSill}, {L, 30}, {R - 76, 30}, {R - 52, 66}, {R, 78}, {R, kSill}}};
        s.windows = {{{L + 40, 44}, {L + 170, 44}, {L + 170, 82}, {L + 40, 82}},
                     {{R - 100, 40}, {R - 80, 40}, {R - 62, 70}, {R - 100, 70}}};
        s.round = 14;
        break;
    case 20:  // tractor: big rear wheel, cab over it, bonnet in front
        // The cab is placed from the rear wheel centre instead of L so that it stays over the big
        // wheel. The rear edge starts at 106, above the sill, which leaves the lower back to the
        // wheel.
        s.body = {{{g.rx - 56, kSill - 30}, {g.rx - 50, 10}, {g.rx + 44, 10}, {g.rx + 56, 60},
                   {R - 10, 64}, {R, 80}, {R, kSill}, {g.rx + 40, kSill}}};
        s.windows = {{{g.rx - 40, 20}, {g.rx + 36, 20}, {g.rx + 44, 58}, {g.rx - 40, 58}}};
        s.round = 10;
        break;
    }
    return s;
}

// Collects all polygons in one path without painting, so that a single fill joins them with no
// seams.
void pathAll(cairo_t* cr, const std::vector<Pts>& ps, double r) {
    for (auto& p : ps) roundPoly(cr, p, r);
}

// Clears the wheel arches out of whatever is drawn in c.
void cutArches(cairo_t* cr, const Geo& g, double pad) {
    cairo_save(cr);
    // CLEAR erases whatever the source colour is. The save and restore around it matter, because
    // later drawing on this context would otherwise erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (int k = 0; k < 3; ++k) {
        auto w = carWheel(g.n, k);
        // A negative x marks a wheel the car does not have. The loop goes on rather than stopping.
        if (w.x < 0) continue;
        circle(cr, w.x, w.y, kR * w.scale + pad);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void silhouette(Canvas& c, const Geo& g, const Shape& s) {
    cairo_t* cr = c.cr();
    // The colour hardly matters since later steps use the silhouette as a stencil or recolour it;
    // what counts is its alpha. The arches are cut four points wider than the tyres to leave a
    // visible gap.
    setColor(cr, pal::white);
    pathAll(cr, s.body, s.round);
    cairo_fill(cr);
    cutArches(cr, g, 4);
}

// Fills the silhouette's pixels with a top-lit gradient of colour col.
void tintSilhouette(Canvas& c, Rgb col) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // ATOP paints where the canvas already has alpha and keeps that alpha, so the smoothed edges
    // survive the recolouring and nothing spills outside.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_pattern_t* gr = cairo_pattern_create_linear(0, 0, 0, kCarH);
    Rgb t = lighter(col, 0.25), b = darker(col, 0.12);
    cairo_pattern_add_color_stop_rgb(gr, 0, t.r, t.g, t.b);
    cairo_pattern_add_color_stop_rgb(gr, 0.6, col.r, col.g, col.b);
    cairo_pattern_add_color_stop_rgb(gr, 1, b.r, b.g, b.b);
    cairo_set_source(cr, gr);
    cairo_paint(cr);
    cairo_pattern_destroy(gr);
    cairo_restore(cr);
}

void lamp(cairo_t* cr, double x, double y, double rx, double ry, Rgb col) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    circle(cr, 0, 0, 1);
    // The path outlives the restore, but the scaling does not. Stroking after it keeps the outline
    // 1.5 points wide all round; stroked under a scale of 10 by 6 it would be thicker at the sides
    // than at the top.
    cairo_restore(cr);
    setColor(cr, col);
    cairo_fill_preserve(cr);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void bumper(cairo_t* cr, double x, double y, double w, double h) {
    roundRect(cr, x, y, w, h, h / 2);
    fillShaded(cr, pal::grey, y, y + h, 2);
}

// Adds the fittings in three passes: bumpers and lamps for all cars, then doors for the types
// listed, then the features of one model. Later passes paint over earlier ones. It must run after
// the glass, and after the outline is made, or these parts would get the thick outline too.
void details(cairo_t* cr, const Geo& g, const Shape& s) {
    double L = g.L, R = g.R;
    bumper(cr, L - 4, kSill - 16, 20, 12);
    bumper(cr, R - 16, kSill - 16, 20, 12);
    lamp(cr, R - 8, 104, 6, 5, pal::yellow);
    lamp(cr, L + 4, 100, 4, 6, pal::red);
    // The colour and width set here are what doorLine strokes with, so nothing may change them
    // before the first switch.
    setColor(cr, pal::ink, 0.45);
    cairo_set_line_width(cr, 1.6);
    auto doorLine = [&](double x, double y0, double y1) {
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y1);
        cairo_stroke(cr);
    };
    auto handle = [&](double x, double y) {
        roundRect(cr, x, y, 12, 4, 2);
        setColor(cr, pal::dark, 0.7);
        cairo_fill(cr);
        // Puts the door-line colour back, so lines and handles can be drawn in any order.
        setColor(cr, pal::ink, 0.45);
    };
    switch (g.n) {
    case 1: case 3: case 4: case 9: case 17:
        doorLine(L + 155, 86, 126);
        handle(L + 130, 96);
        break;
    case 6: case 7: case 8:
        doorLine(L + 150, 92, 126);
        handle(L + 124, 102);
        break;
    case 5: case 10:
        doorLine(L + 155, 84, 126);
        doorLine(R - 145, 84, 126);
        handle(L + 130, 94);
        handle(R - 170, 94);
        break;
    default: break;
    }
    switch (g.n) {
    case 2:  // stripe and a roof box
        setColor(cr, pal::cream, 0.9);
        cairo_rectangle(cr, L + 2, 84, R - L - 4, 10);
        cairo_fill(cr);
        roundRect(cr, L + 40, 10, 120, 14, 6);
        fillShaded(cr, pal::brown, 10, 24, 2);
        break;
    case 3:
        circle(cr, L + 210, 102, 16);
        setColor(cr, pal::white, 0.9);
        cairo_fill(cr);
        // An edge width of 0 skips the outline, so the edge colour passed here is not used.
        label(cr, "3", L + 210, 102, 20, pal::ink, pal::ink, 0);
        break;
    case 6: case 9:
        setColor(cr, pal::white, 0.85);
        cairo_rectangle(cr, L + 6, 104, R - L - 12, 6);
        cairo_fill(cr);
        break;
    case 7:
        circle(cr, L + 170, 108, 16);
        setColor(cr, pal::white);
        cairo_fill(cr);
        label(cr, "7", L + 170, 108, 22, pal::red, pal::ink, 0);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, L + 20, 98);
        cairo_line_to(cr, L + 26, 76);
        cairo_stroke(cr);
        break;
    case 8:  // driver peeking over the door
        circle(cr, L + 150, 70, 16);
        fillShaded(cr, Rgb{1.0, 0.82, 0.66}, 54, 86, 2);
        setColor(cr, pal::brown);
        // With y growing downward, the angles from pi to 2 pi pass over the top. The fill closes
        // the arc with a straight line at y = 68, which makes a cap of hair over the upper half of
        // the head.
        cairo_arc(cr, L + 150, 68, 17, M_PI, 2 * M_PI);
        cairo_fill(cr);
        circle(cr, L + 156, 70, 2.2);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        break;
    case 10:
        setColor(cr, Rgb{0.9, 0.8, 0.3});
        cairo_rectangle(cr, L + 4, 98, R - L - 8, 4);
        cairo_fill(cr);
        break;
    case 11: case 15:
        roundRect(cr, R - 50, 86, 34, 48, 4);
        setColor(cr, pal::glass);
        cairo_fill_preserve(cr);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        setColor(cr, pal::white, 0.8);
        // The stripe sits under the windows that end at 72 on the city bus, and between the two
        // rows, which end at 46 and start at 62, on the double-decker. It stops at R - 56, six
        // points short of the glass panel.
        cairo_rectangle(cr, L + 4, g.n == 11 ? 80 : 50, R - L - 60, 6);
        cairo_fill(cr);
        break;
    case 12:
        setColor(cr, pal::ink, 0.45);
        cairo_rectangle(cr, L + 6, 84, 150, 4);
        cairo_fill(cr);
        break;
    case 13:
        setColor(cr, darker(pal::orange, 0.25), 0.6);
        for (int i = 0; i < 4; ++i) {
            cairo_rectangle(cr, L + 20 + i * 58, 62, 8, 60);
            cairo_fill(cr);
        }
        for (int i = 0; i < 6; ++i) {  // a load of sand peeking out
            // Six lumps alternate between heights 44 and 40 to give an uneven top. The outline
            // already exists by now, so they have no dark edge.
            circle(cr, L + 20 + i * 40, 44 - (i % 2) * 4, 18);
            setColor(cr, Rgb{0.93, 0.78, 0.45});
            cairo_fill(cr);
        }
        break;
    case 14:
        label(cr, "CARGO", L + 140, 70, 34, pal::white, pal::ink, 3);
        break;
    case 16:  // ladder and flashing light
        setColor(cr, pal::grey);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, L + 10, 34);
        cairo_line_to(cr, R - 120, 34);
        cairo_move_to(cr, L + 10, 44);
        cairo_line_to(cr, R - 120, 44);
        cairo_stroke(cr);
        for (double x = L + 20; x < R - 120; x += 18) {
            cairo_move_to(cr, x, 34);
            cairo_line_to(cr, x, 44);
        }
        cairo_stroke(cr);
        lamp(cr, R - 76, 26, 10, 6, pal::blue);
        setColor(cr, pal::yellow);
        cairo_rectangle(cr, L + 4, 96, R - L - 8, 8);
        cairo_fill(cr);
        break;
    case 17:
        setColor(cr, pal::blue);
        cairo_rectangle(cr, L + 4, 100, R - L - 8, 12);
        cairo_fill(cr);
        label(cr, "POLICE", L + 150, 106, 13, pal::white, pal::ink, 0);
        lamp(cr, L + 140, 38, 10, 6, pal::red);
        lamp(cr, L + 162, 38, 10, 6, pal::blue);
        break;
    case 18:
        setColor(cr, pal::red);
        cairo_rectangle(cr, L + 80, 50, 16, 48);
        // Both bars are centred on (L + 88, 74): one is 16 x 48, the other 48 x 16. Filling them
        // as one path makes an even cross.
        cairo_rectangle(cr, L + 64, 66, 48, 16);
        cairo_fill(cr);
        cairo_rectangle(cr, L + 4, 104, R - L - 8, 8);
        cairo_fill(cr);
        lamp(cr, R - 110, 16, 10, 6, pal::blue);
        break;
    case 19: {  // cone on the roof
        cairo_move_to(cr, L + 90, 30);
        cairo_line_to(cr, L + 120, 30);
        cairo_line_to(cr, L + 105, -2);
        cairo_close_path(cr);
        double cx = L + 105;
        cairo_move_to(cr, cx - 16, 28);
        cairo_line_to(cr, cx + 16, 28);
        cairo_line_to(cr, cx, 60);
        cairo_close_path(cr);
        fillShaded(cr, Rgb{0.90, 0.68, 0.38}, 28, 60, 2);
        // The scoop comes after the cone so that it covers the cone's rim, and the small red ball
        // then sits on top of the scoop.
        circle(cr, cx, 20, 14);
        fillShaded(cr, pal::pink, 6, 34, 2);
        circle(cr, cx - 3, 6, 4);
        setColor(cr, pal::red);
        cairo_fill(cr);
        break;
    }
    case 20:  // exhaust pipe and grille
        roundRect(cr, R - 70, 30, 8, 34, 3);
        fillShaded(cr, pal::dark, 30, 64, 1.5);
        setColor(cr, pal::ink, 0.5);
        for (int i = 0; i < 4; ++i) {
            cairo_rectangle(cr, R - 12, 86 + i * 10, 8, 4);
            cairo_fill(cr);
        }
        break;
    default: break;
    }
}

// The body picture: outline, glass, lamps, bumpers and shading; paint shows through.
void drawBody(Canvas& c, const Geo& g, const Shape& s, const Canvas& sil) {
    cairo_t* cr = c.cr();
    cairo_set_source_surface(cr, sil.surface(), 0, 0);
    cairo_paint(cr);
    // The outline is derived from what is on the canvas, so the full silhouette has to be painted
    // first, even though the next step removes it again.
    outlineAround(c, 2.6, pal::ink);
    cairo_save(cr);
    // DEST_OUT erases by the silhouette's alpha. Only the outer ring is left and the inside
    // becomes transparent, which lets the paint layer underneath show through.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_surface(cr, sil.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Soft shading inside the silhouette only.
    cairo_save(cr);
    cairo_push_group(cr);
    // The stops are fractions of the sill height 136: a white sheen of 18 percent at the top fades
    // out at about y = 61, nothing is added down to about y = 109, then black grows to 28 percent
    // at the sill.
    cairo_pattern_t* gr = cairo_pattern_create_linear(0, 0, 0, kSill);
    cairo_pattern_add_color_stop_rgba(gr, 0, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(gr, 0.45, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(gr, 0.8, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(gr, 1, 0, 0, 0, 0.28);
    cairo_set_source(cr, gr);
    cairo_paint(cr);
    cairo_pattern_destroy(gr);
    cairo_pop_group_to_source(cr);
    // The gradient was painted across a whole temporary group; masking with the silhouette limits
    // it to the body, with soft edges and without the wheel arches.
    cairo_mask_surface(cr, sil.surface(), 0, 0);
    cairo_restore(cr);
    for (auto& w : s.windows) {
        roundPoly(cr, w, 6);
        // The extremes start reversed so that the first corner replaces them. The box sets the
        // height of the glass gradient and the place of the glare streak.
        double y0 = 1e9, y1 = -1e9, x0 = 1e9, x1 = -1e9;
        for (auto [x, y] : w) y0 = std::min(y0, y), y1 = std::max(y1, y), x0 = std::min(x0, x), x1 = std::max(x1, x);
        fillShaded(cr, pal::glass, y0, y1, 2.2);
        cairo_save(cr);
        // fillShaded has cleared the path, so the window is traced again to serve as the clip.
        roundPoly(cr, w, 6);
        cairo_clip(cr);
        setColor(cr, pal::white, 0.55);
        // The streak leans forward and needs 34 points of width. Some windows are narrower, such
        // as the 12-point windscreen of the convertible, and there the clip cuts it off.
        cairo_move_to(cr, x0 + 6, y1);
        cairo_line_to(cr, x0 + 18, y1);
        cairo_line_to(cr, x0 + 34, y0);
        cairo_line_to(cr, x0 + 22, y0);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    details(cr, g, s);
    // Dark wheel wells behind everything, inside the arches.
    cairo_save(cr);
    // DEST_OVER puts new drawing behind what is there, so the wells can be added last without
    // covering the outline or the fittings.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    for (int k = 0; k < 3; ++k) {
        auto w = carWheel(g.n, k);
        if (w.x < 0) continue;
        cairo_save(cr);
        // Stops the dark disc four points below the wheel centre, so no well hangs below the car.
        // The disc has the same radius as the cut arch and fills it up to the edge.
        cairo_rectangle(cr, 0, 0, kCarW, w.y + 4);
        cairo_clip(cr);
        circle(cr, w.x, w.y, kR * w.scale + 4);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// Prepares what all the layers of one car share. The constructor's order matters: wheels first,
// then the body ends, then the shape measured from them, then the silhouette. The silhouette takes
// the thread's density, so a set belongs to one run of one job.
struct CarSet {
    Canvas sil{kCarW, kCarH};
    Geo g;
    Shape s;
    explicit CarSet(int n) : g(geoOf(n)) {
        auto st = styleOf(n);
        // The rear end is the wheel centre minus the normal wheel radius minus the overhang. With
        // a centre at 90, a radius of 25 and an overhang of 22, L would be 43.
        g.L = g.rx - kR - st.overRear;
        g.R = g.fx + kR + st.overFront;
        if (n == 20) g.L = g.rx - 60;
        // Keeps six points free at both sides of the picture. The bumpers reach four points beyond
        // the body and have an outline of their own, so they still fit.
        g.L = std::max(g.L, 6.0);
        g.R = std::min(g.R, kCarW - 6.0);
        s = shapeOf(g);
        silhouette(sil, g, s);
    }
};

// out has to be blank at the start, because the tint recolours everything already on it.
void paintOf(Canvas& out, const CarSet& cs, Rgb col) {
    cairo_set_source_surface(out.cr(), cs.sil.surface(), 0, 0);
    cairo_paint(out.cr());
    tintSilhouette(out, col);
}

// Scales the composite car into a w×h picture, centred, keeping its proportions.
void drawCarFit(Canvas& c, int n, double pad) {
    // The extra 40 points give the wheels room, since they are drawn straight onto this canvas and
    // may reach below the body picture.
    Canvas full(kCarW, kCarH + 40);
    drawCarComposite(full.cr(), n);
    // The box starts inside out so that the first visible point sets all four sides. Alpha up to 8
    // is ignored, so faint edge pixels do not enlarge the box and shrink the car.
    int x0 = kCarW, y0 = kCarH + 40, x1 = 0, y1 = 0;
    for (int y = 0; y < full.h(); ++y)
        for (int x = 0; x < full.w(); ++x)
            if (full.alphaAt(x, y) > 8) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // Both ends belong to the box, hence the added 1: from 10 to 109 is 100 points.
    double bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    // The smaller ratio makes both directions fit. A 300 x 120 box in a 124 x 64 picture with pad
    // 2 allows 0.4 across and 0.5 down, so 0.4 is used.
    double sc = std::min((c.w() - 2 * pad) / bw, (c.h() - 2 * pad) / bh);
    cairo_t* cr = c.cr();
    // Cairo applies these to the drawing in reverse order: the box centre moves to the origin, is
    // scaled there, then moves to the middle of the picture. Another order would shift the car off
    // centre.
    cairo_translate(cr, c.w() / 2.0, c.h() / 2.0);
    cairo_scale(cr, sc, sc);
    cairo_translate(cr, -(x0 + bw / 2), -(y0 + bh / 2));
    cairo_set_source_surface(cr, full.surface(), 0, 0);
    // The filter belongs to the source pattern, which the call above has just created, so it has
    // to be set after it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
}

Rgb wheelColor(int style) {
    static const Rgb cs[] = {pal::grey, pal::red, pal::yellow, pal::blue, pal::green, pal::orange,
                             pal::purple, pal::pink, pal::teal, pal::white};
    // The ten colours repeat, so styles 1 and 11 share one and differ in their rim design. Styles
    // start at 1; 0 would index before the array.
    return cs[(style - 1) % 10];
}

}  // namespace

void drawWheel(cairo_t* cr, int style, double cx, double cy, double r) {
    // Drawn 1.2 short because half of the 2.4-point outline lies outside the path, which brings
    // the tyre's outer edge to exactly r.
    circle(cr, cx, cy, r - 1.2);
    fillShaded(cr, pal::dark, cy - r, cy + r, 2.4);
    setColor(cr, Rgb{0.18, 0.18, 0.22});
    cairo_set_line_width(cr, r * 0.08);
    circle(cr, cx, cy, r * 0.82);
    cairo_stroke(cr);
    Rgb rim = wheelColor(style);
    circle(cr, cx, cy, r * 0.58);
    fillShaded(cr, rim, cy - r * 0.6, cy + r * 0.6, 1.8);
    // Styles 1 to 10 get straight spokes and higher ones a ring of dots. Style 14, for example, is
    // of the second kind with 3 + 14 % 4 = 5 dots on a blue rim.
    int kind = (style - 1) / 10;  // two families of rim designs
    int spokes = 3 + (style % 4);
    setColor(cr, darker(rim, 0.35));
    for (int i = 0; i < spokes; ++i) {
        double a = i * 2 * M_PI / spokes;
        if (kind == 0) {
            cairo_set_line_width(cr, r * 0.12);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5);
            cairo_stroke(cr);
        } else {
            circle(cr, cx + std::cos(a) * r * 0.36, cy + std::sin(a) * r * 0.36, r * 0.1);
            cairo_fill(cr);
        }
    }
    if (style % 5 == 0) {
        // The hub drawn next has radius 0.16 r and covers the star's inner corners at 0.14 r, so
        // just the five tips stand out around it.
        star(cr, cx, cy, r * 0.3, r * 0.14, 5);
        setColor(cr, pal::yellow);
        cairo_fill(cr);
    }
    circle(cr, cx, cy, r * 0.16);
    fillShaded(cr, pal::white, cy - r * 0.16, cy + r * 0.16, 1.5);
    setColor(cr, pal::white, 0.35);
    // These angles, 198 to 261 degrees, lie at the upper left, giving a highlight that matches the
    // light from above.
    cairo_arc(cr, cx, cy, r * 0.7, M_PI * 1.1, M_PI * 1.45);
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
}

// Builds the car at the thread's density and draws it through cr's current transform. The paint
// goes first because the body layer is open above it, and the wheels go last to cover the dark
// wells. All of them use wheel style 1.
void drawCarComposite(cairo_t* cr, int n) {
    CarSet cs(n);
    Canvas paint(kCarW, kCarH), body(kCarW, kCarH);
    paintOf(paint, cs, styleOf(n).paint);
    drawBody(body, cs.g, cs.s, cs.sil);
    cairo_set_source_surface(cr, paint.surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, body.surface(), 0, 0);
    cairo_paint(cr);
    for (int k = 0; k < 3; ++k) {
        auto w = carWheel(n, k);
        if (w.x >= 0) drawWheel(cr, 1, w.x, w.y, kR * w.scale);
    }
}

// Queues four jobs for each of the twenty cars and four for the mud, 84 in all. Nothing is drawn
// here; the lambdas hold copies of the loop values because they run later.
void addCarJobs(Jobs& jobs) {
    for (int n = 1; n <= 20; ++n) {
        std::string id = std::to_string(n);
        jobs.push_back({"car " + id, [n, id] {
                            // The three full-size pictures share one set, so the silhouette is
                            // built once per run and the layers line up exactly.
                            CarSet cs(n);
                            Canvas dm(kCarW, kCarH), dm1(kCarW, kCarH), sm(kCarW, kCarH);
                            // The mask is light so an engine tint becomes the paint colour.
                            paintOf(dm, cs, Rgb{0.97, 0.97, 0.99});
                            paintOf(dm1, cs, styleOf(n).paint);
                            drawBody(sm, cs.g, cs.s, cs.sil);
                            dm.save("dm_" + id + ".png");
                            dm1.save("dm_" + id + "_1.png");
                            sm.save("sm_" + id + ".png");
                        },
                        true});
        addPng(jobs, "che" + id + ".png", 124, 64, [n](Canvas& c) { drawCarFit(c, n, 2); });
        addPng(jobs, "sl_che" + id + ".png", 84, 30, [n](Canvas& c) { drawCarFit(c, n, 1); });
        addPng(jobs, "lz" + id + ".png", kWheelSize, kWheelSize,
               [n](Canvas& c) { drawWheel(c.cr(), n, kR, kR, kR - 0.5); });
    }
    for (int i = 1; i <= 4; ++i) {
        addPng(jobs, "luntaiwuzi_" + std::to_string(i) + ".png", kWheelSize, kWheelSize, [i](Canvas& c) {
            cairo_t* cr = c.cr();
            // A fixed seed per picture makes the splashes come out the same at each density and on
            // each run.
            unsigned seed = 77u * i;
            // Unsigned overflow wraps by definition, which this generator relies on. The lowest
            // eight bits are dropped because they repeat after a short cycle.
            auto rnd = [&] { seed = seed * 1103515245u + 12345u; return ((seed >> 8) & 0xffff) / 65535.0; };
            Rgb mud = i % 2 ? pal::brown : mix(pal::brown, pal::dark, 0.4);
            for (int k = 0; k < 14; ++k) {
                // Blobs sit 12 to 22 points from the centre with radii from 3 to 7. Each uses
                // three random numbers in a fixed order, angle, distance, size, so an extra call
                // would change all the blobs after it.
                double a = rnd() * 2 * M_PI, d = 12 + rnd() * 10;
                circle(cr, kR + std::cos(a) * d, kR + std::sin(a) * d, 3 + rnd() * 4);
                setColor(cr, mud, 0.9);
                cairo_fill(cr);
            }
        });
    }
}

}  // namespace assetgen

/*
 * Registers the pictures for scenery, picker icons and cells, patterns, stickers and paint brushes
 * as jobs. addDecorJobs only queues the work; the drawing runs later, when the program's worker
 * threads call each job. Small scenes are drawn inside the job lambdas, while stickers, patterns
 * and the sign and pole come from helpers above them. A number n from 1 to 20 ties together a
 * pattern tile, its large sheet and a sticker. Nearly every shape follows one rhythm: build a
 * cairo path, then fill or stroke it, which uses the path up, with later shapes covering earlier
 * ones.
 */
#include <array>
#include <cmath>

#include "art.h"
#include "cars.h"

namespace assetgen {

namespace {

// Draws fn at x and x ± period so strips join seamlessly when tiled.
void wrapped(cairo_t* cr, double period, const std::function<void(double)>& fn) {
    // With a period of 480, a shape centred at 475 is also drawn at -5 and 955, so the part cut
    // off at the right edge reappears at the left.
    for (int k = -1; k <= 1; ++k) fn(k * period);
}

// The pattern's cells from (x0, y0) (the first cell's centre; cell / 2 when left out) on.
void pattern(cairo_t* cr, int n, double w, double h, double cell, double x0 = -1, double y0 = -1) {
    // A negative start means "left out", so a grid cannot be made to begin at a negative centre.
    if (x0 < 0) x0 = cell / 2;
    if (y0 < 0) y0 = cell / 2;
    // The seed depends only on n, so the same pattern at the same size gets the same sparkles on
    // every run and at every density.
    Rng r{unsigned(n * 97)};
    const Rgb cs[8] = {pal::red, pal::orange, pal::yellow, pal::green, pal::teal, pal::blue, pal::purple, pal::pink};
    // For n = 2 this picks a = cs[2], yellow, and b = cs[0], red; kind is then 1, so the pattern
    // is yellow and red stars.
    Rgb a = cs[n % 8], b = cs[(n * 3 + 2) % 8];
    int kind = (n - 1) % 5;
    // Both loops run one cell past the edge, so shapes centred just outside still fill the border.
    // Callers that want only whole cells rely on their clip to hide these extras.
    for (double y = y0; y < h + cell; y += cell)
        for (double x = x0; x < w + cell; x += cell) {
            // Column index plus row index, odd or even, gives a checkerboard of the two colours
            // whatever the start offset is.
            bool alt = (int((x - x0) / cell) + int((y - y0) / cell)) % 2;
            Rgb col = alt ? a : b;
            double s = cell * 0.32;
            switch (kind) {
            case 0: circle(cr, x, y, s); break;
            case 1: star(cr, x, y, s * 1.2, s * 0.55, 5); break;
            case 2: heart(cr, x, y, s); break;
            // The bar takes the left half of the cell at full cell height, so bars in neighbouring
            // rows touch and form columns that change colour at each row.
            case 3: cairo_rectangle(cr, x - cell / 2, y - cell / 2, cell / 2, cell); break;
            default: cairo_rectangle(cr, x - s, y - s, 2 * s, 2 * s); break;
            }
            setColor(cr, col, 0.95);
            cairo_fill(cr);
        }
    if (n > 10) {  // the second ten carry sparkles as well
        // One sparkle per 900 square units: a 70 x 70 tile gets 5 and a 480 x 200 sheet gets 106.
        for (int i = 0; i < int(w * h / 900); ++i) {
            star(cr, r.range(0, w), r.range(0, h), 5, 2, 4);
            setColor(cr, pal::white, 0.9);
            cairo_fill(cr);
        }
    }
}

// Stickers 11-20: pictures of their own (moon, sun, rainbow, fish, gem, note, paw, flag, ...).
void sticker2(Canvas& c, int n) {
    cairo_t* cr = c.cr();
    const double x = 30, y = 30;
    switch (n) {
    case 11: {  // crescent moon: the disc less a smaller one, one closed outline
        // (an even-odd fill of the two circles also filled the part of the bite outside the disc)
        const double r1 = 26, bx = x + 13, by = y - 8, r2 = 21;
        // The tips are where the two circles cross: a is the distance from the disc's centre to
        // the line through both tips, h half the distance between them. Here d is about 15.26, a
        // 15.33 and h 21.0, giving tips near (54.1, 39.9) and (32.0, 4.1). The circles must cross
        // if the radii or offsets are changed, or the square root has no real result.
        const double dx = bx - x, dy = by - y, d = std::hypot(dx, dy);
        const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d), h = std::sqrt(r1 * r1 - a * a);
        const double mx = x + a * dx / d, my = y + a * dy / d;
        const double p1x = mx - h * dy / d, p1y = my + h * dx / d;  // the lower tip
        const double p2x = mx + h * dy / d, p2y = my - h * dx / d;  // the upper tip
        const double outerFrom = std::atan2(p1y - y, p1x - x), outerTo = std::atan2(p2y - y, p2x - x);
        cairo_new_path(cr);
        // The outer arc runs from about 0.39 to -1.49 + 2 pi = 4.79 radians, clockwise on screen
        // through the bottom and left. That is the long way round, away from the bite.
        cairo_arc(cr, x, y, r1, outerFrom, outerTo + (outerTo < outerFrom ? 2 * M_PI : 0));
        // The way back follows the bite circle in the opposite direction, from the upper tip to
        // the lower one, through its left side. A plain cairo_arc would take the other side and
        // bulge outwards.
        cairo_arc_negative(cr, bx, by, r2, std::atan2(p2y - by, p2x - bx), std::atan2(p1y - by, p1x - bx));
        cairo_close_path(cr);
        // The two numbers after the colour match the top and bottom of the shape, here and in the
        // other calls, so they need to move along with it.
        fillShaded(cr, pal::yellow, 4, 56, 3);
        break;
    }
    case 12:  // fir tree
        roundRect(cr, 25, 40, 10, 16, 2);
        fillShaded(cr, pal::brown, 40, 56, 2.5);
        roundPoly(cr, {{30, 3}, {52, 42}, {8, 42}}, 4);
        fillShaded(cr, pal::green, 3, 42, 3);
        break;
    case 13:  // rainbow
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The radii are 25, 19, 13 and 7. Each band is stroked twice on one kept path: ink 7 wide,
        // then colour 4.5 wide, leaving 1.25 of ink on each side. The next ink ring reaches out to
        // 22.5 and the colour outside it starts at 22.75, so no band is painted over.
        for (int i = 0; i < 4; ++i) {
            const Rgb bands[4] = {pal::red, pal::orange, pal::yellow, pal::green};
            cairo_new_path(cr);
            cairo_arc(cr, x, 46, 25 - 6 * i, M_PI, 2 * M_PI);
            cairo_set_line_width(cr, 7);
            setColor(cr, pal::ink);
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, 4.5);
            setColor(cr, bands[i]);
            cairo_stroke(cr);
        }
        break;
    case 14:  // cloud, outlined so it shows on the picker's white and on a white car
        cairo_save(cr);
        cairo_translate(cr, x, y + 2);
        cairo_scale(cr, 1, 1.3);
        cloud(cr, 0, 0, 19);
        cairo_restore(cr);
        // This works on the canvas and not on a path, so the cloud has to be drawn first.
        outlineAround(c, 2.5, pal::ink);
        break;
    case 15:  // fish: the tail, then the body over it
        roundPoly(cr, {{34, 30}, {56, 12}, {56, 48}}, 3);
        fillShaded(cr, pal::teal, 12, 48, 3);
        cairo_save(cr);
        cairo_translate(cr, x - 4, y);
        cairo_scale(cr, 1.0, 0.65);
        cairo_arc(cr, 0, 0, 22, 0, 2 * M_PI);
        // Restoring before the fill keeps the ellipse, since the path is not part of the saved
        // state, but drops the uneven scale so that it cannot distort the outline. The half height
        // is 22 * 0.65 = 14.3, hence the range 16 to 44 around y = 30.
        cairo_restore(cr);
        fillShaded(cr, pal::teal, 16, 44, 3);
        circle(cr, 15, 27, 3.5);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        break;
    case 16:  // gem
        roundPoly(cr, {{14, 10}, {46, 10}, {56, 24}, {30, 54}, {4, 24}}, 3);
        fillShaded(cr, pal::pink, 10, 54, 3);
        gloss(cr, 16, 13, 20, 8, 0.6);
        break;
    case 17:  // music note
        circle(cr, 20, 44, 10);
        roundRect(cr, 26, 8, 6, 38, 3);
        roundRect(cr, 26, 8, 22, 9, 4);
        fillShaded(cr, pal::purple, 8, 54, 3);
        break;
    case 18:  // paw print
        circle(cr, x, 38, 14);
        // The toes stand at x = 12, 24, 36 and 48, the outer two 6 lower. They join the pad in one
        // path and are filled together.
        for (int i = 0; i < 4; ++i) circle(cr, 12 + i * 12, 16 + (i == 0 || i == 3 ? 6 : 0), 6.5);
        fillShaded(cr, pal::brown, 8, 52, 3);
        break;
    case 19:  // race flag
        roundRect(cr, 8, 8, 44, 32, 3);
        setColor(cr, pal::white);
        cairo_fill(cr);
        // Four rows of 8 and five columns of 8.8 fill the 44 x 32 cloth exactly. The pole comes
        // last to cover the cloth's left edge.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 5; ++k)
                if ((r + k) % 2 == 0) {
                    cairo_rectangle(cr, 8 + k * 8.8, 8 + r * 8, 8.8, 8);
                    setColor(cr, pal::ink);
                    cairo_fill(cr);
                }
        roundRect(cr, 6, 6, 4, 50, 2);
        fillShaded(cr, pal::grey, 6, 56, 2);
        break;
    default:  // 20: a little house
        roundRect(cr, 12, 28, 36, 28, 3);
        fillShaded(cr, pal::cream, 28, 56, 3);
        roundPoly(cr, {{30, 4}, {56, 30}, {4, 30}}, 3);
        fillShaded(cr, pal::red, 4, 30, 3);
        roundRect(cr, 25, 40, 10, 16, 2);
        fillShaded(cr, pal::blue, 40, 56, 2);
        break;
    }
}

// Draws sticker n in a 60 x 60 frame; numbers above 10 go to sticker2. For 1 to 10 the switch only
// builds a path, which the shared fill below colours, and details such as faces must follow that
// fill. The colour comes from n % 6, so the two face stickers differ: 3 is green and 8 is blue.
void sticker(Canvas& c, int n) {
    if (n > 10) {
        sticker2(c, n);
        return;
    }
    cairo_t* cr = c.cr();
    double x = 30, y = 30;
    const Rgb cs[6] = {pal::yellow, pal::red, pal::blue, pal::green, pal::purple, pal::orange};
    Rgb col = cs[n % 6];
    switch ((n - 1) % 10) {
    case 0: star(cr, x, y, 27, 12, 5); break;
    case 1: heart(cr, x, y + 2, 24); break;
    case 2: circle(cr, x, y, 26); break;
    case 3: roundPoly(cr, {{34, 2}, {12, 34}, {28, 34}, {22, 58}, {48, 22}, {32, 22}}, 2); break;
    // 1.2566 is a fifth of a full turn. The petals stop 2 short of the centre, and the yellow disc
    // drawn further down covers the gap.
    case 4: for (int i = 0; i < 5; ++i) circle(cr, x + 14 * std::cos(i * 1.2566), y + 14 * std::sin(i * 1.2566), 12); break;
    case 5: star(cr, x, y, 27, 20, 12); break;
    case 6: roundRect(cr, 6, 14, 48, 32, 10); break;
    case 7: circle(cr, x, y, 26); break;
    case 8: roundPoly(cr, {{30, 3}, {57, 30}, {30, 57}, {3, 30}}, 6); break;
    default: heart(cr, x, y + 2, 24); break;
    }
    fillShaded(cr, col, 4, 56, 3);
    int k = (n - 1) % 10;
    if (k == 2 || k == 7) {  // faces
        circle(cr, 21, 24, 3.5);
        circle(cr, 39, 24, 3.5);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        cairo_set_line_width(cr, 3);
        // Angles grow clockwise on screen because y points down, so this arc passes through the
        // bottom and makes a smile.
        cairo_arc(cr, 30, 32, 12, 0.3, M_PI - 0.3);
        cairo_stroke(cr);
    }
    if (k == 4) {
        circle(cr, x, y, 9);
        fillShaded(cr, pal::yellow, 21, 39, 2);
    }
}

// The post goes first so the disc hides its top. The red ring, radius 17 and 6 wide, covers 14 to
// 20, which leaves a white rim outside and a white field for the number.
void sign(Canvas& c) {
    cairo_t* cr = c.cr();
    roundRect(cr, 21, 40, 8, 88, 3);
    fillShaded(cr, pal::grey, 40, 128, 2);
    circle(cr, 25, 26, 23);
    fillShaded(cr, pal::white, 3, 49, 3);
    circle(cr, 25, 26, 17);
    setColor(cr, pal::red);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    label(cr, "30", 25, 27, 16, pal::ink, pal::ink, 0);
}

void pole(Canvas& c) {
    cairo_t* cr = c.cr();
    roundRect(cr, 5, 4, 8, 136, 3);
    fillShaded(cr, pal::brown, 4, 140, 2);
    roundRect(cr, 0, 8, 18, 6, 3);
    fillShaded(cr, pal::brown, 8, 14, 1.5);
}

}  // namespace

// Jobs run after this function has returned, and on several threads, so job lambdas capture by
// value and create their own Rng. A shared generator would make the pictures depend on the order
// in which jobs run.
void addDecorJobs(Jobs& jobs) {
    addPng(jobs, "xunhuanyun.png", 480, 320, [](Canvas& c) {
        cairo_t* cr = c.cr();
        paintSky(cr, 0, 320, Rgb{0.40, 0.74, 1.0}, Rgb{0.82, 0.94, 1.0});
        circle(cr, 60, 50, 28);
        fillShaded(cr, pal::yellow, 22, 78, 0, false);
    });
    // Road tile: opaque road from 39 down; the sign stands behind its far verge.
    addPng(jobs, "down2.png", 480, 188, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // The strips overhang the picture by 2 on each side so that no side edge shows where tiles
        // meet. Successive strips overlap or touch, so no gap opens between verge, road, kerb and
        // grass.
        cairo_rectangle(cr, -2, 33, 484, 8);
        fillShaded(cr, pal::green, 33, 41, 0, false);
        cairo_rectangle(cr, -2, 39, 484, 40);
        fillShaded(cr, Rgb{0.42, 0.43, 0.50}, 39, 79, 0, false);
        setColor(cr, pal::white, 0.9);
        // Eight dashes with a period of 60 fit the width. The last ends at 466 and the next tile's
        // first starts at 490, the same gap of 24 as between the others.
        for (int x = 0; x < 480; x += 60) {
            roundRect(cr, x + 10, 57, 36, 5, 2.5);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, -2, 77, 484, 8);
        fillShaded(cr, pal::white, 77, 85, 0, false);
        for (int x = 0; x < 480; x += 40) {
            cairo_rectangle(cr, x, 77, 20, 8);
            setColor(cr, pal::red);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, -2, 85, 484, 103);
        fillShaded(cr, lighter(pal::green, 0.1), 85, 188, 0, false);
    });
    addPng(jobs, "down2_zd.png", 480, 188, [](Canvas& c) {
        cairo_t* cr = c.cr();
        Rng r{31};
        std::vector<std::array<double, 3>> fl;
        // Positions are fixed before drawing because each flower is drawn three times and the
        // copies must agree. The braces also guarantee that x is taken from the generator before
        // y.
        for (int i = 0; i < 16; ++i) fl.push_back({r.range(0, 480), r.range(120, 170), double(i % 4)});
        for (auto& f : fl)
            wrapped(cr, 480, [&](double dx) {
                const Rgb cs[4] = {pal::red, pal::yellow, pal::pink, pal::purple};
                setColor(cr, darker(pal::green, 0.2));
                cairo_set_line_width(cr, 3);
                cairo_move_to(cr, f[0] + dx, f[1]);
                cairo_line_to(cr, f[0] + dx, f[1] + 30);
                cairo_stroke(cr);
                for (int p = 0; p < 5; ++p) circle(cr, f[0] + dx + 6 * std::cos(p * 1.2566), f[1] + 6 * std::sin(p * 1.2566), 5);
                fillShaded(cr, cs[int(f[2])], f[1] - 11, f[1] + 11, 1.5);
                circle(cr, f[0] + dx, f[1], 3.5);
                setColor(cr, pal::yellow);
                cairo_fill(cr);
            });
        // 480 / 24 = 20 tufts, so the rhythm carries on into the next tile; each is 26 wide and
        // overlaps its neighbour by 2. They are drawn last, in front of the stems.
        for (int x = 0; x < 480; x += 24) {  // grass tufts along the bottom
            roundPoly(cr, {{double(x), 188}, {x + 8.0, 150}, {x + 14.0, 172}, {x + 20.0, 146}, {x + 26.0, 188}}, 3);
            setColor(cr, pal::green);
            cairo_fill(cr);
        }
    });
    addPng(jobs, "xunhuanbg.png", 480, 210, [](Canvas& c) {
        cairo_t* cr = c.cr();
        Rng r{77};
        for (int i = 0; i < 4; ++i) {
            double x = 60 + i * 120 + r.range(-20, 20), y = r.range(30, 80), s = r.range(18, 28);
            wrapped(cr, 480, [&](double dx) { cloud(cr, x + dx, y, s, 0.95); });
        }
        // Hills made of whole sine periods so both ends meet.
        cairo_move_to(cr, 0, 210);
        // Two periods of 240 cross the width: both ends lie at 160, crests at 142 (x = 60) and
        // dips at 178 (x = 180).
        for (int x = 0; x <= 480; x += 4) cairo_line_to(cr, x, 160 - 18 * std::sin(x * 2 * M_PI / 240));
        cairo_line_to(cr, 480, 210);
        cairo_close_path(cr);
        fillShaded(cr, lighter(pal::green, 0.25), 140, 210, 0, false);
        // The crowns span 24 to 456, clear of both edges, so they need no wrapping. Trunks reach
        // down to 180, below the deepest dip at 178, so no tree floats above the hill.
        for (int i = 0; i < 6; ++i) {
            double x = 40 + i * 80;
            roundRect(cr, x - 3, 150, 6, 30, 2);
            setColor(cr, pal::brown);
            cairo_fill(cr);
            circle(cr, x, 145, 16);
            fillShaded(cr, pal::green, 129, 161, 2);
        }
    });
    addPng(jobs, "lubiao.png", 50, 128, sign);
    addPng(jobs, "gan1.png", 18, 140, pole);
    addPng(jobs, "gan2.png", 18, 140, pole);
    addPng(jobs, "xian.png", 200, 30, [](Canvas& c) {
        cairo_t* cr = c.cr();
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 0, 4);
        // Both ends sit at y = 4, so copies laid side by side join; the curve sags to 22 in the
        // middle.
        cairo_curve_to(cr, 60, 28, 140, 28, 200, 4);
        cairo_stroke(cr);
    });
    auto icon = [&](const char* name, std::function<void(cairo_t*)> fn) {
        // fn is copied into the job because the icon call is long over when the job runs.
        addPng(jobs, name, 44, 44, [fn](Canvas& c) { fn(c.cr()); });
    };
    icon("shuazi.png", [](cairo_t* cr) {
        roundRect(cr, 18, 18, 8, 24, 3);
        fillShaded(cr, pal::brown, 18, 42, 2);
        roundPoly(cr, {{12, 4}, {32, 4}, {30, 20}, {14, 20}}, 4);
        fillShaded(cr, pal::red, 4, 20, 2);
    });
    icon("penhuix.png", [](cairo_t* cr) {
        roundRect(cr, 4, 4, 36, 36, 8);
        cairo_save(cr);
        // The preserved path serves as both clip and white face. The clip is dropped before the
        // border is stroked, otherwise the outer half of that line would be cut away.
        cairo_clip_preserve(cr);
        fillShaded(cr, pal::white, 4, 40, 0, false);
        pattern(cr, 2, 44, 44, 12, 10, 10);  // three whole cells across the face
        cairo_restore(cr);
        roundRect(cr, 4, 4, 36, 36, 8);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    });
    icon("zhangzi.png", [](cairo_t* cr) {
        star(cr, 22, 23, 19, 8, 5);
        fillShaded(cr, pal::yellow, 4, 42, 2.5);
    });
    addPng(jobs, "yansekuai.png", 56, 56, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // White paint blob: the picker tints it with the swatch colour.
        roundPoly(cr, {{8, 12}, {28, 4}, {50, 10}, {52, 34}, {44, 52}, {18, 50}, {4, 34}}, 12);
        fillShaded(cr, pal::white, 4, 52, 2.5);
    });
    // Builds a 76 x 76 picker cell; sel adds an orange ring just inside the edge, over the cell's
    // own outline.
    auto cell = [&](const char* name, Rgb col, bool sel) {
        addPng(jobs, name, 76, 76, [col, sel](Canvas& c) {
            cairo_t* cr = c.cr();
            roundRect(cr, 3, 3, 70, 70, 16);
            fillShaded(cr, col, 3, 73, 3);
            if (sel) {
                roundRect(cr, 5, 5, 66, 66, 14);
                setColor(cr, pal::orange);
                cairo_set_line_width(cr, 5);
                cairo_stroke(cr);
            }
        });
    };
    cell("yansedizi.png", pal::cream, false);
    cell("dianjiy.png", pal::yellow, true);
    cell("ui_xzk_1.png", pal::white, false);
    cell("ui_xzk_2.png", lighter(pal::yellow, 0.3), true);
    for (int n = 1; n <= 20; ++n) {
        addPng(jobs, "p" + std::to_string(n) + ".png", 70, 70, [n](Canvas& c) {
            cairo_t* cr = c.cr();
            roundRect(cr, 3, 3, 64, 64, 12);
            cairo_save(cr);
            cairo_clip_preserve(cr);
            fillShaded(cr, pal::white, 3, 67, 0, false);
            // Three whole cells each way, centred: none cut by the tile's frame.
            pattern(cr, n, 70, 70, 20, 15, 15);
            cairo_restore(cr);
            roundRect(cr, 3, 3, 64, 64, 12);
            setColor(cr, pal::ink);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        });
        // No white is laid beneath this sheet and no clip is set. Its 16 columns of 30 fill the
        // 480 width exactly.
        addPng(jobs, "peihui_" + std::to_string(n) + ".png", 480, 200,
               [n](Canvas& c) { pattern(c.cr(), n, 480, 200, 30); });
        addPng(jobs, "tuan_" + std::to_string(n) + ".png", 60, 60, [n](Canvas& c) { sticker(c, n); });
    }
    // Paint brushes: the tip is the anchor (0.156, 0.769), near the upper left.
    auto brush = [](cairo_t* cr, bool tipOnly, bool roller) {
        if (!tipOnly) {
            roundPoly(cr, {{24, 26}, {72, 80}, {64, 88}, {16, 34}}, 5);
            fillShaded(cr, roller ? pal::purple : pal::blue, 26, 88, 2.5);
        }
        if (roller) {
            roundRect(cr, 2, 8, 34, 22, 8);
        } else {
            roundPoly(cr, {{4, 22}, {16, 6}, {36, 24}, {22, 36}}, 8);
        }
        if (tipOnly) {
            setColor(cr, pal::white);
            cairo_fill(cr);
        } else {
            fillShaded(cr, roller ? pal::yellow : pal::white, 6, 36, 2.5);
        }
    };
    addPng(jobs, "penqishuazi.png", 80, 90, [brush](Canvas& c) { brush(c.cr(), false, false); });
    addPng(jobs, "penqishuaziys.png", 80, 90, [brush](Canvas& c) { brush(c.cr(), true, false); });
    addPng(jobs, "tuanshuazi.png", 80, 90, [brush](Canvas& c) {
        brush(c.cr(), false, true);
        cairo_save(c.cr());
        // This repeats the roller head's rectangle from the brush lambda, so the stars stay on the
        // head; change both together.
        roundRect(c.cr(), 2, 8, 34, 22, 8);
        cairo_clip(c.cr());
        pattern(c.cr(), 2, 40, 40, 10);
        cairo_restore(c.cr());
    });
}

}  // namespace assetgen

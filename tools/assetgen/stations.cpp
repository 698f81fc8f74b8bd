#include <cmath>

#include "art.h"
#include "cars.h"

namespace assetgen {

namespace {

// Gear n: centre in the engine picture (y down) and tooth radius; the centres are the gear targets.
struct GearSpot {
    double x, y, r;
};
GearSpot gearSpot(int n) {
    static const double t[5][3] = {{185, 235, 34}, {454, 174, 34}, {282, 360, 30}, {379, 325, 22}, {369, 255, 16}};
    return {t[n - 1][0] * 0.5, 320 - t[n - 1][1] * 0.5, t[n - 1][2]};
}

void gear(cairo_t* cr, double cx, double cy, double r, Rgb col) {
    int teeth = std::max(8, int(r / 3));
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        double a = i * M_PI * 2 / (teeth * 4);
        double rr = (i / 2) % 2 ? r * 0.8 : r;
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    fillShaded(cr, col, cy - r, cy + r, 2.2);
    circle(cr, cx, cy, r * 0.45);
    setColor(cr, darker(col, 0.2));
    cairo_fill(cr);
    circle(cr, cx, cy, r * 0.18);
    fillShaded(cr, pal::white, cy - r * 0.2, cy + r * 0.2, 1.5);
}

Rgb gearColor(int n) {
    const Rgb c[5] = {pal::yellow, pal::orange, pal::teal, pal::pink, pal::green};
    return c[n - 1];
}

// The car's flank across the top of the refuel close-up, one outline for the close-up and its
// bleed, so its lower edge and shading run on across the join without a step.
void refuelFlank(cairo_t* cr) {
    const double l = -kBleedX - 20, r = 480 + kBleedX + 20;
    // The lower edge: straight lines through (-20, 118), (300, 126) and (500, 112).
    roundPoly(cr, {{l, -kBleedY - 20}, {r, -kBleedY - 20}, {r, 112 - 0.07 * (r - 500)}, {300, 126},
                   {l, 118 + 0.025 * (l + 20)}}, 30);
    fillShaded(cr, pal::red, 0, 126, 3);
}

void refuelBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    paintSky(cr, 0, 320, Rgb{0.62, 0.85, 1.0}, Rgb{0.86, 0.95, 1.0});
    cloud(cr, 60, 150, 26);
    // Station floor.
    cairo_rectangle(cr, 0, 250, 480, 70);
    fillShaded(cr, Rgb{0.80, 0.80, 0.84}, 250, 320, 0, false);
    // A close-up of the car's flank across the top: the filler flap is on it.
    refuelFlank(cr);
    gloss(cr, 20, 8, 440, 24, 0.4);
    // Closed-looking flap rim under the filler mask box (top-left (196.8, 27.2), 70×60).
    roundRect(cr, 200, 30, 64, 54, 14);
    setColor(cr, darker(pal::red, 0.25));
    cairo_fill(cr);
    circle(cr, 232, 57, 18);
    fillShaded(cr, pal::dark, 39, 75, 2.5);
    // Pump with the tank window the fuel bar fills (bottom centre (347.5, 296), 56×140).
    roundRect(cr, 300, 130, 96, 184, 16);
    fillShaded(cr, pal::yellow, 130, 314, 3);
    roundRect(cr, 316, 152, 63, 148, 12);
    fillShaded(cr, Rgb{0.30, 0.30, 0.36}, 152, 300, 3);
    label(cr, say("FUEL"), 348, 142, 14, pal::white, pal::ink, 2.5);
    // Gauge plate behind the gauge sprite (bottom centre (86.4, 320)): its lower rim shows above
    // the bottom edge, where the gauge stands on every window shape.
    roundRect(cr, 16, 236, 142, 82, 18);
    fillShaded(cr, pal::blue, 236, 326, 3);
    // The hose's outlet on the pump's flank; the game draws the hose from here to the nozzle.
    circle(cr, 300, 200, 6);
    fillShaded(cr, pal::grey, 194, 206, 2);
}

// What lies around the refuel close-up on wide and tall windows: sky, the station floor and the
// car's flank running on past both edges, at the heights the close-up has them.
void refuelBleed(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_translate(cr, kBleedX, kBleedY);
    const double x0 = -kBleedX, x1 = 480 + kBleedX;
    paintSky(cr, 0, 320, Rgb{0.62, 0.85, 1.0}, Rgb{0.86, 0.95, 1.0});
    cloud(cr, -60, 170, 22);
    cloud(cr, 560, 160, 24);
    cairo_rectangle(cr, x0, 250, x1 - x0, 70 + kBleedY);
    fillShaded(cr, Rgb{0.80, 0.80, 0.84}, 250, 320, 0, false);
    refuelFlank(cr);
}

void oilEngine(Canvas& c) {
    cairo_t* cr = c.cr();
    // Engine block filling the bay.
    roundRect(cr, 20, 90, 440, 225, 30);
    fillShaded(cr, pal::grey, 90, 315, 3);
    roundRect(cr, 50, 110, 240, 190, 20);
    fillShaded(cr, Rgb{0.48, 0.50, 0.58}, 110, 300, 2.5);
    for (int i = 0; i < 4; ++i) {  // cylinders
        roundRect(cr, 60 + i * 56, 262, 44, 30, 10);
        fillShaded(cr, pal::dark, 262, 292, 2);
    }
    // Sockets the gears sit in.
    for (int n = 1; n <= 5; ++n) {
        auto s = gearSpot(n);
        circle(cr, s.x, s.y, s.r + 3);
        setColor(cr, Rgb{0.22, 0.22, 0.28});
        cairo_fill_preserve(cr);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        const double dash[2] = {4, 4};
        cairo_set_dash(cr, dash, 2, 0);
        setColor(cr, gearColor(n), 0.8);
        cairo_set_line_width(cr, 2);
        circle(cr, s.x, s.y, s.r - 2);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        circle(cr, s.x, s.y, 5);
        fillShaded(cr, pal::white, s.y - 5, s.y + 5, 1.5);
    }
    // Oil tube the gauge fills (bottom centre (340.5, 238.5)) and the filler cap above it, where
    // the can stands under the gears' row.
    roundRect(cr, 316, 144, 50, 100, 14);
    fillShaded(cr, pal::dark, 144, 244, 3);
    roundRect(cr, 344, 122, 48, 22, 8);
    fillShaded(cr, pal::yellow, 122, 144, 2.5);
    label(cr, say("OIL"), 368, 133, language() == Lang::Ja ? 12 : 13, pal::ink, pal::ink, 0);
    roundRect(cr, 380, 150, 60, 150, 14);
    fillShaded(cr, pal::blue, 150, 300, 2.5);
    for (int i = 0; i < 5; ++i) {
        cairo_rectangle(cr, 390, 165 + i * 26, 40, 8);
        setColor(cr, darker(pal::blue, 0.3));
        cairo_fill(cr);
    }
}

// The dashboard runs past both side edges, so the bleed beside the picture carries it on.
void interiorDashboard(cairo_t* cr, Rgb trim) {
    roundPoly(cr, {{-30, 104}, {510, 104}, {510, 176}, {-30, 176}}, 20);
    fillShaded(cr, trim, 104, 176, 3);
}

// The seats along the bottom (the seat rubbish lies there) and the gear lever between them,
// running on below the picture's bottom edge for the bleed under it on tall windows.
void interiorSeats(cairo_t* cr, int n, Rgb seat) {
    const double bottom = 320 + kBleedY + 40;
    for (int s = 0; s < 2; ++s) {
        double x = s ? 310 : 20;
        roundRect(cr, x, 222, 150, bottom - 222, 34);
        fillShaded(cr, seat, 222, 332, 3);
        roundRect(cr, x + 18, 236, 114, bottom - 236, 24);
        fillShaded(cr, lighter(seat, 0.2), 236, 332, 2);
        for (int k = 1; k < 4; ++k) {
            setColor(cr, darker(seat, 0.3), 0.6);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, x + 18 + k * 28.5, 244);
            cairo_line_to(cr, x + 18 + k * 28.5, bottom);
            cairo_stroke(cr);
        }
    }
    roundRect(cr, 228, 230, 24, bottom - 230, 10);
    fillShaded(cr, pal::dark, 230, 320, 2);
    circle(cr, 240, 226, 14);
    fillShaded(cr, n % 2 ? pal::red : pal::yellow, 212, 240, 2.5);
}

void interior(Canvas& c, int n) {
    cairo_t* cr = c.cr();
    const Rgb trims[5] = {pal::red, pal::red, pal::blue, pal::orange, pal::purple};
    const Rgb seats[5] = {pal::brown, pal::brown, pal::teal, pal::yellow, pal::pink};
    Rgb trim = trims[n], seat = seats[n];
    // Roof lining and pillars frame the windscreen; the windscreen stays transparent.
    cairo_rectangle(cr, 0, 0, 480, 320);
    fillShaded(cr, lighter(trim, 0.45), 0, 320, 0, false);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    roundPoly(cr, {{60, 22}, {420, 22}, {460, 118}, {20, 118}}, 26);
    cairo_fill(cr);
    cairo_restore(cr);
    roundPoly(cr, {{60, 22}, {420, 22}, {460, 118}, {20, 118}}, 26);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Rear-view mirror.
    roundRect(cr, 210, 14, 60, 20, 8);
    fillShaded(cr, pal::dark, 14, 34, 2);
    // Dashboard at about 0.65 of the height (rubbish sits on it).
    interiorDashboard(cr, trim);
    gloss(cr, 20, 108, 440, 12, 0.35);
    roundRect(cr, 196, 124, 88, 40, 10);
    fillShaded(cr, pal::dark, 124, 164, 2.5);
    for (int i = 0; i < 3; ++i) {
        circle(cr, 214 + i * 26, 144, 8);
        fillShaded(cr, i == n % 3 ? pal::yellow : pal::green, 136, 152, 1.5);
    }
    // Steering wheel on the left.
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, 14);
    circle(cr, 110, 190, 54);
    cairo_stroke(cr);
    setColor(cr, pal::dark);
    cairo_set_line_width(cr, 9);
    circle(cr, 110, 190, 54);
    cairo_stroke(cr);
    circle(cr, 110, 190, 16);
    fillShaded(cr, trim, 174, 206, 2.5);
    interiorSeats(cr, n, seat);
    if (n == 3) {  // a hanging air freshener tree
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, 240, 34);
        cairo_line_to(cr, 300, 40);
        cairo_line_to(cr, 300, 50);
        cairo_stroke(cr);
        roundPoly(cr, {{300, 48}, {316, 78}, {284, 78}}, 4);
        fillShaded(cr, pal::green, 48, 78, 2);
    }
}

// The wash hall seen through an interior's windscreen, in the interior's coordinates: sky over
// the hall's far wall, its door, the floor.
void hallView(cairo_t* cr) {
    paintSky(cr, 20, 70, Rgb{0.55, 0.80, 1.0}, Rgb{0.80, 0.93, 1.0});
    cloud(cr, 120, 40, 16);
    cloud(cr, 330, 34, 12);
    cairo_rectangle(cr, 0, 62, 480, 40);
    fillShaded(cr, Rgb{0.90, 0.88, 0.80}, 62, 102, 2);
    roundRect(cr, 200, 66, 80, 36, 6);
    fillShaded(cr, pal::blue, 66, 102, 2);
    for (int i = 0; i < 4; ++i) {
        cairo_rectangle(cr, 206 + i * 18, 70, 12, 30);
        setColor(cr, lighter(pal::blue, 0.3));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 100, 480, 20);
    fillShaded(cr, pal::grey, 100, 120, 0, false);
}

// Around interior n on wide and tall windows, and behind its glass: the roof lining, the
// dashboard and the seat bench running on past the edges, and through the windscreen the wash
// hall outside (so a wiped windscreen shows the world, not a hole).
void interiorBleed(Canvas& c, int n) {
    cairo_t* cr = c.cr();
    const Rgb trims[5] = {pal::red, pal::red, pal::blue, pal::orange, pal::purple};
    const Rgb seats[5] = {pal::brown, pal::brown, pal::teal, pal::yellow, pal::pink};
    const Rgb trim = trims[n], seat = seats[n];
    cairo_translate(cr, kBleedX, kBleedY);
    const double x0 = -kBleedX, x1 = 480 + kBleedX, w = x1 - x0;
    // The lining's shading as the picture has it (past its top and bottom it keeps its colour).
    cairo_rectangle(cr, x0, -kBleedY, w, 320 + 2 * kBleedY);
    fillShaded(cr, lighter(trim, 0.45), 0, 320, 0, false);
    // Behind the glass, as on the window-sized view picture.
    cairo_save(cr);
    roundPoly(cr, {{60, 22}, {420, 22}, {460, 118}, {20, 118}}, 26);
    cairo_clip(cr);
    hallView(cr);
    cairo_restore(cr);
    roundPoly(cr, {{x0 - 30, 104}, {x1 + 30, 104}, {x1 + 30, 176}, {x0 - 30, 176}}, 20);
    fillShaded(cr, trim, 104, 176, 3);
    interiorSeats(cr, n, seat);
}

void rubbish(Canvas& c, int kind) {
    cairo_t* cr = c.cr();
    double w = c.w(), h = c.h();
    switch (kind) {
    case 0: case 1: case 2: case 3: {  // juice boxes
        const Rgb cs[4] = {pal::orange, pal::pink, pal::green, pal::purple};
        roundRect(cr, 6, 8, w - 12, h - 12, 4);
        fillShaded(cr, cs[kind], 8, h - 4, 2);
        roundRect(cr, 10, h / 2 - 4, w - 20, 10, 3);
        setColor(cr, pal::white, 0.8);
        cairo_fill(cr);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, w * 0.65, 9);
        cairo_line_to(cr, w * 0.8, 1);
        cairo_stroke(cr);
        break;
    }
    case 4: case 5: case 6: {  // crumpled paper
        Rng r{unsigned(kind * 31)};
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < 9; ++i) {
            double a = i * 2 * M_PI / 9, rr = (w / 2 - 3) * r.range(0.7, 1.0);
            pts.push_back({w / 2 + rr * std::cos(a), h / 2 + rr * std::sin(a)});
        }
        roundPoly(cr, pts, 3);
        fillShaded(cr, kind == 5 ? pal::cream : lighter(pal::sky, 0.5), 2, h - 2, 2);
        setColor(cr, pal::ink, 0.4);
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, w * 0.3, h * 0.35);
        cairo_line_to(cr, w * 0.55, h * 0.55);
        cairo_line_to(cr, w * 0.7, h * 0.4);
        cairo_stroke(cr);
        break;
    }
    case 7: {  // sweet wrapper
        roundPoly(cr, {{2, h * 0.2}, {w * 0.3, h * 0.4}, {w * 0.3, h * 0.6}, {2, h * 0.8}}, 2);
        roundPoly(cr, {{w - 2, h * 0.2}, {w * 0.7, h * 0.4}, {w * 0.7, h * 0.6}, {w - 2, h * 0.8}}, 2);
        fillShaded(cr, pal::yellow, 0, h, 2);
        circle(cr, w / 2, h / 2, h * 0.3);
        fillShaded(cr, pal::red, h * 0.2, h * 0.8, 2);
        break;
    }
    case 8: case 9: {  // banana peel
        Rgb y = kind == 8 ? pal::yellow : darker(pal::yellow, 0.1);
        for (int i = -1; i <= 1; ++i) {
            cairo_save(cr);
            cairo_translate(cr, w / 2, h * 0.45);
            cairo_rotate(cr, i * 0.7);
            roundPoly(cr, {{-4, 0}, {4, 0}, {3, h * 0.45}, {0, h * 0.5}, {-3, h * 0.45}}, 3);
            cairo_restore(cr);
            fillShaded(cr, y, 0, h, 2);
        }
        roundRect(cr, w / 2 - 4, 2, 8, h * 0.45, 4);
        fillShaded(cr, y, 2, h / 2, 2);
        break;
    }
    case 10: {  // lollipop stick
        setColor(cr, pal::white);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, w / 2, h * 0.5);
        cairo_line_to(cr, w / 2, h - 2);
        cairo_stroke(cr);
        circle(cr, w / 2, h * 0.32, w * 0.3);
        fillShaded(cr, pal::pink, 2, h * 0.6, 2);
        setColor(cr, pal::white, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_arc(cr, w / 2, h * 0.32, w * 0.16, 0, 4);
        cairo_stroke(cr);
        break;
    }
    default: {  // paper cup
        roundPoly(cr, {{4, 4}, {w - 4, 4}, {w - 8, h - 3}, {8, h - 3}}, 3);
        fillShaded(cr, pal::white, 4, h - 3, 2);
        cairo_rectangle(cr, 6, h * 0.35, w - 12, h * 0.22);
        setColor(cr, pal::teal, 0.9);
        cairo_fill(cr);
        break;
    }
    }
}

}  // namespace

void addStationJobs(Jobs& jobs) {
    addWordsPng(jobs, "jyjm.png", 480, 320, refuelBackground);
    addPng(jobs, "jyjm_bleed.png", int(480 + 2 * kBleedX), int(320 + 2 * kBleedY), refuelBleed);
    addPng(jobs, "youxiangzhezhao.png", 70, 60, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // A rim around an open hole: the nozzle tip shows inside it.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundRect(cr, 4, 4, 62, 52, 14);
        circle(cr, 35, 30, 15);
        fillShaded(cr, darker(pal::red, 0.1), 4, 56, 2.5);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2.5);
        circle(cr, 35, 30, 15);
        cairo_stroke(cr);
    });
    // White: the game tints it into the hose's outline and core.
    addPng(jobs, "hose_dot.png", 16, 16, [](Canvas& c) {
        circle(c.cr(), 8, 8, 7.5);
        setColor(c.cr(), pal::white);
        cairo_fill(c.cr());
    });
    addPng(jobs, "youqiang.png", 96, 64, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // The spout ends at the top-right corner, the sprite's anchor.
        roundPoly(cr, {{58, 8}, {95, 1}, {95, 11}, {62, 20}}, 3);
        fillShaded(cr, pal::grey, 1, 20, 2.2);
        roundPoly(cr, {{14, 10}, {64, 6}, {64, 30}, {42, 60}, {20, 60}, {10, 30}}, 10);
        fillShaded(cr, pal::green, 6, 60, 2.5);
        roundRect(cr, 26, 30, 24, 18, 6);
        setColor(cr, darker(pal::green, 0.35));
        cairo_fill(cr);
        gloss(cr, 18, 10, 40, 8, 0.5);
    });
    addPng(jobs, "oil.png", 56, 140, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 2, 2, 52, 136, 10);
        fillShaded(cr, pal::orange, 2, 138, 0, false);
        Rng r{5};
        for (int i = 0; i < 9; ++i) {
            circle(cr, r.range(10, 46), r.range(10, 130), r.range(2, 5));
            setColor(cr, pal::yellow, 0.8);
            cairo_fill(cr);
        }
        gloss(cr, 8, 4, 12, 130, 0.45);
    });
    addPng(jobs, "yb.png", 124, 70, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 4, 66);
        cairo_arc(cr, 62, 66, 58, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        fillShaded(cr, pal::white, 8, 66, 3);
        const Rgb seg[3] = {pal::red, pal::yellow, pal::green};
        for (int i = 0; i < 3; ++i) {
            cairo_set_line_width(cr, 9);
            setColor(cr, seg[i]);
            cairo_arc(cr, 62, 66, 46, M_PI + i * M_PI / 3 + 0.04, M_PI + (i + 1) * M_PI / 3 - 0.04);
            cairo_stroke(cr);
        }
        // Up inside the arc, clear of the needle lying along the base at either end.
        label(cr, "E", 36, 48, 14, pal::red, pal::ink, 0);
        label(cr, "F", 88, 48, 14, darker(pal::green, 0.2), pal::ink, 0);
    });
    addPng(jobs, "zz.png", 12, 52, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // Points up from the pivot at the bottom centre; the hub is on the pivot, so it stays
        // whole 5 points above the bottom edge at every angle.
        roundPoly(cr, {{6, 1}, {9, 42}, {6, 50}, {3, 42}}, 2);
        fillShaded(cr, pal::red, 0, 52, 1.5);
        circle(cr, 6, 48, 3.8);
        fillShaded(cr, pal::dark, 44, 52, 1.2);
    });
    addPng(jobs, "tishi.png", 44, 44, [](Canvas& c) {
        cairo_t* cr = c.cr();
        setColor(cr, pal::yellow, 0.95);
        cairo_set_line_width(cr, 5);
        circle(cr, 22, 22, 17);
        cairo_stroke(cr);
        star(cr, 22, 22, 10, 4.5, 5);
        fillShaded(cr, pal::yellow, 12, 32, 1.5);
    });
    addPng(jobs, "fdjbg.png", 480, 320, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 0, 0, 480, 320);
        fillShaded(cr, Rgb{0.98, 0.86, 0.62}, 0, 320, 0, false);
        for (int i = 0; i < 12; ++i) {
            cairo_rectangle(cr, i * 40, 0, 20, 320);
            setColor(cr, pal::white, 0.12);
            cairo_fill(cr);
        }
    });
    addWordsPng(jobs, "fdj.png", 480, 320, oilEngine);
    for (int n = 1; n <= 5; ++n) {
        auto s = gearSpot(n);
        int sz = int(s.r * 2 + 4);
        addPng(jobs, "cl_" + std::to_string(n) + ".png", sz, sz,
               [n, s, sz](Canvas& c) { gear(c.cr(), sz / 2.0, sz / 2.0, s.r, gearColor(n)); });
    }
    addPng(jobs, "oil1.png", 40, 92, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 2, 2, 36, 88, 10);
        fillShaded(cr, Rgb{0.95, 0.70, 0.10}, 2, 90, 0, false);
        gloss(cr, 6, 4, 8, 84, 0.5);
    });
    // Small enough to stand between the gauge's top and the gears' row.
    addPng(jobs, "jiyou.png", 58, 72, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_scale(cr, 58.0 / 74, 72.0 / 92);
        // Spout at the top left, where the stream starts when tipped.
        roundPoly(cr, {{4, 6}, {14, 2}, {32, 28}, {24, 34}}, 3);
        fillShaded(cr, pal::grey, 2, 34, 2.2);
        roundRect(cr, 18, 24, 52, 64, 12);
        fillShaded(cr, pal::yellow, 24, 88, 2.8);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 5);
        cairo_arc(cr, 56, 26, 12, M_PI, 2 * M_PI);
        cairo_stroke(cr);
    });
    // The can's word, a picture of its own so the game keeps it upright while the can tips.
    addWordsPng(jobs, "jiyou_label.png", 30, 16, [](Canvas& c) {
        label(c.cr(), say("OIL"), 15, 8, language() == Lang::Ja ? 9.5 : 12.5, pal::red, pal::ink, 0);
    });
    for (int p = 0; p < 2; ++p)
        addPng(jobs, p ? "engine2.png" : "engine1.png", 72, 72, [p](Canvas& c) {
            buttonFace(c, p ? pal::green : pal::red, p, [](cairo_t* cr, double x, double y, double s) {
                setColor(cr, pal::white);
                cairo_set_line_width(cr, s * 0.22);
                cairo_arc(cr, x, y + 2, s * 0.7, -M_PI * 0.3, M_PI * 1.3);
                cairo_stroke(cr);
                cairo_move_to(cr, x, y - s * 0.9);
                cairo_line_to(cr, x, y);
                cairo_stroke(cr);
            });
        });
    addPng(jobs, "zzgc_gj_zsjt.png", 64, 64, [](Canvas& c) {
        cairo_t* cr = c.cr();
        setColor(cr, pal::white);
        cairo_set_line_width(cr, 9);
        cairo_arc(cr, 32, 36, 22, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        setColor(cr, pal::orange);
        cairo_set_line_width(cr, 5);
        cairo_arc(cr, 32, 36, 22, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        roundPoly(cr, {{2, 20}, {20, 30}, {4, 40}}, 2);
        fillShaded(cr, pal::orange, 20, 40, 2);
    });
    // Just the windscreen's box (20..460 × 22..118 of the interiors), so it costs little to draw.
    addPng(jobs, "cn_view.png", 440, 96, [](Canvas& c) {
        cairo_translate(c.cr(), -20, -22);
        hallView(c.cr());
    });
    for (int n = 1; n <= 4; ++n) {
        addPng(jobs, "cn" + std::to_string(n) + ".png", 480, 320, [n](Canvas& c) { interior(c, n); });
        addPng(jobs, "cn" + std::to_string(n) + "_bleed.png", int(480 + 2 * kBleedX), int(320 + 2 * kBleedY),
               [n](Canvas& c) { interiorBleed(c, n); });
    }
    const char* names[12] = {"he.png", "hed.png", "hed1.png", "hed2.png", "jzp.png", "jzpd.png",
                             "jzpd1.png", "th.png", "xj.png", "xjd.png", "xyt.png", "zt.png"};
    const int sizes[12][2] = {{24, 32}, {24, 32}, {24, 32}, {24, 32}, {30, 28}, {28, 28},
                              {26, 26}, {34, 20}, {30, 30}, {30, 30}, {22, 34}, {24, 28}};
    for (int i = 0; i < 12; ++i)
        addPng(jobs, names[i], sizes[i][0], sizes[i][1], [i](Canvas& c) { rubbish(c, i); });
    addPng(jobs, "xcq.png", 90, 150, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // Nozzle at the top centre, the sprite's anchor (0.5, 0.95).
        roundRect(cr, 33, 2, 24, 20, 6);
        fillShaded(cr, pal::dark, 2, 22, 2.2);
        roundRect(cr, 39, 18, 12, 60, 5);
        fillShaded(cr, pal::grey, 18, 78, 2);
        roundRect(cr, 10, 72, 70, 72, 24);
        fillShaded(cr, pal::purple, 72, 144, 2.8);
        circle(cr, 45, 108, 16);
        fillShaded(cr, pal::glass, 92, 124, 2);
        gloss(cr, 18, 76, 54, 14, 0.5);
    });
}

}  // namespace assetgen

#include <cmath>

#include "art.h"
#include "cars.h"

namespace assetgen {

namespace {

// Dirt covers the car frame with room to spare; its right and top edges meet the mask's.
constexpr int kDirtW = 480, kDirtH = 200;

void dirt(Canvas& c, int variant) {
    cairo_t* cr = c.cr();
    Rng r{unsigned(1000 + variant * 77)};
    Rgb mud = variant % 2 ? pal::brown : mix(pal::brown, pal::grey, 0.45);
    if (variant == 1 || variant == 4) {  // a dusty film
        cairo_rectangle(cr, 0, 0, kDirtW, kDirtH);
        setColor(cr, lighter(mud, 0.2), 0.35);
        cairo_fill(cr);
    }
    int spots = 60 + variant * 15;
    for (int i = 0; i < spots; ++i) {
        double x = r.range(0, kDirtW), y = r.range(0, kDirtH), rr = r.range(4, 16);
        circle(cr, x, y, rr);
        setColor(cr, darker(mud, r.range(0, 0.25)), 0.75);
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            circle(cr, x + r.range(-1.6, 1.6) * rr, y + r.range(-1.6, 1.6) * rr, rr * r.range(0.2, 0.4));
            cairo_fill(cr);
        }
    }
    if (variant == 3 || variant == 0) {  // drips running down
        for (int i = 0; i < 24; ++i) {
            double x = r.range(0, kDirtW), y = r.range(0, kDirtH * 0.6);
            roundRect(cr, x, y, 6, r.range(20, 60), 3);
            setColor(cr, mud, 0.7);
            cairo_fill(cr);
        }
    }
}

void foam(Canvas& c) {
    cairo_t* cr = c.cr();
    Rng r{4242};
    for (int i = 0; i < 420; ++i)
        bubble(cr, r.range(0, kDirtW), r.range(0, kDirtH), r.range(6, 16));
}

void tool(Canvas& c, int kind) {
    cairo_t* cr = c.cr();
    switch (kind) {
    case 0:  // sprayer bottle, nozzle at the upper left (anchor 0.113, 0.758)
        roundRect(cr, 6, 18, 30, 14, 5);
        fillShaded(cr, pal::dark, 18, 32, 2);
        roundPoly(cr, {{30, 12}, {60, 12}, {64, 38}, {30, 38}}, 6);
        fillShaded(cr, pal::white, 12, 38, 2.2);
        roundRect(cr, 28, 38, 56, 60, 14);
        fillShaded(cr, pal::teal, 38, 98, 2.5);
        gloss(cr, 34, 42, 44, 12, 0.5);
        break;
    case 1:  // water gun, muzzle at the top left (anchor 0, 0.944)
        roundPoly(cr, {{1, 2}, {60, 2}, {60, 16}, {1, 14}}, 4);
        fillShaded(cr, pal::grey, 2, 16, 2);
        roundPoly(cr, {{50, 0}, {108, 4}, {108, 28}, {84, 30}, {92, 66}, {70, 66}, {60, 28}, {50, 24}}, 8);
        fillShaded(cr, pal::yellow, 0, 66, 2.5);
        gloss(cr, 58, 4, 44, 8, 0.5);
        break;
    case 2:  // tyre brush, bristles at the upper left (anchor 0.269, 0.717)
        roundRect(cr, 4, 14, 46, 24, 8);
        fillShaded(cr, pal::blue, 14, 38, 2.5);
        for (int i = 0; i < 8; ++i) {
            cairo_rectangle(cr, 7 + i * 5.4, 36, 3, 12);
            setColor(cr, pal::yellow);
            cairo_fill(cr);
        }
        roundPoly(cr, {{44, 22}, {86, 66}, {78, 74}, {38, 32}}, 4);
        fillShaded(cr, pal::orange, 22, 74, 2.2);
        break;
    case 3:  // sponge
        roundRect(cr, 4, 6, 72, 48, 16);
        fillShaded(cr, pal::yellow, 6, 54, 2.8);
        {
            Rng r{9};
            for (int i = 0; i < 14; ++i) {
                circle(cr, r.range(12, 68), r.range(14, 46), r.range(1.5, 3.5));
                setColor(cr, darker(pal::yellow, 0.25));
                cairo_fill(cr);
            }
        }
        break;
    case 4:  // cloth
        roundPoly(cr, {{6, 8}, {74, 4}, {70, 62}, {10, 66}}, 10);
        fillShaded(cr, pal::pink, 4, 66, 2.5);
        setColor(cr, pal::white, 0.6);
        cairo_set_line_width(cr, 3);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 14, 18 + i * 16);
            cairo_line_to(cr, 66, 16 + i * 16);
            cairo_stroke(cr);
        }
        break;
    }
}

struct ToolSpec {
    const char* dragged;
    const char* icon;
    int w, h;        // the drawing's own box (the icon is drawn from it)
    double k = 1.0;  // the dragged picture's size against that box
};
// The water gun rests with its muzzle at 0.8 of the width: 0.85 keeps all of it (94 points) on
// the screen.
const ToolSpec kTools[5] = {{"penwuD.png", "penwu.png", 90, 100},
                            {"shuiqiangD.png", "penshui_.png", 110, 70, 0.85},
                            {"xilunD.png", "shuazi2.png", 90, 80},
                            {"haimianD.png", "haimian1.png", 80, 60},
                            {"maojinD.png", "mabu.png", 80, 70}};

void brushFrame(Canvas& c, int frame) {
    cairo_t* cr = c.cr();
    double w = c.w(), h = c.h();
    roundRect(cr, w / 2 - 5, 0, 10, h, 4);
    fillShaded(cr, pal::grey, 0, h, 2);
    roundRect(cr, 4, 12, w - 8, h - 24, 20);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    fillShaded(cr, pal::blue, 12, h - 12, 0, false);
    // Bristle bands move down a little each frame so the brush seems to spin.
    double phase = (frame % 12) / 12.0 * 24;
    for (double y = -24 + phase; y < h; y += 24) {
        cairo_rectangle(cr, 0, y, w, 10);
        setColor(cr, pal::sky, 0.9);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    roundRect(cr, 4, 12, w - 8, h - 24, 20);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    gloss(cr, 10, 16, 14, h - 36, 0.35);
}

void arm(Canvas& c, bool hanging) {
    cairo_t* cr = c.cr();
    double w = c.w(), h = c.h();
    roundRect(cr, w * 0.3, 0, w * 0.4, h, 8);
    fillShaded(cr, pal::orange, 0, h, 2.5);
    const int dots = std::max(2, int(h / 40));
    for (int i = 0; i < dots; ++i) {
        circle(cr, w / 2, 14 + i * (h - 28) / (dots - 1), 4);
        setColor(cr, pal::white, 0.8);
        cairo_fill(cr);
    }
    double jy = hanging ? h - 10 : 10;
    roundRect(cr, w * 0.5, jy - 6, w * 0.5, 12, 6);
    fillShaded(cr, pal::dark, jy - 6, jy + 6, 2);
}

}  // namespace

void addWashJobs(Jobs& jobs) {
    const char* dirtNames[5] = {"wuzi.png", "wuzi-1.png", "wuzi-2.png", "wuzi-3.png", "wuzi-4.png"};
    for (int i = 0; i < 5; ++i) addPng(jobs, dirtNames[i], kDirtW, kDirtH, [i](Canvas& c) { dirt(c, i); });
    addPng(jobs, "paomo.png", kDirtW, kDirtH, foam);
    addPng(jobs, "mouth.png", 40, 40, [](Canvas& c) { softDot(c, 0.55); });
    addPng(jobs, "panding.png", 50, 140, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // The rotary brush touches the car along a tall soft band.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 50, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        roundRect(cr, 0, 0, 50, 140, 25);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    addPng(jobs, "qicheshuidi.png", 14, 20, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 7, 1);
        cairo_curve_to(cr, 12, 8, 13, 12, 13, 13);
        cairo_arc(cr, 7, 13, 6, 0, M_PI);
        cairo_curve_to(cr, 1, 12, 2, 8, 7, 1);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.55, 0.82, 1.0, 0.85);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.2, 0.45, 0.8, 0.9);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        circle(cr, 5, 12, 1.8);
        setColor(cr, pal::white);
        cairo_fill(cr);
    });
    for (int i = 0; i < 5; ++i) {
        auto t = kTools[i];
        addPng(jobs, t.dragged, int(t.w * t.k), int(t.h * t.k), [i, t](Canvas& c) {
            cairo_scale(c.cr(), t.k, t.k);
            tool(c, i);
        });
        addPng(jobs, t.icon, 44, 44, [i, t](Canvas& c) {
            cairo_scale(c.cr(), 40.0 / std::max(t.w, t.h), 40.0 / std::max(t.w, t.h));
            cairo_translate(c.cr(), 4, 4);
            tool(c, i);
        });
    }
    addPng(jobs, "toolsbar.png", 480, 60, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 40, 4, 400, 52, 20);
        fillShaded(cr, pal::sky, 4, 56, 3);
        gloss(cr, 52, 8, 376, 14, 0.5);
    });
    for (int p = 0; p < 2; ++p)
        addPng(jobs, p ? "newanniu2.png" : "newanniu1.png", 60, 54, [p](Canvas& c) {
            buttonFace(c, p ? pal::yellow : pal::white, p, [](cairo_t*, double, double, double) {});
        });
    addPng(jobs, "dianji.png", 64, 58, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 3, 3, 58, 52, 16);
        setColor(cr, pal::yellow);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        star(cr, 54, 10, 8, 3.5, 5);
        fillShaded(cr, pal::yellow, 2, 18, 1.5);
    });
    // The design's 480 x 122 points at the top middle, bleeding on both sides for wide windows
    // and 40 below (a 4:3 window shows 40 points more under the design box).
    const int floorW = int(480 + 2 * kBleedX), floorH = 162;
    addPng(jobs, "down.png", floorW, floorH, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 0, 0, floorW, floorH);
        fillShaded(cr, Rgb{0.70, 0.80, 0.90}, 0, floorH, 0, false);
        setColor(cr, pal::white, 0.35);
        cairo_set_line_width(cr, 2);
        const double lean = 30.0 * floorH / 122;
        for (int i = 0; i <= floorW + lean; i += 60) {  // tiles of 60 points
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i - lean, floorH);
        }
        cairo_stroke(cr);
        cairo_rectangle(cr, 0, 0, floorW, 6);
        setColor(cr, pal::blue);
        cairo_fill(cr);
    });
    addPng(jobs, "down_zd.png", 480, 122, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // Drain and puddles on the wash floor.
        roundRect(cr, 190, 60, 100, 16, 6);
        fillShaded(cr, pal::dark, 60, 76, 2);
        for (int i = 0; i < 6; ++i) {
            cairo_rectangle(cr, 200 + i * 15, 64, 6, 8);
            setColor(cr, pal::grey);
            cairo_fill(cr);
        }
        cairo_save(cr);
        cairo_translate(cr, 90, 96);
        cairo_scale(cr, 50, 10);
        circle(cr, 0, 0, 1);
        cairo_restore(cr);
        setColor(cr, pal::sky, 0.5);
        cairo_fill(cr);
    });
    addPng(jobs, "bg1.png", 480, 320, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 0, 0, 480, 320);
        fillShaded(cr, Rgb{0.78, 0.90, 1.0}, 0, 320, 0, false);
        for (int i = 0; i < 4; ++i) {  // big windows of the wash hall
            roundRect(cr, 20 + i * 118, 114, 90, 60, 12);
            fillShaded(cr, pal::glass, 114, 174, 3);
        }
        cairo_rectangle(cr, 0, 0, 480, 40);
        fillShaded(cr, pal::blue, 0, 40, 0, false);
    });
    // The hall's sign is a picture of its own: the station places it with the car and the
    // machine, which keep their places under the window's top edge on every shape, where the
    // background (scaled to cover the window) would move it under the banner.
    addWordsPng(jobs, "xiche_sign.png", 158, 28, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 1.5, 1.5, 155, 25, 8);
        fillShaded(cr, pal::blue, 1.5, 26.5, 2.5);
        label(cr, say("CAR WASH"), 79, 14, 22, pal::yellow, pal::ink, 3);
    });
    addPng(jobs, "guidaogan2.png", 480, 24, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, -4, 4, 488, 16);
        fillShaded(cr, pal::grey, 4, 20, 2.5);
        for (int x = 0; x < 480; x += 40) {
            circle(cr, x + 20, 12, 3);
            setColor(cr, pal::dark);
            cairo_fill(cr);
        }
    });
    // Small enough to hang under the banner's band and still clear the car's roof.
    addPng(jobs, "pentou.png", 56, 42, [](Canvas& c) {
        cairo_t* cr = c.cr();
        cairo_scale(cr, 0.7, 0.7);
        roundRect(cr, 30, 0, 20, 20, 4);
        fillShaded(cr, pal::grey, 0, 20, 2);
        roundPoly(cr, {{10, 18}, {70, 18}, {60, 56}, {20, 56}}, 8);
        fillShaded(cr, pal::teal, 18, 56, 2.5);
        for (int i = 0; i < 4; ++i) {
            circle(cr, 24 + i * 11, 50, 3);
            setColor(cr, pal::ink);
            cairo_fill(cr);
        }
    });
    // Short enough to lie in a 20:9 window under its banner: standing on the floor at 0.01 h the
    // arm holds the sponge, the cloth and the lower water head at the car's middle; the hanging
    // arm, held under the banner's band, brings its head down to the car's roof.
    addPng(jobs, "xichebi.png", 60, 140, [](Canvas& c) { arm(c, false); });
    addPng(jobs, "xichebi1.png", 60, 80, [](Canvas& c) { arm(c, true); });
    addPng(jobs, "haimian.png", 70, 50, [](Canvas& c) {
        cairo_scale(c.cr(), 70.0 / 80, 50.0 / 60);
        tool(c, 3);
    });
    addPng(jobs, "mabu1.png", 80, 64, [](Canvas& c) {
        cairo_scale(c.cr(), 1.0, 64.0 / 70);
        tool(c, 4);
    });
    for (int k = 0; k < 2; ++k)
        addPng(jobs, k ? "shuiqiangtou1.png" : "shuiqiangtou.png", 50, 40, [k](Canvas& c) {
            cairo_t* cr = c.cr();
            if (k) {  // the upper head points down
                cairo_translate(cr, 0, 40);
                cairo_scale(cr, 1, -1);
            }
            roundPoly(cr, {{2, 2}, {20, 2}, {48, 26}, {48, 38}, {30, 38}, {2, 14}}, 6);
            fillShaded(cr, pal::blue, 2, 38, 2.5);
            circle(cr, 8, 8, 4);
            setColor(cr, pal::ink);
            cairo_fill(cr);
        });
    // The brush animation cycles these frames in this order; the phase follows it.
    const int order[12] = {10022, 10015, 10016, 10018, 10020, 10009, 10013, 10000, 10002, 10004, 10006, 10011};
    for (int f = 10000; f <= 10022; ++f) {
        int phase = f % 12;
        for (int k = 0; k < 12; ++k)
            if (order[k] == f) phase = k;
        // 112 points: from 0.58 of the height its top stays under the banner on 20:9.
        addPng(jobs, std::to_string(f) + ".png", 70, 112, [phase](Canvas& c) { brushFrame(c, phase); });
    }
}

}  // namespace assetgen

/*
 * Queues the drawings for the menus, buttons and panels: addUiJobs hands the job list a file name,
 * a size and a lambda that paints with cairo on a canvas of that size. Buttons with a resting and
 * a pressed picture go through pair, which wraps a Glyph, the symbol alone, in buttonFace.
 * Pictures whose words change with the language pass their text through say() and are queued with
 * addWordsPng, the rest with addPng. The lambdas capture what they need by value, so no drawing
 * relies on another. Inside a drawing the order counts, since later shapes cover earlier ones.
 */
#include <cmath>

#include "art.h"
#include "cars.h"

namespace assetgen {

namespace {

using Glyph = std::function<void(cairo_t*, double, double, double)>;

// Queues the same face twice, a at rest and b pressed, with one glyph for both so the symbol
// cannot differ between them. Set words when the glyph calls say(), as PLAY does; it switches both
// pictures to addWordsPng. Face and glyph are copied into each job, so callers may pass
// temporaries.
void pair(Jobs& jobs, const std::string& a, const std::string& b, int w, int h, Rgb face, Glyph g, bool words = false) {
    auto add = words ? addWordsPng : addPng;
    add(jobs, a, w, h, [face, g](Canvas& c) { buttonFace(c, face, false, g); });
    add(jobs, b, w, h, [face, g](Canvas& c) { buttonFace(c, face, true, g); });
}

// One outline serves both directions: d flips the x offsets around the centre x. With x = 25 and s
// = 10, the right arrow runs from a tail at 17 to a tip at 34, the left one from 33 to 16.
Glyph arrow(bool right) {
    return [right](cairo_t* cr, double x, double y, double s) {
        double d = right ? 1 : -1;
        roundPoly(cr, {{x - d * s * 0.8, y - s * 0.35}, {x, y - s * 0.35}, {x, y - s * 0.8}, {x + d * s * 0.9, y},
                       {x, y + s * 0.8}, {x, y + s * 0.35}, {x - d * s * 0.8, y + s * 0.35}}, 3);
        fillShaded(cr, pal::white, y - s, y + s, 2);
    };
}

// Draws t exactly as given, without say(), so it suits only text that reads the same in each
// language: its callers pass OK, f and X, which saysTheSameInEveryLanguage lists. A word that
// needs translating has to go through say() and be queued with words set.
Glyph text(const std::string& t, double scale = 0.9) {
    return [t, scale](cairo_t* cr, double x, double y, double s) { label(cr, t, x, y, s * scale, pal::white, pal::ink, 3); };
}

// Lays a pale panel over a coloured card and puts the title in the strip left above it. On the 116
// x 180 cards the panel covers 10 to 106 across and 20 to 170 down, so a title centred at y 12
// sits mostly on the colour. The title must be drawn last, or the panel would cover its lower
// part.
void card(Canvas& c, Rgb col, const std::string& title) {
    cairo_t* cr = c.cr();
    roundRect(cr, 3, 3, c.w() - 6, c.h() - 6, 16);
    fillShaded(cr, col, 3, c.h() - 3, 3);
    roundRect(cr, 10, 20, c.w() - 20, c.h() - 30, 10);
    setColor(cr, pal::white, 0.85);
    cairo_fill(cr);
    label(cr, say(title), c.w() / 2, 12, 13, pal::white, pal::ink, 2.5);
}

// The grown-ups' gate: a key face in white that the game tints per key (its pressed and its
// resting looks beside it), the well the answer shows in, and the wait sign: an hourglass inside
// a ring that the game sweeps away as the pause runs out.
void addGateJobs(Jobs& jobs) {
    // A glyph that does nothing, for keys that carry no symbol. It is a real lambda because
    // calling an empty std::function throws.
    const Glyph none = [](cairo_t*, double, double, double) {};
    addPng(jobs, "gate_key1.png", 52, 44, [none](Canvas& c) { buttonFace(c, pal::white, false, none); });
    addPng(jobs, "gate_key2.png", 52, 44, [none](Canvas& c) { buttonFace(c, Rgb{0.84, 0.84, 0.86}, true, none); });
    addPng(jobs, "gate_key3.png", 52, 44, [none](Canvas& c) { buttonFace(c, Rgb{0.70, 0.71, 0.74}, true, none); });
    addPng(jobs, "gate_well.png", 40, 40, [](Canvas& c) {
        // Nine-slice: flat middle, round corners.
        cairo_t* cr = c.cr();
        // The corners take 12 of the 36 points at each end, which leaves 14 to 26 as the part that
        // can stretch. The 3-point border is centred on this outline and so reaches to 0.5 from
        // the picture's edge, still inside it.
        roundRect(cr, 2, 2, 36, 36, 12);
        setColor(cr, pal::white);
        // Keeps the path after filling, because the border below strokes the same outline; a plain
        // cairo_fill would clear it.
        cairo_fill_preserve(cr);
        setColor(cr, pal::sky);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    addPng(jobs, "gate_ring.png", 76, 76, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // The dark band is 9 wide and the orange one 6 on the same radius of 32, so 1.5 points of
        // dark edge show on each side. The dark ring reaches 36.5 of the 38 available.
        // cairo_stroke clears the path, hence the second arc.
        cairo_set_line_width(cr, 9);
        setColor(cr, pal::ink);
        cairo_arc(cr, 38, 38, 32, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 6);
        setColor(cr, pal::orange);
        cairo_arc(cr, 38, 38, 32, 0, 2 * M_PI);
        cairo_stroke(cr);
    });
    addPng(jobs, "gate_wait.png", 48, 56, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // Glass: two bulbs meeting at a waist, sand in both halves.
        roundPoly(cr, {{10, 8}, {38, 8}, {26, 28}, {38, 48}, {10, 48}, {22, 28}}, 4);
        fillShaded(cr, pal::glass, 8, 48, 2.5);
        // Sand left in the upper bulb, narrowing towards the waist; the next triangle is the heap
        // below, wide at its base.
        roundPoly(cr, {{15, 14}, {33, 14}, {24, 25}}, 2);
        setColor(cr, pal::yellow);
        cairo_fill(cr);
        roundPoly(cr, {{24, 35}, {35, 46}, {13, 46}}, 2);
        setColor(cr, pal::yellow);
        cairo_fill(cr);
        // The end caps come last so that they cover the glass's ends: they span 3 to 10 and 47 to
        // 54, while the glass runs from 8 to 48.
        for (double y : {3.0, 47.0}) {
            roundRect(cr, 6, y, 36, 7, 3);
            fillShaded(cr, pal::brown, y, y + 7, 2);
        }
    });
}

}  // namespace

// Queues the whole interface set, the gate's pictures included. The drawings use fixed coordinates
// inside the size given with the file name, from the top left with y downwards, so changing a size
// means changing the numbers in its lambda too.
void addUiJobs(Jobs& jobs) {
    // The "well done" burst: a shiny star, and the hand that shows an idle child the next drag.
    addPng(jobs, "reward_star.png", 40, 40, [](Canvas& c) {
        cairo_t* cr = c.cr();
        star(cr, 20, 20, 18, 8, 5);
        fillShaded(cr, pal::yellow, 2, 38, 2.5);
        gloss(cr, 12, 8, 14, 8, 0.5);
    });
    addPng(jobs, "hint_hand.png", 48, 60, [](Canvas& c) {
        cairo_t* cr = c.cr();
        // A pointing finger whose tip is at the top middle: that point is what the hint places.
        roundRect(cr, 17, 2, 14, 34, 7);
        fillShaded(cr, pal::cream, 2, 36, 2.5);
        roundRect(cr, 6, 24, 36, 32, 12);
        fillShaded(cr, pal::cream, 24, 56, 2.5);
        // Paints the finger again, flat and a little shorter, over the palm's top edge at y 24, so
        // that finger and palm read as one hand. It has to follow the palm.
        roundRect(cr, 17, 2, 14, 30, 7);
        setColor(cr, pal::cream);
        cairo_fill(cr);
    });
    addPng(jobs, "bg.png", 480, 320, [](Canvas& c) {
        cairo_t* cr = c.cr();
        paintSky(cr, 0, 320, Rgb{0.50, 0.80, 1.0}, Rgb{0.85, 0.95, 1.0});
        circle(cr, 420, 50, 30);
        fillShaded(cr, pal::yellow, 20, 80, 0, false);
        cloud(cr, 90, 60, 30);
        cloud(cr, 300, 90, 22, 0.9);
        // The hills run past the picture on the left, right and bottom (-40 to 540, down to 330),
        // so only their rolling top edge shows and no side of the shape comes into view.
        roundPoly(cr, {{-40, 240}, {120, 170}, {260, 230}, {380, 180}, {540, 240}, {540, 330}, {-40, 330}}, 60);
        fillShaded(cr, pal::green, 170, 330, 0, false);
    });
    addWordsPng(jobs, "loadingtitle.png", 360, 110, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 10, 10, 340, 90, 40);
        fillShaded(cr, pal::orange, 10, 100, 4);
        gloss(cr, 30, 16, 300, 26, 0.5);
        label(cr, say("Car Care"), 180, 56, language() == Lang::Ja ? 50 : 56, pal::white, pal::ink, 6);
        star(cr, 36, 30, 14, 6, 5);
        fillShaded(cr, pal::yellow, 16, 44, 2);
    });
    // The web edition's app icon (the installed page's), square, in the title's colours.
    addWordsPng(jobs, "icon.png", 128, 128, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 0, 0, 128, 128, 28);
        fillShaded(cr, pal::orange, 0, 128, 0, false);
        gloss(cr, 10, 6, 108, 30, 0.5);
        // The two lines are looked up as separate words, so the word table needs "Car" and "Care"
        // as well as the title's "Car Care".
        label(cr, say("Car"), 64, 44, 40, pal::white, pal::ink, 5);
        label(cr, say("Care"), 64, 88, 40, pal::white, pal::ink, 5);
        star(cr, 104, 112, 11, 5, 5);
        fillShaded(cr, pal::yellow, 100, 124, 2);
    });
    addPng(jobs, "sound1.png", 48, 48, [](Canvas& c) { buttonFace(c, pal::purple, false, [](cairo_t* cr, double x, double y, double s) {
        circle(cr, x - s * 0.35, y + s * 0.45, s * 0.28);
        fillShaded(cr, pal::white, y, y + s, 1.5);
        // The stem overlaps the round head below it, and the slanted flag then starts inside the
        // stem's top, which joins the three shapes into one note.
        cairo_rectangle(cr, x - s * 0.14, y - s * 0.7, s * 0.16, s * 1.1);
        fillShaded(cr, pal::white, y - s, y + s, 1.5);
        roundPoly(cr, {{x - s * 0.1, y - s * 0.7}, {x + s * 0.6, y - s * 0.45}, {x + s * 0.6, y - s * 0.15}, {x - s * 0.1, y - s * 0.4}}, 2);
        fillShaded(cr, pal::white, y - s, y, 1.5);
    }); });
    // The "off" look crosses the note out on top of the pressed face.
    addPng(jobs, "sound2.png", 48, 48, [](Canvas& c) {
        buttonFace(c, pal::grey, true, [](cairo_t* cr, double x, double y, double s) {
            label(cr, "~", x, y, s * 1.6, pal::white, pal::ink, 2);
            setColor(cr, pal::red);
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, x - s * 0.8, y - s * 0.8);
            cairo_line_to(cr, x + s * 0.8, y + s * 0.8);
            cairo_stroke(cr);
        });
    });
    pair(jobs, "play1.png", "play2.png", 130, 64, pal::green, [](cairo_t* cr, double x, double y, double s) {
        // The triangle lies left of the centre, reaching 1.4 s out, which the wide 130 x 64 button
        // has room for; the word takes the other side.
        roundPoly(cr, {{x - s * 1.4, y - s * 0.6}, {x - s * 0.5, y}, {x - s * 1.4, y + s * 0.6}}, 3);
        fillShaded(cr, pal::white, y - s, y + s, 2);
        // Kana run wider than the English: smaller, and clear of the arrow.
        const bool ja = language() == Lang::Ja;
        // With s = 20 the triangle's tip is 10 left of the centre. The English is centred 10 to
        // the right at size 22, the kana 16 to the right at size 17.
        label(cr, say("PLAY"), x + s * (ja ? 0.8 : 0.5), y, s * (ja ? 0.85 : 1.1), pal::white, pal::ink, 3);
    }, true);
    const Rgb cardCols[4] = {pal::red, pal::blue, pal::orange, pal::green};
    const char* titles[4] = {"CITY", "SPORT", "BIG", "HELPERS"};
    // Files count from 1 and the arrays from 0: set1.png is the red CITY card. The arrays are
    // copied into each job, and the titles point to string literals, which last for the whole run.
    for (int i = 0; i < 4; ++i)
        addWordsPng(jobs, "set" + std::to_string(i + 1) + ".png", 116, 180,
               [i, cardCols, titles](Canvas& c) { card(c, cardCols[i], titles[i]); });
    for (int p = 0; p < 2; ++p)
        addPng(jobs, p ? "ui_start1.png" : "ui_start.png", 80, 80, [p](Canvas& c) {
            // Nine-slice face: flat centre, round corners, so it stretches cleanly.
            cairo_t* cr = c.cr();
            // With a radius of 22 inside 3 to 77, the part that stretches is 25 to 55 both ways. A
            // larger radius would eat into it.
            roundRect(cr, 3, 3, 74, 74, 22);
            fillShaded(cr, p ? darker(pal::pink, 0.2) : pal::pink, 3, 77, 3);
        });
    const char* letters = "MOREGAMES";  // through say(): the Japanese has as many
    const Rgb lc[5] = {pal::red, pal::orange, pal::yellow, pal::green, pal::blue};
    // Nine letters, a fifth overlapping, on a radius of 0.4 of the face's width span
    // 18 x (letter width / face width) radians: 13-point letters on the 80-point face take the
    // top 168 degrees of the circle. The button rests at 0.8, so they are drawn tall and heavy:
    // a 21-point letter filling its picture's width (only the wide ones narrowed to fit).
    for (int i = 0; i < 9; ++i)
        addWordsPng(jobs, "plunko/" + std::to_string(i + 1) + ".png", 13, 30, [i, letters, lc](Canvas& c) {
            cairo_t* cr = c.cr();
            // Splits by character and not by byte, since each kana takes several bytes in UTF-8.
            // Picture i takes character i, so a translation longer than nine characters would lose
            // its end.
            const std::vector<std::string> all = characters(say(letters));
            // A translation shorter than nine leaves the last pictures with an empty string
            // instead of reading past the end. Its measured width is 0, the division below gives
            // infinity, and std::min turns that into a scale of 1.
            const std::string letter = i < int(all.size()) ? all[i] : std::string();
            // Kana are square: smaller, so they are not squeezed to half their width.
            const double kSize = language() == Lang::Ja ? 15 : 21, kEdge = 2.4;
            cairo_select_font_face(cr, language() == Lang::Ja ? "VL Gothic" : "Comic Neue", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_BOLD);
            // Font and size must both be set before measuring, as cairo_text_extents uses whatever
            // is current. The size is the same kSize that label receives, so the measured width
            // fits what is drawn.
            cairo_set_font_size(cr, kSize);
            cairo_text_extents_t e;
            cairo_text_extents(cr, letter.c_str(), &e);
            // Moves the origin to the middle of the 13 x 30 picture before scaling, so a narrowed
            // letter shrinks evenly around its centre and does not slide sideways.
            cairo_translate(cr, 6.5, 15);
            // Only the width is scaled, and never up. The outline's 2.4 is set aside first,
            // leaving 10.6: a letter 14 wide is scaled by about 0.76, while one 8 wide would give
            // 1.3 and is held at 1.
            cairo_scale(cr, std::min(1.0, (13 - kEdge) / e.width), 1);
            label(cr, letter, 0, 0, kSize, lc[i % 5], pal::ink, kEdge);
        });
    addPng(jobs, "selectcar.png", 470, 240, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 4, 4, 462, 232, 26);
        fillShaded(cr, pal::yellow, 4, 236, 4);
        roundRect(cr, 22, 18, 426, 200, 18);
        setColor(cr, pal::cream);
        cairo_fill(cr);
    });
    pair(jobs, "back_1.png", "back_2.png", 50, 46, pal::orange, arrow(false));
    pair(jobs, "next1.png", "next2.png", 50, 46, pal::green, arrow(true));
    // A fingertip wide: the car selection stands them flush with the screen's sides.
    pair(jobs, "left.png", "left1.png", 44, 52, pal::blue, arrow(false));
    pair(jobs, "right.png", "right1.png", 44, 52, pal::blue, arrow(true));
    for (int p = 0; p < 2; ++p)
        addPng(jobs, p ? "selectcarbar2.png" : "selectcarbar1.png", 130, 170, [p](Canvas& c) {
            cairo_t* cr = c.cr();
            roundRect(cr, 3, 3, 124, 164, 18);
            fillShaded(cr, p ? pal::yellow : pal::white, 3, 167, 3);
            // A shadow ellipse made from a unit circle, 100 wide and 20 high around (65, 120).
            // cairo keeps the path through cairo_restore, so the fill below still finds it, with
            // the scaling already undone.
            cairo_save(cr);
            cairo_translate(cr, 65, 120);
            cairo_scale(cr, 50, 10);
            circle(cr, 0, 0, 1);
            cairo_restore(cr);
            setColor(cr, pal::ink, 0.15);
            cairo_fill(cr);
        });
    for (int p = 0; p < 2; ++p)
        addPng(jobs, p ? "dian2.png" : "dian1.png", 14, 14, [p](Canvas& c) {
            circle(c.cr(), 7, 7, 5.5);
            fillShaded(c.cr(), p ? pal::orange : pal::white, 1, 13, 1.5);
        });
    addPng(jobs, "bar.png", 300, 200, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 4, 4, 292, 192, 30);
        fillShaded(cr, pal::sky, 4, 196, 4);
        roundRect(cr, 18, 18, 264, 164, 20);
        setColor(cr, pal::white, 0.9);
        cairo_fill(cr);
    });
    addWordsPng(jobs, "zi1.png", 250, 60, [](Canvas& c) {
        // japaneseFor matches the whole English string exactly, so rewording a line here means
        // changing its entry in the word table as well.
        label(c.cr(), say("Engine ready!"), 125, 18, 24, pal::orange, pal::ink, 3.5);
        label(c.cr(), say("Off to the car wash"), 125, 44, 18, pal::blue, pal::ink, 3);
    });
    addWordsPng(jobs, "zi2.png", 250, 60, [](Canvas& c) {
        label(c.cr(), say("Tank is full!"), 125, 18, 24, pal::orange, pal::ink, 3.5);
        label(c.cr(), say("Time for a wash"), 125, 44, 18, pal::blue, pal::ink, 3);
    });
    pair(jobs, "ok1.png", "ok2.png", 90, 48, pal::green, text("OK", 1.0));
    addGateJobs(jobs);
    pair(jobs, "home1.png", "home2.png", 56, 56, pal::orange, [](cairo_t* cr, double x, double y, double s) {
        // Roof and walls are one outline: the roof spans s to each side and the walls 0.7 s, which
        // leaves the eaves overhanging.
        roundPoly(cr, {{x - s, y}, {x, y - s}, {x + s, y}, {x + s * 0.7, y}, {x + s * 0.7, y + s * 0.8},
                       {x - s * 0.7, y + s * 0.8}, {x - s * 0.7, y}}, 3);
        fillShaded(cr, pal::white, y - s, y + s, 2);
    });
    pair(jobs, "xj1.png", "xj2.png", 56, 56, pal::blue, [](cairo_t* cr, double x, double y, double s) {
        roundRect(cr, x - s, y - s * 0.55, 2 * s, s * 1.4, 6);
        fillShaded(cr, pal::white, y - s, y + s, 2);
        circle(cr, x, y + s * 0.15, s * 0.45);
        fillShaded(cr, pal::dark, y - s * 0.3, y + s * 0.6, 2);
    });
    pair(jobs, "yj1.png", "yj2.png", 56, 56, pal::teal, [](cairo_t* cr, double x, double y, double s) {
        roundRect(cr, x - s, y - s * 0.6, 2 * s, s * 1.3, 4);
        fillShaded(cr, pal::white, y - s, y + s, 2);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 2);
        // The envelope's flap, drawn over the filled body. With s = 20 the body's top is 12 above
        // the centre; the V starts 11 above it at both sides and dips to 2 below.
        cairo_move_to(cr, x - s, y - s * 0.55);
        cairo_line_to(cr, x, y + s * 0.1);
        cairo_line_to(cr, x + s, y - s * 0.55);
        cairo_stroke(cr);
    });
    pair(jobs, "facebook1.png", "facebook2.png", 56, 56, Rgb{0.26, 0.40, 0.70}, text("f", 1.6));
    pair(jobs, "ui_close1.png", "ui_close2.png", 48, 48, pal::red, text("X", 1.1));
    // The item picker's sign that more items lie below: a fat arrow pointing down.
    addPng(jobs, "ui_more.png", 40, 34, [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundPoly(cr, {{12, 3}, {28, 3}, {28, 15}, {37, 15}, {20, 31}, {3, 15}, {12, 15}}, 3);
        fillShaded(cr, pal::yellow, 3, 31, 3);
    });
    addPng(jobs, "ui_draw_button_bg.png", 84, 84, [](Canvas& c) {
        cairo_t* cr = c.cr();
        const Rgb cs[6] = {pal::red, pal::orange, pal::yellow, pal::green, pal::blue, pal::purple};
        // Six arcs of 60 degrees close the circle, clockwise from the right-hand side. Each needs
        // its own stroke, because a stroke uses one colour for the whole path. Radius 37 with a
        // width of 8 reaches 41 of the 42 available.
        for (int i = 0; i < 6; ++i) {
            cairo_set_line_width(cr, 8);
            setColor(cr, cs[i]);
            cairo_arc(cr, 42, 42, 37, i * M_PI / 3, (i + 1) * M_PI / 3);
            cairo_stroke(cr);
        }
    });
    pair(jobs, "ui_draw_button1.png", "ui_draw_button2.png", 60, 60, pal::white, [](cairo_t* cr, double x, double y, double s) {
        cairo_save(cr);
        // Moves the origin to the button's centre and turns it by 45 degrees, so the pencil can be
        // drawn as if upright, its point at (0, s). On the button the point ends up at the lower
        // right: with s = 20, about 14 right of and 14 below the centre.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -M_PI / 4);
        roundRect(cr, -s * 0.25, -s, s * 0.5, s * 1.5, 3);
        fillShaded(cr, pal::orange, -s, s, 2);
        roundPoly(cr, {{-s * 0.25, s * 0.5}, {s * 0.25, s * 0.5}, {0, s}}, 1);
        fillShaded(cr, pal::cream, s * 0.5, s, 2);
        // Undoes the move and the turn, so that buttonFace gets its context back as it was.
        cairo_restore(cr);
    });
}

}  // namespace assetgen

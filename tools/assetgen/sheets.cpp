/*
 * Draws the doodle screen's small pictures and packs them into three sprite sheets, each a texture
 * with a plist of frame positions; the brush tips, a strip and two panels are saved as separate
 * pictures. The frame builders return lists of name, size and draw function, and writeSheet()
 * places the frames, draws each on its own canvas, pastes it into the sheet and records its
 * rectangle. Sheet jobs run once per density, but the plist is written at density 1 alone. Frame
 * names must stay in step with requiredFrames().
 */
#include <cmath>
#include <fstream>
#include <memory>

#include "art.h"
#include "names.h"

namespace assetgen {

namespace {

using Draw = std::function<void(Canvas&)>;
// One picture of a sheet: the key it gets in the plist, its size in points, and the function that
// paints it on a canvas of just that size. The function runs after the builder has returned, so it
// must capture by value.
struct Frame {
    std::string name;
    int w, h;
    Draw draw;
};

// A rounded panel that follows the canvas size, with corners a quarter of the shorter side: 48 by
// 60 gives a radius of 12. The selected form is darker and gets a yellow ring.
void nine(Canvas& c, Rgb col, bool sel) {
    cairo_t* cr = c.cr();
    roundRect(cr, 2, 2, c.w() - 4, c.h() - 4, std::min(c.w(), c.h()) * 0.25);
    fillShaded(cr, sel ? darker(col, 0.15) : col, 2, c.h() - 2, 2.5);
    if (sel) {
        // Stroked after the fill so that it lies on top. Centred 4 points in and 3 wide, the ring
        // covers 2.5 to 5.5 points from the canvas edge.
        roundRect(cr, 4, 4, c.w() - 8, c.h() - 8, std::min(c.w(), c.h()) * 0.22);
        setColor(cr, pal::yellow);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

// Pen pictures: "tint" parts are white so the engine colour becomes the pen colour.
void pen(cairo_t* cr, int kind, int part) {
    cairo_save(cr);
    // The pen is described upright around its centre, with the tip at (0, 28). Moving the origin
    // to the middle of the 60 point frame before turning makes it pivot there, and the 45 degree
    // turn brings the tip to about (10, 50), the lower left.
    cairo_translate(cr, 30, 30);
    cairo_rotate(cr, M_PI / 4);
    // The barrel runs from y -24 to 16 and the tip takes over at 16, so the two must be given the
    // same width to meet without a step.
    auto body = [&](double w) { roundRect(cr, -w / 2, -24, w, 40, 4); };
    auto tip = [&](double w) { roundPoly(cr, {{-w / 2, 16}, {w / 2, 16}, {0, 28}}, 2); };
    Rgb outline = pal::ink;
    // part chooses the layer and kind the shape of the pen. Layers of one pen are separate frames
    // of equal size, so they line up when stacked. An unknown part draws nothing.
    switch (part) {
    case 0:  // tinted colour part
        // This fill is 14 wide while the outline layer uses 12. The 2.5 point line reaches 6 +
        // 1.25 = 7.25 from the middle, so it still covers the fill's edge at 7.
        if (kind == 2) { body(14); tip(14); }
        else if (kind == 3) { roundRect(cr, -8, -20, 16, 44, 6); }
        else { tip(kind == 1 ? 18 : 12); body(kind == 1 ? 18 : 12); }
        setColor(cr, pal::white);
        cairo_fill(cr);
        break;
    case 1:  // outline over it
        if (kind == 3) roundRect(cr, -8, -20, 16, 44, 6);
        else { body(kind == 1 ? 18 : 12); tip(kind == 1 ? 18 : 12); }
        setColor(cr, outline);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // Adds a grey band over the top 10 points of the barrel, after the outline so that it
        // hides the line beneath. The stroke reuses the 2.5 line width set above. Kind 3 has no
        // barrel and goes without.
        if (kind != 3) {
            roundRect(cr, -(kind == 1 ? 9 : 6), -24, kind == 1 ? 18 : 12, 10, 3);
            setColor(cr, pal::grey);
            cairo_fill_preserve(cr);
            setColor(cr, outline);
            cairo_stroke(cr);
        }
        break;
    case 2:  // highlighter glow / second colour
        // Kind 2 gets a narrow barrel and tip that can take a colour of its own; other kinds get a
        // plain stripe, see-through at 0.7 for kind 1.
        if (kind == 2) { body(6); tip(6); } else { roundRect(cr, -4, -20, 8, 34, 4); }
        setColor(cr, pal::white, kind == 1 ? 0.7 : 1.0);
        cairo_fill(cr);
        break;
    case 3: {  // rainbow pen
        const Rgb cs[4] = {pal::red, pal::yellow, pal::green, pal::blue};
        for (int i = 0; i < 4; ++i) {
            // Four stripes of 3 start at -6 and end at 6, filling the 12 wide barrel exactly. A
            // fifth colour would need narrower stripes.
            cairo_rectangle(cr, -6 + i * 3, -24, 3, 40);
            setColor(cr, cs[i]);
            cairo_fill(cr);
        }
        tip(12);
        setColor(cr, pal::purple);
        cairo_fill(cr);
        // Filling used up the tip's path, so barrel and tip are both laid out again for the
        // outline.
        body(12);
        tip(12);
        setColor(cr, outline);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        break;
    }
    }
    cairo_restore(cr);
}

void stampPicture(Canvas& c, int n) {
    cairo_t* cr = c.cr();
    const Rgb cs[8] = {pal::red, pal::orange, pal::yellow, pal::green, pal::teal, pal::blue, pal::purple, pal::pink};
    // Colour and shape both repeat every 8 stamps but are offset by one: stamp 1 is shape 0 in
    // orange, stamp 8 is the default shape in red. Stamps 1, 9 and 17 thus share both and differ
    // in the decoration added below.
    Rgb col = cs[n % 8];
    double x = 40, y = 40;
    switch ((n - 1) % 8) {
    case 0: star(cr, x, y, 36, 16, 5); break;
    case 1: heart(cr, x, y + 4, 32); break;
    // Six circles of radius 14, 60 degrees apart and 18 from the middle, reach 18 + 14 = 32.
    // Neighbouring centres are also 18 apart, so the petals overlap.
    case 2: for (int i = 0; i < 6; ++i) circle(cr, x + 18 * std::cos(i * M_PI / 3), y + 18 * std::sin(i * M_PI / 3), 14); break;
    case 3: circle(cr, x, y, 34); break;
    case 4: roundPoly(cr, {{40, 4}, {76, 40}, {40, 76}, {4, 40}}, 8); break;
    case 5: star(cr, x, y, 36, 26, 10); break;
    case 6: roundPoly(cr, {{44, 2}, {16, 44}, {36, 44}, {28, 78}, {64, 30}, {42, 30}}, 3); break;
    default: roundRect(cr, 8, 16, 64, 48, 14); break;
    }
    fillShaded(cr, col, 4, 76, 3);
    // Stamps 4, 12, 20 and 17 to 24 get a face. The rest of 9 to 16 get a white dot, and the rest
    // of 1 to 8 stay plain. Testing for the face first keeps stamp 12 from getting the dot.
    if ((n - 1) % 8 == 3 || n > 16) {  // smiley
        circle(cr, 28, 34, 4);
        circle(cr, 52, 34, 4);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        cairo_set_line_width(cr, 3);
        // With y pointing down, angles between 0 and pi trace the lower half of the circle, so the
        // mouth smiles; 0.3 is trimmed from each end. The fill before it emptied the path, so no
        // line joins the eyes to the mouth.
        cairo_arc(cr, 40, 42, 16, 0.3, M_PI - 0.3);
        cairo_stroke(cr);
    } else if (n > 8) {
        circle(cr, x, y, 10);
        fillShaded(cr, pal::white, 30, 50, 2);
    }
}

std::vector<Frame> commonFrames() {
    std::vector<Frame> f;
    f.push_back({"draw_zfh1.png", 48, 48, [](Canvas& c) { nine(c, pal::orange, false); }});
    f.push_back({"draw_zfh2.png", 48, 48, [](Canvas& c) { nine(c, darker(pal::orange, 0.2), false); }});
    f.push_back({"draw_gbbtn.png", 40, 40, [](Canvas& c) {
                     nine(c, pal::red, false);
                     label(c.cr(), "X", 20, 19, 22, pal::white, pal::ink, 3);
                 }});
    // The width slider's knob: a finger's width.
    f.push_back({"draw_tan.png", 44, 44, [](Canvas& c) {
                     circle(c.cr(), 22, 22, 19);
                     fillShaded(c.cr(), pal::yellow, 3, 41, 2.5);
                 }});
    const int starSize[3] = {26, 34, 22};
    for (int i = 0; i < 3; ++i)
        f.push_back({"ui_xx" + std::to_string(i + 1) + ".png", starSize[i], starSize[i], [i, starSize](Canvas& c) {
                         // i and the size array are captured by copy, since both are gone when the
                         // star is drawn. The middle star has s = 17, an outer radius of 15 and an
                         // inner one of 6.75.
                         double s = starSize[i] / 2.0;
                         star(c.cr(), s, s + 1, s - 2, (s - 2) * 0.45, 5);
                         fillShaded(c.cr(), i == 1 ? pal::yellow : pal::orange, 0, 2 * s, 2);
                     }});
    return f;
}

std::vector<Frame> drawFrames() {
    std::vector<Frame> f;
    f.push_back({"draw_jtz.png", 32, 32, [](Canvas& c) {
                     cairo_t* cr = c.cr();
                     roundPoly(cr, {{4, 16}, {16, 4}, {16, 11}, {28, 11}, {28, 21}, {16, 21}, {16, 28}}, 2);
                     fillShaded(cr, pal::white, 4, 28, 2.2);
                 }});
    f.push_back({"draw_zjt1.png", 48, 60, [](Canvas& c) { nine(c, pal::white, false); }});
    f.push_back({"draw_zjtd.png", 48, 60, [](Canvas& c) { nine(c, lighter(pal::yellow, 0.2), true); }});
    struct P { const char* name; int kind, part; };
    // Each row gives a frame name and the kind and part passed to pen(). The coloured layers are
    // white for tinting, except in the last row, whose part 3 paints its own colours and does not
    // look at kind.
    const P pens[] = {{"draw_qbicd.png", 0, 0}, {"draw_qbic.png", 0, 1}, {"draw_ygbicd.png", 1, 0},
                      {"draw_ygbic.png", 1, 1}, {"draw_ygbicg.png", 1, 2}, {"draw_ssicd1.png", 2, 0},
                      {"draw_ssicd2.png", 2, 2}, {"draw_ssic.png", 2, 1}, {"draw_fbicd.png", 3, 0},
                      {"draw_fbic.png", 3, 1}, {"draw_sbic.png", 4, 3}};
    for (auto p : pens) f.push_back({p.name, 60, 60, [p](Canvas& c) { pen(c.cr(), p.kind, p.part); }});
    f.push_back({"draw_xp.png", 60, 60, [](Canvas& c) {
                     cairo_t* cr = c.cr();
                     // No save and restore is needed here: writeSheet() gives each frame a fresh
                     // canvas, so the changed transform ends with it.
                     cairo_translate(cr, 30, 30);
                     cairo_rotate(cr, -M_PI / 6);
                     roundRect(cr, -22, -12, 44, 24, 6);
                     fillShaded(cr, pal::pink, -12, 12, 2.5);
                     // The blue piece ends at 4 + 18 = 22, the same right edge as the pink block,
                     // so it reads as a sleeve over that end.
                     roundRect(cr, 4, -12, 18, 24, 6);
                     fillShaded(cr, pal::blue, -12, 12, 2.5);
                 }});
    const std::pair<const char*, bool> segs[] = {{"draw_uiz.png", false}, {"draw_uizd.png", true}, {"draw_uizj.png", false},
                                                 {"draw_uizjd.png", true}, {"draw_uiy.png", false}, {"draw_uiyd.png", true}};
    // A structured binding cannot be captured directly in C++17, so sel is copied into a new
    // variable of the lambda.
    for (auto [n, sel] : segs)
        f.push_back({n, 52, 50, [sel = sel](Canvas& c) { nine(c, sel ? lighter(pal::yellow, 0.3) : pal::sky, sel); }});
    f.push_back({"draw_xzd1.png", 40, 50, [](Canvas& c) { nine(c, pal::white, false); }});
    f.push_back({"draw_xzd.png", 40, 50, [](Canvas& c) { nine(c, lighter(pal::yellow, 0.3), true); }});
    f.push_back({"draw_qbbc.png", 30, 30, [](Canvas& c) {
                     circle(c.cr(), 15, 15, 12);
                     fillShaded(c.cr(), pal::white, 3, 27, 2);
                 }});
    f.push_back({"draw_scb.png", 50, 30, [](Canvas& c) {
                     roundRect(c.cr(), 3, 7, 44, 16, 8);
                     setColor(c.cr(), pal::white, 0.9);
                     cairo_fill(c.cr());
                 }});
    f.push_back({"draw_sscb1.png", 32, 32, [](Canvas& c) {
                     circle(c.cr(), 16, 16, 7);
                     setColor(c.cr(), pal::white);
                     cairo_fill(c.cr());
                 }});
    f.push_back({"draw_sscb2.png", 32, 32, [](Canvas& c) {
                     cairo_t* cr = c.cr();
                     setColor(cr, pal::white);
                     cairo_set_line_width(cr, 5);
                     circle(cr, 16, 16, 11);
                     cairo_stroke(cr);
                 }});
    f.push_back({"draw_fbbc.png", 30, 30, [](Canvas& c) {
                     // The fixed seed repeats the same speckles on each run. Centres from 5 to 25
                     // with a radius of up to 3 stay inside the 30 point frame.
                     Rng r{3};
                     for (int i = 0; i < 40; ++i) {
                         circle(c.cr(), r.range(5, 25), r.range(5, 25), r.range(1, 3));
                         setColor(c.cr(), pal::white, 0.9);
                         cairo_fill(c.cr());
                     }
                 }});
    f.push_back({"draw_cbd.png", 60, 50, [](Canvas& c) {
                     nine(c, pal::white, false);
                     const Rgb cs[5] = {pal::red, pal::yellow, pal::green, pal::blue, pal::purple};
                     for (int i = 0; i < 5; ++i) {
                         // Dots sit at x 12, 21, 30, 39 and 48. At radius 6 and 9 apart they
                         // overlap by 3, each lying over the one before.
                         circle(c.cr(), 12 + i * 9, 25, 6);
                         setColor(c.cr(), cs[i]);
                         cairo_fill(c.cr());
                     }
                 }});
    f.push_back({"draw_xkd.png", 62, 44, [](Canvas& c) { nine(c, pal::white, false); }});
    f.push_back({"draw_xjd.png", 62, 44, [](Canvas& c) { nine(c, lighter(pal::yellow, 0.3), true); }});
    return f;
}

std::vector<Frame> stampFrames() {
    std::vector<Frame> f;
    for (int n = 1; n <= 24; ++n) f.push_back({"stamp_" + std::to_string(n) + ".png", 80, 80, [n](Canvas& c) { stampPicture(c, n); }});
    return f;
}

// Shelf-packs the frames into one texture with 2 px gaps and writes texture + plist.
void writeSheet(const std::string& plist, const std::string& texture, const std::vector<Frame>& frames) {
    // The width is fixed and the height grows, so a frame may be at most 512 - 2 * 2 = 508 wide; a
    // wider one would be cut off at the right.
    const int W = 512, pad = 2;
    struct Placed { int x, y; };
    std::vector<Placed> at;
    int x = pad, y = pad, rowH = 0;
    for (auto& f : frames) {
        // Starts a new row below the tallest frame of the current one. For 80 point stamps the
        // sixth ends at 492 and still fits, while the seventh would need 576 and goes to the next
        // row.
        if (x + f.w + pad > W) { x = pad; y += rowH + pad; rowH = 0; }
        at.push_back({x, y});
        x += f.w + pad;
        rowH = std::max(rowH, f.h);
    }
    // The height is the smallest power of two that holds the rows. The 24 stamps fill four rows,
    // the last at y 248, so 248 + 80 + 2 = 330 becomes 512.
    int H = 1;
    while (H < y + rowH + pad) H *= 2;
    Canvas sheet(W, H);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        auto& f = frames[i];
        // Drawing on a separate canvas cuts off what spills over the frame's edge and keeps it out
        // of the neighbours, and frame code can use coordinates from 0.
        Canvas c(f.w, f.h);
        f.draw(c);
        cairo_set_source_surface(sheet.cr(), c.surface(), at[i].x, at[i].y);
        cairo_paint(sheet.cr());
        auto sz = std::to_string(f.w) + "," + std::to_string(f.h);
        // Frames are neither trimmed nor rotated, so the offset is zero and the source size equals
        // the frame size.
        xml += "<key>" + f.name + "</key><dict><key>frame</key><string>{{" + std::to_string(at[i].x) + "," +
               std::to_string(at[i].y) + "},{" + sz + "}}</string><key>offset</key><string>{0,0}</string>"
               "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{" + sz +
               "}}</string><key>sourceSize</key><string>{" + sz + "}</string></dict>\n";
    }
    // If the path has no slash, rfind gives npos and adding 1 wraps to 0, so the whole string is
    // taken as the file name.
    auto slash = texture.rfind('/');
    xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
           texture.substr(slash + 1) + "</string><key>size</key><string>{" + std::to_string(W) + "," +
           std::to_string(H) + "}</string></dict></dict></plist>\n";
    sheet.save(texture);
    // Frames are in points, so one list serves the sheet of every density.
    if (density() != 1) return;
    // Densities may run on several threads at once; since only the density 1 run gets this far,
    // the plist has a single writer.
    std::string path = packRoot() + "/" + plist;
    ensureParent(path);
    std::ofstream(path) << xml;
}

}  // namespace

void addSheetJobs(Jobs& jobs) {
    // The final true marks a picture job, which runAll() repeats for each density. The frame list
    // is built anew inside the job, so parallel runs share none of it.
    jobs.push_back({"common sheet", [] { writeSheet("DrawResources/ui/common.plist", "DrawResources/ui/common.png", commonFrames()); }, true});
    jobs.push_back({"draw sheet", [] { writeSheet("DrawResources/ui/draw.plist", "DrawResources/ui/draw.png", drawFrames()); }, true});
    jobs.push_back({"stamp sheet", [] { writeSheet("DrawResources/stamp/stamp.plist", "DrawResources/stamp/stamp.png", stampFrames()); }, true});
    const int brushSize[4] = {16, 20, 24, 20};
    // Read by the same index as brushSize: brush 3 is 24 points wide with hardness 0, a fade from
    // the very centre.
    const double hard[4] = {0.6, 0.3, 0.0, 0.75};
    for (int i = 0; i < 4; ++i)
        addPng(jobs, "DrawResources/brush/pen_brush_" + std::to_string(i + 1) + ".png", brushSize[i], brushSize[i], [i, hard](Canvas& c) {
            softDot(c, hard[i]);
            if (i == 1) {  // chalk: speckled
                Rng r{11};
                // This operator removes what is already there in proportion to the new shape's
                // alpha, so the opaque circles punch holes in the dot and their colour has no
                // effect. It must come after softDot(), and the range 0 to 20 matches this brush's
                // size.
                cairo_set_operator(c.cr(), CAIRO_OPERATOR_DEST_OUT);
                for (int k = 0; k < 30; ++k) {
                    circle(c.cr(), r.range(0, 20), r.range(0, 20), r.range(0.8, 1.8));
                    setColor(c.cr(), pal::white);
                    cairo_fill(c.cr());
                }
            }
        });
    addPng(jobs, "DrawResources/ui/draw_xdt.png", 480, 97, [](Canvas& c) {
        cairo_rectangle(c.cr(), 0, 0, 480, 97);
        fillShaded(c.cr(), pal::sky, 0, 97, 0, false);
        // The blue band starts at 92 and is 5 high, so it ends on the strip's bottom edge at 97.
        cairo_rectangle(c.cr(), 0, 92, 480, 5);
        setColor(c.cr(), pal::blue);
        cairo_fill(c.cr());
    });
    // Sizes come from the canvas, so one function serves both panels. The cream area leaves a 10
    // point orange border at the sides and bottom and a 56 point header on top; at 300 by 360 it
    // measures 272 by 286.
    auto panel = [](Canvas& c) {
        cairo_t* cr = c.cr();
        roundRect(cr, 4, 4, c.w() - 8, c.h() - 8, 26);
        fillShaded(cr, pal::orange, 4, c.h() - 4, 4);
        roundRect(cr, 14, 60, c.w() - 28, c.h() - 74, 18);
        setColor(cr, pal::cream);
        cairo_fill(cr);
    };
    addPng(jobs, "DrawResources/ui/draw_uibg2.png", 300, 360, panel);
    addPng(jobs, "DrawResources/ui/draw_uibg3.png", 300, 400, panel);
}

}  // namespace assetgen

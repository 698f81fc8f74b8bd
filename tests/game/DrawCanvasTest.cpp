// The drawing canvas, driven with fingers through the driver: strokes of every brush kind land
// in its render textures, the inner layer of two-layer pens is merged when the finger lifts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "game/draw/DrawPenCanvas.h"
#include "game/draw/ResourcesLoader.h"
#include "tests/game/ScreenProbe.h"

using namespace VimbleDraw;
using engine::Color3B;
using engine::Color4B;
using engine::Vec2;

namespace {

// Every channel is either 0 or 255, so overlapping colours stay easy to tell apart and fully
// covered pixels can be compared exactly.
constexpr Color3B kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

// One read of a render texture (premultiplied RGBA, rows bottom to top).
struct Pixels {
    // The pixels are copied once, here. Later drawing does not show in an existing Pixels, so the
    // tests build a new one after each change they want to see.
    explicit Pixels(const engine::RenderTexture* rt) : w(rt->getPixelsWide()), h(rt->getPixelsHigh()), data(rt->readPixels()) {}
    // Four bytes a pixel, row after row from the bottom: in a texture 480 wide, (200, 150) starts
    // at byte (150 * 480 + 200) * 4 = 288800. There is no range check, so x and y must lie inside
    // the texture.
    Color4B at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * w + x) * 4;
        return {data[i], data[i + 1], data[i + 2], data[i + 3]};
    }
    bool opaque(int x, int y, Color3B c) const { return at(x, y) == Color4B{c.r, c.g, c.b, 255}; }
    // Looks at alpha alone; the eraser test compares all four channels instead, to catch colour
    // left behind under zero alpha.
    bool clear(int x, int y) const { return at(x, y).a == 0; }
    // Painted pixels, and the farthest of them from p.
    int painted() const {
        int n = 0;
        // Byte 3 is the first pixel's alpha and each step of 4 reaches the next one. Even the
        // faintest alpha counts as painted.
        for (std::size_t i = 3; i < data.size(); i += 4) n += data[i] > 0;
        return n;
    }
    // Measures to pixel centres, hence the half added to x and y. An empty texture gives 0, which
    // would meet any upper bound, so callers also check that painted() is large enough.
    float farthestFrom(Vec2 p) const {
        float far = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y).a > 0) far = std::max(far, Vec2(x + 0.5f, y + 0.5f).distance(p));
        return far;
    }
    int w, h;
    std::vector<uint8_t> data;
};

// Records where it is drawn instead of drawing.
class CountingSprite : public engine::Sprite {
public:
    // One entry for each draw call, so the lists give the number of stamps as well as their order,
    // places and angles.
    void draw() override { positions.push_back(getPosition()); rotations.push_back(getRotation()); }
    std::vector<Vec2> positions;
    std::vector<float> rotations;
};

class DrawCanvasTest : public probe::StageFixture {
protected:
    // Returns null if the canvas cannot be made, which callers assert on. The canvas is given to
    // two holders, the scene and the touch dispatcher; without the second no finger would reach
    // it, and a test that removes it has to undo both.
    DrawPenCanvas* makeCanvas() {
        DrawPenCanvas* canvas = DrawPenCanvas::create(480, 320);
        if (!canvas) return nullptr;
        // Lower-left corner at the world origin, as the doodle scene places it.
        canvas->setPosition(240, 160);
        m_scene->addChild(canvas, 2);
        engine::Director::getInstance()->getTouchDispatcher()->addStandardDelegate(canvas, 0);
        return canvas;
    }
    // Goes down at the first point, moves through the rest and lifts at the last one, then runs a
    // frame. The path needs at least one point. The frame also drains the autorelease pool, so a
    // brush needed after a stroke must be held by the canvas or a RefPtr.
    void stroke(const std::vector<Vec2>& path) {
        m_driver->down(path.front());
        for (std::size_t i = 1; i < path.size(); ++i) m_driver->move(path[i]);
        m_driver->up(path.back());
        m_driver->step(1);
    }
    // The brush comes back owned by the autorelease pool only. Hand it to the canvas or a RefPtr
    // before the next step of the driver.
    template <class T>
    static T* pen(float scale = 1) {
        T* brush = T::create();
        brush->setScale(scale);
        return brush;
    }
    static NormalPen* normal(Color3B c, float scale = 1) {
        NormalPen* p = pen<NormalPen>(scale);
        p->setColor(c);
        return p;
    }
};

TEST_F(DrawCanvasTest, StartsWithTheGreyNormalPenAndEmptyTextures) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->getBrush()->getBrushType(), kBrushTypeNormalPen);
    EXPECT_EQ(static_cast<NormalPen*>(canvas->getBrush())->getColor(), (Color3B{166, 166, 166}));
    EXPECT_FLOAT_EQ(canvas->getBrush()->getScale(), 1.0f);
    EXPECT_EQ(canvas->getChildren().size(), 2u);
    EXPECT_EQ(canvas->getChildren().back(), canvas->getAuxRenderTexture());
    EXPECT_EQ(canvas->getRenderTexture()->getPosition(), Vec2(240, 160));
    EXPECT_EQ(Pixels(canvas->getRenderTexture()).painted(), 0);
    // (0, 0) is the resting value of the last point: it is found here before any touch and again
    // after every lift.
    EXPECT_EQ(canvas->getLastPoint(), Vec2(0, 0));
}

TEST_F(DrawCanvasTest, ATapLeavesOneStampOfThePen) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    struct Case {
        const char* name;
        // Holds the brush across the loop. Each pass steps the driver, which empties the pool, so
        // a bare pointer to a later case's brush would dangle by its turn.
        engine::RefPtr<Brush> brush;
        float reach;  // half the stamp's diagonal, rotation included
    };
    ChalkPen* chalk = pen<ChalkPen>();
    chalk->setColor(kGreen);
    // The reach is half the side times 1.5, a little above the 1.41 of a square's diagonal, so a
    // stamp turned to any angle fits. A half side of 8 gives 12, and scale 2 doubles that to 24.
    const Case cases[] = {
        {"normal", normal(kRed), 8 * 1.5f},
        {"normal wide", normal(kRed, 2), 16 * 1.5f},
        {"chalk", chalk, 10 * 1.5f},
        {"random colour", pen<RandomColorPen>(), 8 * 1.5f},
    };
    const Vec2 p(200, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case taps the same point, so without this the wide pen's paint would still be
        // there when the chalk's reach is measured.
        canvas->getRenderTexture()->clear(0, 0, 0, 0);
        canvas->setBrush(c.brush.get());
        m_driver->tap(p);
        m_driver->step(1);
        const Pixels main(canvas->getRenderTexture());
        // Keeps the reach check below honest, as an empty texture would pass it with a distance of
        // 0.
        EXPECT_GT(main.painted(), 40);
        EXPECT_LE(main.farthestFrom(p), c.reach);
        EXPECT_EQ(Pixels(canvas->getAuxRenderTexture()).painted(), 0);
        EXPECT_EQ(canvas->getLastPoint(), Vec2(0, 0));
    }
    // The loop checks only amount and reach, since its pens differ in colour; here a known red
    // must arrive unmixed at the tapped point.
    canvas->setBrush(normal(kRed));
    canvas->getRenderTexture()->clear(0, 0, 0, 0);
    m_driver->tap(p);
    EXPECT_TRUE(Pixels(canvas->getRenderTexture()).opaque(200, 150, kRed));
}

TEST_F(DrawCanvasTest, EveryPenKindDrawsAlongADrag) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    ChalkPen* chalk = pen<ChalkPen>();
    chalk->setColor(kGreen);
    LightPen* light = pen<LightPen>(0.5f);
    light->setMainColor(kBlue);
    light->setShadowColor(kBlue);
    light->setCenterColor({255, 255, 255});
    DoubleColorPen* twin = pen<DoubleColorPen>(0.5f);
    twin->setOutsideColor(kRed);
    twin->setInsideColor(kYellow);
    // The RefPtrs carry the brushes through the frames that the strokes run; the canvas holds only
    // the one it is using.
    const engine::RefPtr<Brush> brushes[] = {normal(kRed), light, twin, chalk, pen<RandomColorPen>()};
    for (Brush* brush : brushes) {
        SCOPED_TRACE(brush->getBrushType());
        canvas->getRenderTexture()->clear(0, 0, 0, 0);
        canvas->setBrush(brush);
        stroke({{100, 100}, {160, 100}, {220, 100}, {300, 100}});
        const Pixels main(canvas->getRenderTexture());
        // Painted all along the line, nothing past its ends.
        for (int x = 100; x < 300; x += 25) {
            // One painted pixel in the 13 rows from 94 to 106 is enough. A pen with a rough,
            // broken texture passes, while a real break across the line leaves the column empty
            // and fails.
            int hits = 0;
            for (int y = 94; y <= 106; ++y) hits += !main.clear(x, y);
            EXPECT_GT(hits, 0) << "gap at x " << x;
        }
        // 30 pixels past the end of the line, and below that 30 pixels above it: farther than any
        // of these pens may reach at the scales used.
        EXPECT_TRUE(main.clear(330, 100));
        EXPECT_TRUE(main.clear(200, 130));
    }
}

TEST_F(DrawCanvasTest, EveryPenKindHasItsOwnSoundOnThePaper) {
    // The stamp brush takes its picture from this sheet, so the frames have to be in the cache
    // before the canvas is given the stamp.
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("DrawResources/stamp/stamp.plist"));
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    Stamp* stamp = Stamp::create();
    stamp->setFileName(CPSingleton<ResourcesLoader>::instance()->getStampFiles()[0].m_sFileName);
    const engine::RefPtr<Brush> brushes[] = {normal(kRed), pen<LightPen>(), pen<DoubleColorPen>(), pen<ChalkPen>(),
                                             pen<RandomColorPen>(), stamp, pen<Eraser>()};
    std::set<std::string> sounds;
    for (Brush* brush : brushes) {
        SCOPED_TRACE(brush->getBrushType());
        canvas->setBrush(brush);
        // Cleared after the brush is set and just before the stroke, so that what is counted comes
        // from this stroke alone.
        m_trace.clear();
        stroke({{100, 100}, {160, 100}, {220, 100}});
        std::vector<std::string> played;
        // "audio playEffect " is 17 characters long, so at + 17 is where the sound's name starts,
        // at its "pen_". The name runs to the next space, or to the end of the line if none
        // follows.
        for (const auto& line : m_trace)
            if (auto at = line.find("audio playEffect pen_"); at != std::string::npos)
                played.push_back(line.substr(at + 17, line.find(' ', at + 17) - at - 17));
        // Stops the test when the count is wrong, because the next line reads the first entry.
        ASSERT_EQ(played.size(), 1u) << "one sound for the stroke, not one a move";
        sounds.insert(played[0]);
    }
    // The set drops repeats, so two kinds sharing a sound would leave fewer than seven names.
    EXPECT_EQ(sounds.size(), std::size(brushes)) << "each pen sounds different";
}

TEST_F(DrawCanvasTest, HighlighterCoreWaitsInTheAuxTextureUntilTheFingerLifts) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    LightPen* light = pen<LightPen>(2);
    light->setMainColor(kBlue);
    light->setShadowColor(kBlue);
    light->setCenterColor({255, 255, 255});
    canvas->setBrush(light);

    // The finger stays down through the first group of checks: the split between the two textures
    // exists only during a stroke.
    m_driver->down({200, 150});
    m_driver->step(1);
    EXPECT_EQ(canvas->getLastPoint(), Vec2(200, 150));
    {
        const Pixels main(canvas->getRenderTexture()), aux(canvas->getAuxRenderTexture());
        EXPECT_TRUE(aux.opaque(200, 150, {255, 255, 255}));
        // Blue without red means the white core has not reached the main texture yet; white would
        // read 255 in both channels.
        EXPECT_EQ(main.at(200, 150).b, 255);
        EXPECT_EQ(main.at(200, 150).r, 0);
        // 17 pixels to the side is outside the core. The same spot is read again after the lift,
        // where the wider body must show.
        EXPECT_TRUE(aux.clear(217, 150));
    }
    m_driver->up({200, 150});
    m_driver->step(1);
    // Lifting has to put the core over the body and empty the inner layer. The white centre shows
    // the order of the two, and the blue at x 217 shows that merging did not wipe the body around
    // it.
    const Pixels main(canvas->getRenderTexture());
    EXPECT_TRUE(main.opaque(200, 150, {255, 255, 255}));
    EXPECT_GT(main.at(217, 150).b, 100);  // the body reaches past the core
    EXPECT_EQ(main.at(217, 150).r, 0);
    EXPECT_EQ(Pixels(canvas->getAuxRenderTexture()).painted(), 0);
}

TEST_F(DrawCanvasTest, TwoColourPenInnerLineIsMergedOnLiftAndCoveredByTheNextStroke) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    DoubleColorPen* first = pen<DoubleColorPen>();
    first->setOutsideColor(kRed);
    first->setInsideColor(kBlue);
    canvas->setBrush(first);

    // No lift yet, so the inner line must still be in the aux texture alone while the main one
    // holds plain red, even along the middle.
    m_driver->down({100, 100});
    m_driver->move({200, 100});
    m_driver->move({300, 100});
    m_driver->step(1);
    {
        const Pixels main(canvas->getRenderTexture()), aux(canvas->getAuxRenderTexture());
        EXPECT_TRUE(main.opaque(200, 100, kRed));
        // The heights bracket both widths: 8 pixels off the line the outer colour is solid and the
        // inner one absent, and at 18 pixels both are gone.
        EXPECT_TRUE(main.opaque(200, 108, kRed));  // the outer line is twice as wide
        EXPECT_TRUE(main.clear(200, 118));
        EXPECT_TRUE(aux.opaque(200, 100, kBlue));
        EXPECT_TRUE(aux.clear(200, 108));
    }
    m_driver->up({300, 100});
    m_driver->step(1);
    EXPECT_TRUE(Pixels(canvas->getRenderTexture()).opaque(200, 100, kBlue));
    EXPECT_EQ(Pixels(canvas->getAuxRenderTexture()).painted(), 0);

    DoubleColorPen* second = pen<DoubleColorPen>();
    second->setOutsideColor(kGreen);
    second->setInsideColor(kYellow);
    canvas->setBrush(second);
    // Runs straight up across the first line at x 200. If the first inner line had stayed in a
    // layer of its own on top, blue would show at (208, 100), where the second pen's green outer
    // line must cover it.
    stroke({{200, 40}, {200, 100}, {200, 160}});
    const Pixels main(canvas->getRenderTexture());
    EXPECT_TRUE(main.opaque(200, 100, kYellow));
    EXPECT_TRUE(main.opaque(208, 100, kGreen));  // second outer line over the first inner line
    // 40 pixels from the crossing, the first stroke must come through unchanged.
    EXPECT_TRUE(main.opaque(240, 100, kBlue));
}

TEST_F(DrawCanvasTest, StampDrawsOnlyWhereTheFingerWentDown) {
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("DrawResources/stamp/stamp.plist"));
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    Stamp* stamp = Stamp::create();
    stamp->setFileName(CPSingleton<ResourcesLoader>::instance()->getStampFiles()[4].m_sFileName);
    canvas->setBrush(stamp);
    // Gives the size used for the reach below: half of 80 is 40, and 40 * 1.5 = 60 covers the half
    // diagonal of about 57 at any angle.
    EXPECT_EQ(canvas->getBrushSprite1()->getContentSize(), engine::Size(80, 80));

    // The later points lie 100 and 280 pixels from the first, so a stamp left at either of them
    // would break the limit of 60.
    stroke({{100, 160}, {200, 160}, {380, 160}});
    const Pixels main(canvas->getRenderTexture());
    EXPECT_GT(main.painted(), 400);
    EXPECT_LE(main.farthestFrom({100, 160}), 40 * 1.5f);
}

TEST_F(DrawCanvasTest, EraserClearsStrokesAndTheStartNodeToTransparency) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    engine::RenderTexture* previous = engine::RenderTexture::create(480, 320);
    ASSERT_NE(previous, nullptr);
    previous->clear(0, 0, 1, 1);
    // Setting the start node and then null must leave its picture in the main texture. Only there
    // can strokes cover it and the eraser remove it. Two nearly opposite corners are read to see
    // that it fills the whole canvas.
    canvas->setStartNode(previous);
    canvas->setStartNode(nullptr);
    EXPECT_TRUE(Pixels(canvas->getRenderTexture()).opaque(5, 5, kBlue));
    EXPECT_TRUE(Pixels(canvas->getRenderTexture()).opaque(474, 314, kBlue));

    canvas->setBrush(normal(kRed));
    stroke({{100, 200}, {380, 200}});
    // Proves there is red paint at the crossing before the eraser passes, so the transparent
    // result later means something was removed.
    ASSERT_TRUE(Pixels(canvas->getRenderTexture()).opaque(240, 200, kRed));

    Eraser* eraser = pen<Eraser>(3);
    canvas->setBrush(eraser);
    EXPECT_EQ(canvas->getBrushSprite1()->getBlendFunc(), engine::BlendFunc::erase());
    stroke({{240, 60}, {240, 160}, {240, 260}});
    const Pixels main(canvas->getRenderTexture());
    // The points cover red over blue, blue alone, and 15 pixels to either side of the eraser's
    // path. All four channels must be 0: in premultiplied pixels, colour left under zero alpha
    // would still show when blended.
    for (Vec2 p : {Vec2(240, 200), Vec2(240, 100), Vec2(255, 200), Vec2(225, 120)}) {
        EXPECT_EQ(main.at(int(p.x), int(p.y)), (Color4B{0, 0, 0, 0})) << p.x << "," << p.y;
    }
    // 60 pixels to the side, both the stroke and the picture under it must survive.
    EXPECT_TRUE(main.opaque(300, 200, kRed));
    EXPECT_TRUE(main.opaque(300, 100, kBlue));
}

TEST_F(DrawCanvasTest, RandomColourPenChangesColourEverySegment) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setBrush(pen<RandomColorPen>());
    const auto& palette = CPSingleton<ResourcesLoader>::instance()->getRandomColors();
    // Palette colours are turned into tuples because a tuple brings the ordering that std::set
    // needs.
    const std::set<std::tuple<int, int, int>> inPalette = [&] {
        std::set<std::tuple<int, int, int>> s;
        for (Color3B c : palette) s.insert({c.r, c.g, c.b});
        return s;
    }();

    std::vector<Color3B> colours;
    m_driver->down({60, 160});
    for (int k = 1; k <= 8; ++k) {
        m_driver->move({60.0f + 40 * k, 160});
        // Read after each move, this is the colour the segment just drawn was given; the next move
        // replaces it.
        colours.push_back(canvas->getBrushSprite1()->getColor());
    }
    m_driver->up({380, 160});
    m_driver->step(1);

    const Pixels main(canvas->getRenderTexture());
    // Segment k runs from x = 60 + 40k to 100 + 40k and is sampled 15 pixels in. For k = 0 that is
    // x 75, 25 pixels short of the next segment's first stamp at 100.
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const Color3B c = colours[k];
        EXPECT_TRUE(inPalette.count({c.r, c.g, c.b}));
        // The first segment has no earlier colour to differ from. A colour may come back later,
        // just not in two segments running.
        if (k > 0) {
            EXPECT_NE(c, colours[k - 1]);
        }
        // Middle of segment k, beyond the reach of the next segment's stamps.
        EXPECT_TRUE(main.opaque(60 + 40 * int(k) + 15, 160, c)) << "segment " << k;
    }
}

TEST_F(DrawCanvasTest, DrawLineSpacesStampsByTheStepAndLeavesTheEndForTheNextSegment) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    struct Case {
        Vec2 start, end;
        int step;
        std::vector<Vec2> expected;
    };
    // Stamps sit at whole steps from the start and stop before the end, so joined segments do not
    // stamp their shared point twice: length 5 by 1 gives 0 to 4. A step of 0 acts as 1, and a
    // line shorter than a step, or of no length, still gives one stamp. From (0, 0) to (3, 4) the
    // length is 5, so a step of 2 moves by (1.2, 1.6).
    const Case cases[] = {
        {{10, 10}, {10.5f, 10}, 1, {{10, 10}}},
        {{10, 10}, {10, 10}, 1, {{10, 10}}},
        {{0, 0}, {5, 0}, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {{0, 0}, {10, 0}, 3, {{0, 0}, {3, 0}, {6, 0}, {9, 0}}},
        {{0, 0}, {3, 0}, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {{0, 0}, {3, 4}, 2, {{0, 0}, {1.2f, 1.6f}, {2.4f, 3.2f}}},
    };
    for (const Case& c : cases) {
        engine::RefPtr<CountingSprite> sprite(new CountingSprite());
        // The new sprite starts with one reference and the RefPtr adds another; this drops the
        // first, leaving the RefPtr as sole owner.
        sprite->release();
        canvas->getRenderTexture()->begin();
        canvas->drawLine(c.start, c.end, sprite.get(), c.step, false);
        canvas->getRenderTexture()->end();
        ASSERT_EQ(sprite->positions.size(), c.expected.size()) << c.end.x << "," << c.end.y << " step " << c.step;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(sprite->positions[i].x, c.expected[i].x, 1e-4);
            EXPECT_NEAR(sprite->positions[i].y, c.expected[i].y, 1e-4);
        }
        // With the last argument false, all stamps of one line share a single angle, so the set
        // holds one value.
        EXPECT_EQ(std::set<float>(sprite->rotations.begin(), sprite->rotations.end()).size(), 1u);
    }
    // With the last argument true the angle changes along the line. 40 points at step 1 give about
    // 40 stamps, and asking for more than 10 different angles leaves room for repeats.
    engine::RefPtr<CountingSprite> chalk(new CountingSprite());
    chalk->release();
    canvas->drawLine({0, 0}, {40, 0}, chalk.get(), 1, true);
    EXPECT_GT(std::set<float>(chalk->rotations.begin(), chalk->rotations.end()).size(), 10u);
}

TEST_F(DrawCanvasTest, KeepsOneReferenceToTheBrushAndIgnoresTheSameBrushAgain) {
    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    NormalPen* first = normal(kRed);
    // The test's own reference, so that the brush can still be inspected after the canvas lets go
    // of it. It is given back at the end.
    first->retain();
    canvas->setBrush(first);
    m_driver->step(1);  // the pool lets go of its reference
    // One reference is the test's and one the canvas's.
    EXPECT_EQ(first->referenceCount(), 2u);
    engine::Sprite* sprite = canvas->getBrushSprite1();
    // Setting the current brush again must not rebuild its sprite or take a second reference; the
    // count of 1 after the next change would show an extra one.
    canvas->setBrush(first);
    EXPECT_EQ(canvas->getBrushSprite1(), sprite);
    canvas->setBrush(normal(kBlue));
    EXPECT_EQ(first->referenceCount(), 1u);
    EXPECT_NE(canvas->getBrushSprite1(), sprite);
    first->release();
}

TEST_F(DrawCanvasTest, LeavesNothingBehindWhenRemoved) {
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("DrawResources/stamp/stamp.plist"));
    auto playWithEveryBrush = [&] {
        DrawPenCanvas* canvas = makeCanvas();
        ASSERT_NE(canvas, nullptr);
        Stamp* stamp = Stamp::create();
        stamp->setFileName("stamp_1.png");
        const engine::RefPtr<Brush> brushes[] = {normal(kRed), pen<LightPen>(), pen<DoubleColorPen>(), pen<ChalkPen>(),
                                                 pen<RandomColorPen>(), stamp, pen<Eraser>(3)};
        for (Brush* brush : brushes) {
            canvas->setBrush(brush);
            stroke({{100, 100}, {150, 120}});
        }
        // Removal from the scene and from the dispatcher are separate steps, matching the two
        // registrations in makeCanvas.
        engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(canvas);
        canvas->removeFromParentAndCleanup(true);
        // These frames empty the pool, so objects waiting there are gone before the live count is
        // read.
        m_driver->step(2);
    };
    // The counted run must be the second: what the first one leaves in the caches stays alive and
    // would otherwise look like a leak.
    playWithEveryBrush();  // fills the texture caches
    const std::size_t live = engine::Ref::liveObjectCount();
    playWithEveryBrush();
    EXPECT_EQ(engine::Ref::liveObjectCount(), live);
}

TEST_F(DrawCanvasTest, AMissingBrushPictureIsLoggedAndDrawsNothing) {
    namespace fs = std::filesystem;
    const char* pack = std::getenv("CARCARE_ASSETS");
    ASSERT_NE(pack, nullptr);
    // The process id keeps test runs at the same time out of each other's folder; a leftover
    // folder with the same name is removed first.
    const fs::path tmp = fs::temp_directory_path() / ("carcare_drawcanvas_" + std::to_string(getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "DrawResources");
    // Works on a copy, so taking the one picture away leaves the real pack whole for other tests.
    fs::copy(fs::path(pack) / "DrawResources", tmp / "DrawResources", fs::copy_options::recursive);
    fs::remove(tmp / "DrawResources/brush/pen_brush_1.png");
    engine::FileUtils& files = engine::FileUtils::instance();
    const std::vector<std::string> saved = files.searchPaths();
    // The copy becomes the only search path, or the picture would still be found in the real pack.
    // This comes before the canvas is made, because a new canvas already carries the normal pen.
    files.setSearchPaths({tmp.string()});

    DrawPenCanvas* canvas = makeCanvas();
    ASSERT_NE(canvas, nullptr);
    stroke({{100, 100}, {200, 100}});
    // A second pen, whose picture is still there, shows that the failed one has not stopped the
    // canvas from drawing.
    ChalkPen* chalk = pen<ChalkPen>();
    chalk->setColor(kGreen);
    canvas->setBrush(chalk);
    stroke({{100, 200}, {200, 200}});

    // Put back before the results are checked, so that a failed expectation cannot leave later
    // tests with a folder that is gone.
    files.setSearchPaths(saved);
    fs::remove_all(tmp);
    EXPECT_GE(probe::countContaining(m_log, "pen_brush_1"), 1);
    const Pixels main(canvas->getRenderTexture());
    EXPECT_TRUE(main.clear(150, 100));
    // Chalk can leave holes, so one painted pixel out of three neighbours is enough.
    EXPECT_FALSE(main.clear(150, 200) && main.clear(151, 200) && main.clear(150, 201));
}

}  // namespace

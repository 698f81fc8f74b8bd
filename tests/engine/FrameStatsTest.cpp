// What a frame fills: the renderer counts the clipped area of every quad, drops quads wholly
// outside their target, and a render texture draws only the part that was drawn into.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "hosts/desktop/driver/Driver.h"

using namespace engine;

namespace {

class FrameStatsTest : public testsupport::EngineTest {
protected:
    // A window-sized render texture in the scene with a 30 x 10 dab drawn into it at each point.
    static RenderTexture* dabbed(Scene* scene, const Vec2 (&at)[2]) {
        RenderTexture* rt = RenderTexture::create(480, 320);
        rt->setPosition(240, 160);
        scene->addChild(rt);
        rt->begin();
        for (Vec2 p : at) {
            Sprite* dab = Sprite::createWithTexture(solid("dab", 30, 10));
            dab->setPosition(p);
            dab->visit();
        }
        rt->end();
        return rt;
    }
    // A w × h picture of one colour (alpha a), straight alpha.
    static Texture2D* solid(const std::string& key, int w, int h, uint8_t a = 255) {
        std::vector<uint8_t> px(std::size_t(w) * h * 4, 200);
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = a;
        Image image;
        image.initWithRawData(w, h, px);
        return TextureCache::instance().addImage(&image, key);
    }
    // Draws one frame and returns its counters.
    Renderer::FrameStats frame() {
        runFrames(1);
        return Renderer::instance().thisFrameStats();
    }
};

struct QuadCase {
    const char* name;
    Vec2 centre;
    float rotation;
    double pixels;  // of a 40 × 20 sprite in the 480 × 320 window
    unsigned drawCalls;
};

TEST_F(FrameStatsTest, PixelsFilledAreEachQuadsAreaInsideTheWindow) {
    const QuadCase cases[] = {
        {"inside", {100, 100}, 0, 800, 1},
        {"turned a quarter inside", {100, 100}, 90, 800, 1},
        {"turned 45 degrees inside", {100, 100}, 45, 800, 1},
        {"half over the left edge", {0, 100}, 0, 400, 1},
        {"a quarter in the top-right corner", {480, 320}, 0, 200, 1},
        {"wholly outside: not drawn at all", {-100, 100}, 0, 0, 0},
    };
    Scene* scene = runScene();
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::createWithTexture(solid("quad", 40, 20));
        s->setPosition(c.centre);
        s->setRotation(c.rotation);
        scene->addChild(s);
        const Renderer::FrameStats stats = frame();
        EXPECT_NEAR(stats.pixelsFilled, c.pixels, 0.5);
        EXPECT_EQ(stats.drawCalls, c.drawCalls);
        s->removeFromParent();
    }
}

TEST_F(FrameStatsTest, RenderTextureFillsOnlyWhatWasDrawnIntoItAndNothingWhenBlank) {
    Scene* scene = runScene();
    RenderTexture* rt = RenderTexture::create(480, 320);
    rt->setPosition(240, 160);
    scene->addChild(rt);
    EXPECT_TRUE(rt->isBlank());
    EXPECT_EQ(frame().pixelsFilled, 0) << "a blank render texture fills nothing";

    Sprite* dab = Sprite::createWithTexture(solid("dab", 30, 10));
    dab->setPosition(100, 50);
    rt->begin();
    dab->visit();
    rt->end();
    // The used part is what was drawn plus a point of margin on each side, in whole points.
    EXPECT_EQ(rt->getUsedRect(), Rect(84, 44, 32, 12));
    EXPECT_NEAR(frame().pixelsFilled, 32 * 12, 0.5);
    // What is drawn is what the whole texture would show: the dab, and blank around it.
    std::vector<uint8_t> window = Renderer::instance().readPixels(0, 0, 480, 320);
    auto redAt = [&](int x, int y) { return int(window[(std::size_t(y) * 480 + x) * 4]); };
    EXPECT_EQ(redAt(100, 50), 200);
    EXPECT_EQ(redAt(86, 46), 200);
    EXPECT_EQ(redAt(120, 50), 0) << "the black window";

    // Erasing adds nothing to the used part; a clear to transparent empties it.
    Sprite* eraser = Sprite::createWithTexture(solid("eraser", 50, 50));
    eraser->setBlendFunc(BlendFunc::erase());
    eraser->setPosition(300, 200);
    rt->begin();
    eraser->visit();
    rt->end();
    EXPECT_EQ(rt->getUsedRect(), Rect(84, 44, 32, 12));
    rt->clear(0, 0, 0, 0);
    EXPECT_TRUE(rt->isBlank());
    rt->clear(0, 0, 1, 1);
    EXPECT_EQ(rt->getUsedRect(), Rect(0, 0, 480, 320)) << "an opaque clear fills it all";
}

TEST_F(FrameStatsTest, ARoundPicturesOpaqueRectangleIsTheLargestInsideIt) {
    // An opaque disc of radius 90 in a 200 × 200 picture: no two rows of it are alike, and the
    // square inside it is 127 points wide.
    std::vector<uint8_t> px(200 * 200 * 4, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x - 99.5) * (x - 99.5) + (y - 99.5) * (y - 99.5) <= 90.0 * 90.0) {
                uint8_t* p = &px[(std::size_t(y) * 200 + x) * 4];
                p[0] = p[1] = p[2] = 200, p[3] = 255;
            }
    Image image;
    image.initWithRawData(200, 200, px);
    Texture2D* disc = TextureCache::instance().addImage(&image, "disc");
    ASSERT_FALSE(disc->opaqueRects().empty());
    const Rect& r = disc->opaqueRects().front();
    EXPECT_GE(r.size.width * r.size.height, 100 * 100);
    // Inside the disc, a pixel beyond its edges included.
    for (Vec2 corner : {Vec2(r.minX() - 1, r.minY() - 1), Vec2(r.maxX() + 1, r.maxY() + 1)})
        EXPECT_LE((corner.x - 100) * (corner.x - 100) + (corner.y - 100) * (corner.y - 100), 90 * 90 + 1);
}

TEST_F(FrameStatsTest, ARenderTextureDrawsOnlyTheCellsThatHoldSomethingAndTheSamePixels) {
    // Two dabs in opposite corners: their used rectangle is most of the window, their cells are not.
    Scene* scene = runScene();
    const Vec2 at[2] = {{100, 50}, {380, 270}};
    RenderTexture* rt = dabbed(scene, at);
    const double filled = frame().pixelsFilled;
    EXPECT_GT(filled, 2 * 30 * 10);
    EXPECT_LT(filled, 0.05 * rt->getUsedRect().size.width * rt->getUsedRect().size.height);
    const std::vector<uint8_t> shown = Renderer::instance().readPixels(0, 0, 480, 320);
    // The same dabs drawn straight onto the window.
    rt->setVisible(false);
    for (Vec2 p : at) {
        Sprite* dab = Sprite::createWithTexture(solid("dab", 30, 10));
        dab->setPosition(p);
        scene->addChild(dab);
    }
    frame();
    EXPECT_TRUE(shown == Renderer::instance().readPixels(0, 0, 480, 320));
}

TEST_F(FrameStatsTest, ARenderTextureToldWhereItMayHoldAnythingShowsOnlyThereAndTheSamePixels) {
    // Two dabs in opposite corners: each lies in a block of cells far larger than itself.
    Scene* scene = runScene();
    const Vec2 at[2] = {{100, 50}, {380, 270}};
    RenderTexture* rt = dabbed(scene, at);
    const double blocks = frame().pixelsFilled;
    const std::vector<uint8_t> whole = Renderer::instance().readPixels(0, 0, 480, 320);
    // A point round each dab, as its owner would know it (a mask's shape).
    rt->setShownLimit({Rect(84, 44, 32, 12), Rect(364, 264, 32, 12)});
    const double limited = frame().pixelsFilled;
    EXPECT_LE(limited, 2 * 32 * 12 + 1);
    EXPECT_LT(limited, blocks / 2);
    EXPECT_TRUE(whole == Renderer::instance().readPixels(0, 0, 480, 320));
    // Drawn into again, it keeps to the limit; without one, the blocks again.
    rt->begin();
    rt->end();
    EXPECT_NEAR(frame().pixelsFilled, limited, 0.5);
    rt->setShownLimit({});
    EXPECT_NEAR(frame().pixelsFilled, blocks, 0.5);
}

TEST_F(FrameStatsTest, WhatARenderTexturesOwnerSaysIsOpaqueHidesWhatIsUnderUntilItIsDrawnIntoAgain) {
    Scene* scene = runScene();
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 480, 320));
    RenderTexture* rt = RenderTexture::create(480, 320);
    rt->setPosition(240, 160);
    scene->addChild(rt);
    rt->clear(0.5f, 0, 0, 1);
    const double window = 480 * 320;
    EXPECT_NEAR(frame().pixelsFilled, 2 * window, 1) << "nothing said: the layer under it too";
    rt->setOpaqueRects({Rect(0, 0, 480, 160)});
    EXPECT_NEAR(frame().pixelsFilled, 1.5 * window, 1) << "the layer is cut back to the top half";
    const std::vector<uint8_t> shown = Renderer::instance().readPixels(0, 0, 480, 320);
    EXPECT_EQ(shown[(100 * 480 + 10) * 4], 128);
    EXPECT_EQ(shown[(100 * 480 + 10) * 4 + 2], 0);
    rt->begin();
    rt->end();
    EXPECT_NEAR(frame().pixelsFilled, 2 * window, 1) << "drawn into since: forgotten";
    EXPECT_TRUE(shown == Renderer::instance().readPixels(0, 0, 480, 320));
}

TEST_F(FrameStatsTest, ARegionClearRedrawsOnlyThatRegionAndTheChangedRectSaysWhatChanged) {
    RenderTexture* rt = RenderTexture::create(100, 100);
    rt->clear(0, 0, 1, 1);  // blue everywhere
    rt->resetChangedRect();
    Sprite* big = Sprite::createWithTexture(solid("big", 100, 100));
    big->setPosition(50, 50);
    rt->beginWithClear(0, 0, 0, 0, Rect(10, 20, 30, 40));
    big->visit();  // would cover it all, but only the region takes it
    rt->end();
    EXPECT_EQ(pixelAt(rt, 20, 30), (std::vector<int>{200, 200, 200, 255}));
    EXPECT_EQ(pixelAt(rt, 5, 30), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(rt, 20, 65), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(rt->getChangedRect(), Rect(10, 20, 30, 40));

    // An eraser changes what it touches, though it adds nothing to the used part.
    rt->resetChangedRect();
    Sprite* eraser = Sprite::createWithTexture(solid("eraser", 10, 10));
    eraser->setBlendFunc(BlendFunc::erase());
    eraser->setPosition(70, 70);
    rt->begin();
    eraser->visit();
    rt->end();
    EXPECT_EQ(rt->getChangedRect(), Rect(65, 65, 10, 10));
    EXPECT_EQ(pixelAt(rt, 70, 70)[3], 0);
}

// Erasing and masking only scale what is there, so a render texture leaves them out where it
// holds nothing (never drawn, cleared, masked away, or wiped by an eraser's solid middle). The
// twin below holds the same picture but has every cell used (an invisible picture over it all
// before each step):
// after every step both must be the same to the bit, and the lean one fills fewer pixels.
TEST_F(FrameStatsTest, AnEraserFillsOnlyWhereATextureHoldsSomethingAndLeavesTheSamePicture) {
    // A soft round brush: solid in its middle, fading to nothing at its edge.
    std::vector<uint8_t> brushPx(24 * 24 * 4, 255);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const float d = std::hypot(x + 0.5f - 12, y + 0.5f - 12) / 12;
            brushPx[std::size_t(y * 24 + x) * 4 + 3] = uint8_t(d < 0.5f ? 255 : d > 1 ? 0 : 255 * (1 - d) * 2);
        }
    Image brushImage;
    brushImage.initWithRawData(24, 24, brushPx);
    Texture2D* brush = TextureCache::instance().addImage(&brushImage, "soft brush");
    // A mask that keeps the left half of a 120 × 100 box and wipes its right half.
    std::vector<uint8_t> maskPx(120 * 100 * 4, 255);
    for (int y = 0; y < 100; ++y)
        for (int x = 60; x < 120; ++x) maskPx[std::size_t(y * 120 + x) * 4 + 3] = 0;
    Image maskImage;
    maskImage.initWithRawData(120, 100, maskPx);
    Texture2D* maskTexture = TextureCache::instance().addImage(&maskImage, "half mask");

    RefPtr<RenderTexture> lean = RenderTexture::create(200, 120, 2), full = RenderTexture::create(200, 120, 2);
    Sprite* dirt = Sprite::createWithTexture(solid("dirt", 60, 40));
    Sprite* nothing = Sprite::createWithTexture(solid("nothing", 20, 12, 0));
    nothing->setScale(10);  // a small picture is drawn whole, so it reaches every cell
    nothing->setPosition(100, 60);
    for (RenderTexture* rt : {lean.get(), full.get()}) {
        rt->begin();
        if (rt == full.get()) nothing->visit();
        dirt->setPosition(50, 40);  // 20..80 × 20..60
        dirt->visit();
        dirt->setPosition(150, 90);  // 120..180 × 70..110
        dirt->visit();
        rt->end();
    }
    ASSERT_EQ(lean->readPixels(), full->readPixels());

    Sprite* eraser = Sprite::createWithTexture(brush);
    eraser->setBlendFunc(BlendFunc::erase());
    eraser->setScale(1.5f);
    Sprite* mask = Sprite::createWithTexture(maskTexture);
    mask->setBlendFunc(BlendFunc::mask());
    mask->setPosition(150, 60);  // keeps x 90..150, wipes 150..210
    struct Step {
        const char* name;
        Sprite* sprite;
        Vec2 at;
        enum { Nothing, Less, Same } lean;  // pixels the lean texture fills against the full one
    };
    const Step steps[] = {
        {"a stroke where nothing was ever drawn", eraser, {100, 100}, Step::Nothing},
        {"half over the dirt", eraser, {80, 40}, Step::Less},
        {"the same place again: its solid middle is clean now", eraser, {80, 40}, Step::Less},
        {"wholly on the dirt", eraser, {50, 40}, Step::Same},
        {"the mask wipes the right half of the upper dirt", mask, {150, 60}, Step::Less},
        {"a stroke where the mask wiped", eraser, {176, 90}, Step::Nothing},
        {"a stroke across the mask's edge", eraser, {160, 90}, Step::Less},
    };
    for (const Step& step : steps) {
        double filled[2];
        for (RenderTexture* rt : {lean.get(), full.get()}) {
            step.sprite->setPosition(step.at);
            rt->begin();
            if (rt == full.get()) nothing->visit(), Renderer::instance().flush();  // every cell used again
            const double before = Renderer::instance().thisFrameStats().pixelsFilled;
            step.sprite->visit();
            rt->end();
            filled[rt == full.get()] = Renderer::instance().thisFrameStats().pixelsFilled - before;
        }
        EXPECT_EQ(lean->readPixels(), full->readPixels()) << step.name;
        EXPECT_GT(filled[1], 0) << step.name;
        if (step.lean == Step::Nothing) { EXPECT_EQ(filled[0], 0) << step.name; }
        if (step.lean == Step::Less) { EXPECT_LT(filled[0], 0.8 * filled[1]) << step.name; }
        if (step.lean == Step::Same) { EXPECT_EQ(filled[0], filled[1]) << step.name; }
    }
    // A clear to transparent empties the cells; any drawing fills them again.
    lean->clear(0, 0, 0, 0);
    const double before = Renderer::instance().thisFrameStats().pixelsFilled;
    eraser->setPosition(50, 40);
    lean->begin();
    eraser->visit();
    lean->end();
    EXPECT_EQ(Renderer::instance().thisFrameStats().pixelsFilled, before) << "nothing to erase after a clear";
}

TEST_F(FrameStatsTest, AVisitClipKeepsANodeAndItsChildrenInsideItsRectangle) {
    Scene* scene = runScene();
    Sprite* parent = Sprite::createWithTexture(solid("parent", 100, 100));
    parent->setPosition(100, 100);
    Sprite* child = Sprite::createWithTexture(solid("child", 40, 40));
    child->setPosition(150, 50);  // out to the right of the parent, in the parent's space
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_NEAR(frame().pixelsFilled, 100 * 100 + 40 * 40, 0.5);
    parent->setVisitClip(Rect(0, 0, 50, 100));  // the parent's left half
    EXPECT_NEAR(frame().pixelsFilled, 50 * 100, 0.5) << "the child lies wholly outside the clip";
    std::vector<uint8_t> window = Renderer::instance().readPixels(0, 0, 480, 320);
    auto redAt = [&](int x, int y) { return int(window[(std::size_t(y) * 480 + x) * 4]); };
    EXPECT_EQ(redAt(70, 100), 200);
    EXPECT_EQ(redAt(130, 100), 0);
    parent->setVisitClip(Rect());
    EXPECT_EQ(frame().drawCalls, 0u) << "a clip without area draws nothing";
    parent->clearVisitClip();
    EXPECT_NEAR(frame().pixelsFilled, 100 * 100 + 40 * 40, 0.5);
}

TEST_F(FrameStatsTest, OpaquePicturesDrawTheSamePixelsWithoutBlending) {
    Scene* scene = runScene();
    LayerColor* back = LayerColor::create(Color4B{0, 0, 255, 255}, 480, 320);
    scene->addChild(back);
    Sprite* opaque = Sprite::createWithTexture(solid("opaque", 40, 40));
    opaque->setPosition(100, 100);
    Sprite* seeThrough = Sprite::createWithTexture(solid("half", 40, 40, 128));
    seeThrough->setPosition(200, 100);
    Sprite* faded = Sprite::createWithTexture(solid("opaque", 40, 40));
    faded->setOpacity(128);
    faded->setPosition(300, 100);
    for (Sprite* s : {opaque, seeThrough, faded}) scene->addChild(s);
    frame();
    std::vector<uint8_t> window = Renderer::instance().readPixels(0, 0, 480, 320);
    auto at = [&](int x, int y) {
        const uint8_t* p = &window[(std::size_t(y) * 480 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(100, 100), (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(at(10, 10), (std::vector<int>{0, 0, 255}));
    // Half see-through (by picture or by opacity) still lets the blue through.
    EXPECT_NEAR(at(200, 100)[2], 100 + 127, 2);
    EXPECT_NEAR(at(300, 100)[2], 100 + 127, 2);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the last draw blended";
}

struct CoverCase {
    const char* name;
    Rect top;       // a picture drawn over a small one and a blue window-sized layer
    float rotation;
    uint8_t alpha;  // the top picture's own alpha
    double pixels;  // filled in all
};

TEST_F(FrameStatsTest, WhatALaterOpaquePictureCoversIsNotDrawnAndThePictureStaysTheSame) {
    const double window = 480 * 320, small = 20 * 20;
    const CoverCase cases[] = {
        {"the bottom half, the whole width: the layer is cut back to the top half", {0, 0, 480, 160}, 0, 255, window},
        {"the whole window: nothing under it is drawn", {0, 0, 480, 320}, 0, 255, window},
        {"a square in the middle: the layer is drawn round it", {200, 100, 80, 80}, 0, 255, window},
        {"a square in a corner: the layer is drawn round it in two pieces", {0, 240, 80, 80}, 0, 255, window},
        {"a square of 400 pixels: too small to cut the layer for", {200, 100, 20, 20}, 0, 255, window + 400},
        {"the bottom half, see-through: all of the layer", {0, 0, 480, 160}, 0, 128, window * 1.5 + small},
        {"a square in the middle turned a little: the picture under it too", {200, 100, 80, 80}, 0.5f, 255,
         window + 6400 + small},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 480, 320));
        const Rect& r = c.top;
        Sprite* under = Sprite::createWithTexture(solid("small", 20, 20));
        under->setPosition(r.minX() + 10, r.midY());
        scene->addChild(under);
        Sprite* top = Sprite::createWithTexture(
            solid("top" + std::to_string(int(r.size.width)) + "x" + std::to_string(c.alpha), int(r.size.width),
                  int(r.size.height), c.alpha));
        top->setPosition(r.midX(), r.midY());
        top->setRotation(c.rotation);
        scene->addChild(top);
        EXPECT_NEAR(frame().pixelsFilled, c.pixels, 1);
        if (c.rotation != 0) continue;
        std::vector<uint8_t> window = Renderer::instance().readPixels(0, 0, 480, 320);
        auto at = [&](float x, float y) {
            const uint8_t* p = &window[(std::size_t(y) * 480 + std::size_t(x)) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        if (c.alpha == 255) {
            // Every pixel: the picture inside its rectangle, the layer all round it, no seam
            // where the layer's pieces meet.
            int wrong = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 480; ++x) {
                    const bool inside = r.containsPoint(Vec2(x + 0.5f, y + 0.5f));
                    wrong += at(float(x), float(y)) !=
                             (inside ? std::vector<int>{200, 200, 200} : std::vector<int>{0, 0, 255});
                }
            EXPECT_EQ(wrong, 0);
            continue;
        }
        for (Vec2 p : {Vec2(r.midX(), r.midY()), Vec2(r.minX() + 0.5f, r.minY() + 0.5f), Vec2(r.maxX() - 0.5f, r.maxY() - 0.5f)})
            EXPECT_NEAR(at(p.x, p.y)[2], 100 + 127, 2) << p.x << "," << p.y;
        for (Vec2 p : {Vec2(r.minX() - 0.5f, r.midY()), Vec2(r.midX(), r.maxY() + 0.5f)})
            if (p.x >= 0 && p.y < 320) { EXPECT_EQ(at(p.x, p.y), (std::vector<int>{0, 0, 255})) << p.x << "," << p.y; }
    }
}

// Tiles of a strip side by side hide together what none hides alone (a band across the middle
// of a picture too), also when many small opaque pictures are drawn after them.
TEST_F(FrameStatsTest, OpaqueTilesSideBySideCutBackWhatTheyCoverTogether) {
    struct TileCase {
        const char* name;
        Rect first, second;
        int smallOnTop;
    };
    const TileCase cases[] = {
        {"along the bottom", {0, 0, 240, 100}, {240, 0, 240, 100}, 0},
        {"up the left side", {0, 0, 100, 160}, {0, 160, 100, 160}, 0},
        {"across the middle: the layer drawn below and above them", {0, 110, 240, 100}, {240, 110, 240, 100}, 0},
        {"along the bottom, forty small pictures over them", {0, 0, 240, 100}, {240, 0, 240, 100}, 40},
    };
    const double window = 480 * 320;
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 480, 320));
        for (const Rect& r : {c.first, c.second}) {
            Sprite* tile = Sprite::createWithTexture(
                solid("tile" + std::to_string(int(r.size.width)), int(r.size.width), int(r.size.height)));
            tile->setPosition(r.midX(), r.midY());
            scene->addChild(tile);
        }
        for (int i = 0; i < c.smallOnTop; ++i) {
            Sprite* dot = Sprite::createWithTexture(solid("dot", 6, 6));
            dot->setPosition(130 + 8 * (i % 20), 200 + 8 * (i / 20));
            scene->addChild(dot);
        }
        EXPECT_NEAR(frame().pixelsFilled, window + c.smallOnTop * 36, 1);
        std::vector<uint8_t> px = Renderer::instance().readPixels(0, 0, 480, 320);
        auto at = [&](Vec2 p) {
            const uint8_t* q = &px[(std::size_t(p.y) * 480 + std::size_t(p.x)) * 4];
            return std::vector<int>{q[0], q[1], q[2]};
        };
        EXPECT_EQ(at(Vec2(c.second.minX() + 0.5f, c.second.minY() + 0.5f)), (std::vector<int>{200, 200, 200}));
        EXPECT_EQ(at(Vec2(c.first.minX() + 0.5f, c.first.minY() + 0.5f)), (std::vector<int>{200, 200, 200}));
        EXPECT_EQ(at(Vec2(300, 250)), (std::vector<int>{0, 0, 255})) << "the layer beside them";
        const Vec2 low(300, 20);
        const bool onTile = c.first.containsPoint(low) || c.second.containsPoint(low);
        EXPECT_EQ(at(low), onTile ? (std::vector<int>{200, 200, 200}) : (std::vector<int>{0, 0, 255})) << "under them";
    }
}

TEST_F(FrameStatsTest, ALargePictureDrawsOnlyItsVisiblePartsAndItsOpaqueMiddleHidesWhatIsUnder) {
    // 200 × 200: transparent but for a half see-through ring (60..140) round an opaque middle (80..120).
    std::vector<uint8_t> px(200 * 200 * 4, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            uint8_t* p = &px[(std::size_t(y) * 200 + x) * 4];
            const bool ring = x >= 60 && x < 140 && y >= 60 && y < 140, middle = x >= 80 && x < 120 && y >= 80 && y < 120;
            if (ring) p[0] = p[1] = p[2] = 200, p[3] = middle ? 255 : 128;
        }
    Scene* scene = runScene();
    Image image;
    image.initWithRawData(200, 200, px);
    Texture2D* texture = TextureCache::instance().addImage(&image, "ring");
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 480, 320));
    Sprite* under = Sprite::createWithTexture(solid("under", 20, 20));
    under->setPosition(240, 160);
    scene->addChild(under);
    Sprite* ring = Sprite::createWithTexture(texture);
    ring->setPosition(240, 160);  // the picture spans 140..340 × 60..260, its ring 200..280 × 120..200
    scene->addChild(ring);
    const double window = 480 * 320, filled = frame().pixelsFilled;
    // Not the whole 200 × 200 quad: at most the ring with a margin; the small picture under the middle is hidden.
    EXPECT_GE(filled, window + 80 * 80);
    EXPECT_LT(filled, window + 100 * 100);
    std::vector<uint8_t> shown = Renderer::instance().readPixels(0, 0, 480, 320);
    auto at = [&](int x, int y) {
        const uint8_t* p = &shown[(std::size_t(y) * 480 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(240, 160), (std::vector<int>{200, 200, 200})) << "the middle";
    EXPECT_EQ(at(221, 179), (std::vector<int>{200, 200, 200})) << "the middle's edge";
    EXPECT_NEAR(at(205, 160)[2], 100 + 127, 2) << "the ring over the layer";
    EXPECT_EQ(at(190, 160), (std::vector<int>{0, 0, 255})) << "beside the ring";
    EXPECT_EQ(at(150, 70), (std::vector<int>{0, 0, 255})) << "the picture's transparent corner";

    // Turned, it still draws only its visible parts, but hides nothing.
    ring->setRotation(30);
    EXPECT_NEAR(frame().pixelsFilled, filled + 20 * 20, 1);
}

TEST(FrameStatsFileTest, OneLineAFrameFromOneUnderTheHeader) {
    // The process id keeps two suites run at once on one machine from writing the same file.
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / ("carcare_frame_stats_" + std::to_string(getpid()) + ".csv");
    std::filesystem::remove(file);
    {
        carcare::DriverOptions options;
        options.width = 240;
        options.height = 160;
        options.frameStatsPath = file.string();
        carcare::Driver driver(options);  // the engine demo
        ASSERT_TRUE(driver.start());
        driver.step(3);
        EXPECT_EQ(driver.lastFrame().frame, 3u);
        EXPECT_GT(driver.lastFrame().drawCalls, 0u);
        EXPECT_NEAR(driver.lastFrame().overdraw, driver.lastFrame().pixelsFilled / (240.0 * 160.0), 1e-9);
    }
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,input_ms,update_ms,draw_ms,gpu_ms,draw_calls,texture_binds,pixels_filled,overdraw");
    std::vector<std::string> frames;
    while (std::getline(in, line)) frames.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(frames, (std::vector<std::string>{"1", "2", "3"}));
    in.close();
    std::filesystem::remove(file);
}

// Handlers that take a known time: touch, key and tilt handling lands in the next frame's
// input_ms, and a frame without input has none.
struct SlowHandler : TouchDelegate, KeypadDelegate, AccelerometerDelegate {
    static constexpr int kMs = 12;
    static void work() { std::this_thread::sleep_for(std::chrono::milliseconds(kMs)); }
    bool touchBegan(Touch*, Event*) override { return work(), true; }
    void touchEnded(Touch*, Event*) override { work(); }
    void keyBackClicked() override { work(); }
    void didAccelerate(const Acceleration&) override { work(); }
};

TEST(FrameStatsFileTest, InputHandlingIsCountedInTheFrameAfterIt) {
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "carcare_input_stats.csv";
    carcare::DriverOptions options;
    options.width = 240;
    options.height = 160;
    options.frameStatsPath = file.string();
    carcare::Driver driver(options);
    ASSERT_TRUE(driver.start());
    SlowHandler slow;
    Director* d = Director::getInstance();
    d->getTouchDispatcher()->addTargetedDelegate(&slow, -1000, true);
    d->getKeypadDispatcher()->addDelegate(&slow);
    driver.step(1);
    struct Case {
        const char* name;
        std::function<void()> input;
        int handlers;
    };
    const Case cases[] = {
        {"tap", [&] { driver.tap(Vec2(100, 100)); }, 2},
        {"back key", [&] { driver.key(carcare::Key::Back); }, 1},
        // The demo's layers take the accelerometer as they come on stage.
        {"tilt", [&] { d->getAccelerometer()->setDelegate(&slow), driver.tilt(0.1, 0, -0.99); }, 1},
    };
    for (const Case& c : cases) {
        c.input();
        driver.step(1);
        EXPECT_GE(driver.lastFrame().inputMs, c.handlers * SlowHandler::kMs) << c.name;
        driver.step(1);
        EXPECT_EQ(driver.lastFrame().inputMs, 0) << c.name << ": the frame after has no input";
    }
    d->getTouchDispatcher()->removeDelegate(&slow);
    d->getKeypadDispatcher()->removeDelegate(&slow);
    d->getAccelerometer()->setDelegate(nullptr);
    driver.shutdown();
    // The second column is input_ms: the tap's frame (the second) shows both handlers.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 2), "2,");
    EXPECT_GE(std::stod(line.substr(2)), 2 * SlowHandler::kMs);
}

}  // namespace

TEST_F(FrameStatsTest, AFrameOfThousandsOfSpritesIsSentInPartsAndDrawsEachInPlace) {
    // 3000 squares of 4 × 4 pixels side by side over the bottom of the window: more than one
    // part is sent; the first part all plain white, the later ones every other square red.
    Scene* scene = runScene();
    constexpr int kColumns = 120, kCount = 3000, kPlain = 2048;
    for (int i = 0; i < kCount; ++i) {
        Sprite* s = Sprite::createWithTexture(solid("tile", 4, 4));
        s->setPosition(float(i % kColumns * 4 + 2), float(i / kColumns * 4 + 2));
        if (i >= kPlain && i % 2) s->setColor(Color3B{255, 0, 0});
        scene->addChild(s);
    }
    const Renderer::FrameStats stats = frame();
    EXPECT_NEAR(stats.pixelsFilled, kCount * 16, 0.5);
    EXPECT_GT(stats.drawCalls, 1u);
    std::vector<uint8_t> window = Renderer::instance().readPixels(0, 0, 480, 320);
    auto at = [&](int i, int dx, int dy) {
        const uint8_t* p = &window[(std::size_t(i / kColumns * 4 + dy) * 480 + i % kColumns * 4 + dx) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> grey{200, 200, 200}, red{200, 0, 0};
    for (int i : {0, kPlain - 1, kPlain, kPlain + 1, kCount - 2, kCount - 1})
        for (int corner : {0, 3}) EXPECT_EQ(at(i, corner, corner), i >= kPlain && i % 2 ? red : grey) << i;
    EXPECT_EQ(at(kCount, 1, 1), (std::vector<int>{0, 0, 0})) << "nothing past the last square";
}

// A backdrop baked into one picture shows the window's pixels as its layers drawn one by one
// would, for one window-full of pixels, and is baked again only when the window or its
// context changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "EngineTest.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/BakedBackdrop.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

class BakedBackdropTest : public testsupport::EngineTest {
protected:
    // Every texel another colour and alpha: a picture shown half a pixel off, or resampled,
    // gives other pixels.
    static Texture2D* gradient() {
        const int w = 61, h = 47;
        std::vector<uint8_t> px(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
                p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 5), p[2] = uint8_t((x * 7 + y * 3) % 256);
                p[3] = uint8_t(std::min(255, 60 + (x + y) * 2));
            }
        Image image;
        image.initWithRawData(w, h, px);
        return TextureCache::instance().addImage(&image, "gradient");
    }

    // A sky bleeding past the design box, pictures scaled and turned, a see-through band.
    BakedBackdrop* backdropIn(Scene* scene) {
        BakedBackdrop* backdrop = BakedBackdrop::create();
        LayerColor* sky = LayerColor::create(Color4B{40, 110, 210, 255}, 900, 700);
        sky->setPosition(-210, -190);
        backdrop->addChild(sky);
        Layer* stage = Layer::create();
        stage->setScale(1.13f);
        stage->setPosition(7, -3);
        backdrop->addChild(stage);
        Sprite* big = Sprite::createWithTexture(gradient());
        big->setPosition(190, 150);
        big->setScale(3.3f);
        stage->addChild(big);
        Sprite* turned = Sprite::createWithTexture(gradient());
        turned->setPosition(360, 90);
        turned->setRotation(20);
        turned->setScale(1.5f);
        stage->addChild(turned);
        LayerColor* band = LayerColor::create(Color4B{255, 230, 0, 100}, 150, 60);
        band->setPosition(40, 220);
        backdrop->addChild(band);
        scene->addChild(backdrop);
        return backdrop;
    }

    std::vector<uint8_t> window() {
        const Size frame = Director::getInstance()->getFrameSize();
        return Renderer::instance().readPixels(0, 0, int(frame.width), int(frame.height));
    }
    // The window drawn layer by layer, then from the picture: the largest channel difference
    // (in the columns from `fromColumn` on).
    int differenceBakedAndNot(BakedBackdrop* backdrop, int fromColumn = 0) {
        backdrop->setBaking(false);
        runFrames(1);
        const std::vector<uint8_t> layers = window();
        backdrop->setBaking(true);
        runFrames(1);
        const std::vector<uint8_t> baked = window();
        return mostDifferent(layers, baked, fromColumn);
    }
    static int mostDifferent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int fromColumn = 0) {
        EXPECT_EQ(a.size(), b.size());
        const std::size_t row = std::size_t(Director::getInstance()->getFrameSize().width) * 4;
        int most = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (i % row >= std::size_t(fromColumn) * 4) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
    static void setWindow(Size pixels, Size design, ResolutionPolicy policy) {
        Director* d = Director::getInstance();
        d->setFrameSize(pixels);
        d->setDesignResolutionSize(design.width, design.height, policy);
        d->layoutScenesAgain();
    }
};

struct WindowCase {
    const char* name;
    Size pixels, design;
    ResolutionPolicy policy;
};

TEST_F(BakedBackdropTest, ShowsTheLayersPixelsForOneWindowFullAtEveryShape) {
    const WindowCase cases[] = {
        {"the design box", {480, 320}, {480, 320}, ResolutionPolicy::NoBorder},
        {"cropped top and bottom", {480, 250}, {480, 320}, ResolutionPolicy::NoBorder},
        {"two pixels a point", {460, 300}, {240, 160}, ResolutionPolicy::NoBorder},
        {"a fraction of a pixel a point", {301, 203}, {480, 320}, ResolutionPolicy::NoBorder},
        {"letterboxed, room around the box", {400, 317}, {480, 320}, ResolutionPolicy::ShowAll},
    };
    Scene* scene = runScene();
    BakedBackdrop* backdrop = backdropIn(scene);
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        setWindow(c.pixels, c.design, c.policy);
        EXPECT_LE(differenceBakedAndNot(backdrop), 1);
        ASSERT_NE(backdrop->getPicture(), nullptr);
        EXPECT_EQ(backdrop->getPicture()->getPixelsWide(), int(c.pixels.width));
        EXPECT_EQ(backdrop->getPicture()->getPixelsHigh(), int(c.pixels.height));
        runFrames(1);
        const Renderer::FrameStats& steady = Renderer::instance().thisFrameStats();
        EXPECT_NEAR(steady.pixelsFilled, c.pixels.width * c.pixels.height, 1) << "one window-full";
        EXPECT_EQ(steady.drawCalls, 1u);
    }
}

TEST_F(BakedBackdropTest, BakedAgainOnlyWhenTheWindowTheLayersOrTheContextChange) {
    Scene* scene = runScene();
    BakedBackdrop* backdrop = backdropIn(scene);
    runFrames(3);
    EXPECT_EQ(backdrop->bakeCount(), 1u) << "steady frames show the same picture";

    // A scene sliding in (a transition) moves the picture with it, not baked again; what its
    // layers hold past the window at rest is not in it.
    scene->setPosition(130, 0);
    EXPECT_LE(differenceBakedAndNot(backdrop, 130), 1);
    const unsigned afterSlide = backdrop->bakeCount();
    runFrames(2);
    EXPECT_EQ(backdrop->bakeCount(), afterSlide);
    scene->setPosition(0, 0);

    setWindow({420, 300}, {480, 320}, ResolutionPolicy::NoBorder);
    runFrames(2);
    EXPECT_EQ(backdrop->bakeCount(), afterSlide + 1) << "a new window";

    // A layer changed and said so.
    backdrop->getChildren()[0]->setColor(Color3B{200, 40, 40});
    backdrop->setNeedsBake();
    runFrames(1);
    EXPECT_EQ(backdrop->bakeCount(), afterSlide + 2);
    EXPECT_EQ(window()[0], 200) << "the new colour shows";

    // A lost context: no copy kept for it, drawn again from its layers.
    RenderTexture::snapshotAll();
    EXPECT_EQ(RenderTexture::savedBytes(), 0u);
    for (Texture2D* t : Texture2D::allTextures()) glDeleteTextures(1, std::vector<GLuint>{t->getName()}.data());
    reloadGLResources();
    runFrames(1);
    EXPECT_EQ(backdrop->bakeCount(), afterSlide + 3);
    EXPECT_LE(differenceBakedAndNot(backdrop), 1);
}

TEST_F(BakedBackdropTest, DrawnIntoAnotherPictureTheLayersDrawAsTheyAreAndLeavingLetsThePictureGo) {
    Scene* scene = runScene();
    const std::size_t before = RenderTexture::liveCount();
    BakedBackdrop* backdrop = backdropIn(scene);
    runFrames(1);
    EXPECT_EQ(RenderTexture::liveCount(), before + 1);

    backdrop->setBaking(false);
    runFrames(1);
    const std::vector<uint8_t> layers = window();
    backdrop->setBaking(true);
    runFrames(1);
    // A snapshot of the scene into a picture of its own holds the layers, not the window's picture.
    RenderTexture* shot = RenderTexture::create(480, 320, 1);
    shot->beginWithClear(0, 0, 0, 1);
    scene->visit();
    shot->end();
    EXPECT_LE(mostDifferent(shot->readPixels(), layers), 1);

    backdrop->setBaking(true);
    runFrames(1);
    RefPtr<BakedBackdrop> kept(backdrop);
    backdrop->removeFromParent();
    EXPECT_EQ(backdrop->getPicture(), nullptr) << "the window-sized picture goes with the station";
    EXPECT_EQ(RenderTexture::liveCount(), before);
}

// Layers that stay where they are in the scene (a station's background layer, a floor in its
// station layer) stood in for: the same pixels, and they draw themselves again when the picture
// does not show them.
TEST_F(BakedBackdropTest, StandsInForLayersLeftInTheirPlaceInTheScene) {
    Scene* scene = runScene();
    LayerColor* sky = LayerColor::create(Color4B{40, 110, 210, 255}, 900, 700);
    sky->setPosition(-210, -190);
    scene->addChild(sky);
    Layer* station = Layer::create();
    station->setScale(1.13f);
    station->setPosition(7, -3);
    scene->addChild(station);
    Sprite* floor = Sprite::createWithTexture(gradient());
    floor->setPosition(190, 60);
    floor->setScale(3.3f);
    station->addChild(floor, 5);
    Sprite* onTop = Sprite::createWithTexture(gradient());
    onTop->setPosition(300, 200);
    station->addChild(onTop, 6);
    BakedBackdrop* backdrop = BakedBackdrop::create();
    scene->addChild(backdrop, -1);
    backdrop->standIn({sky, floor});

    EXPECT_LE(differenceBakedAndNot(backdrop), 1);
    runFrames(1);
    // The picture, then the one sprite left to draw.
    EXPECT_NEAR(Renderer::instance().thisFrameStats().pixelsFilled, 480 * 320 + 61 * 47 * 1.13 * 1.13, 1);
    EXPECT_EQ(Renderer::instance().thisFrameStats().drawCalls, 2u);

    const unsigned bakes = backdrop->bakeCount();
    floor->setPositionX(150);
    runFrames(2);
    EXPECT_EQ(backdrop->bakeCount(), bakes + 1) << "baked again once for the move";
    EXPECT_LE(differenceBakedAndNot(backdrop), 1) << "moved";

    // Hidden, the backdrop leaves its layers to draw themselves.
    runFrames(1);
    const std::vector<uint8_t> baked = window();
    backdrop->setVisible(false);
    runFrames(1);
    EXPECT_LE(mostDifferent(window(), baked), 1);

    // A layer given to another scene draws itself there, and is no longer in the picture.
    backdrop->setVisible(true);
    runFrames(1);
    RefPtr<Scene> other(Scene::create());
    RefPtr<Sprite> keep(floor);
    floor->removeFromParent();
    other->addChild(floor);
    EXPECT_LE(differenceBakedAndNot(backdrop), 1);
    Director::getInstance()->replaceScene(other.get());
    runFrames(2);
    EXPECT_GT(Renderer::instance().thisFrameStats().pixelsFilled, 20000) << "the floor, drawn by itself";
}

// Under an opaque bar across the top the picture can never be seen: told so, it bakes and
// draws only the rest, and the window shows the same pixels (the bar's edge at a fraction of
// a pixel included).
TEST_F(BakedBackdropTest, ShownOnlyWhereNothingOpaqueLiesOverIt) {
    Scene* scene = runScene();
    BakedBackdrop* backdrop = backdropIn(scene);
    const float foot = 213.4f;
    // Drawn in a part of the window of its own (a canvas under the bar): the renderer sends what
    // came before it, so the bar can no longer cut the picture back.
    Node* canvas = Node::create();
    canvas->setVisitClip(Rect(0, 0, 480, foot));
    canvas->addChild(Sprite::createWithTexture(gradient()));
    scene->addChild(canvas);
    LayerColor* bar = LayerColor::create(Color4B{250, 120, 20, 255}, 480, 320 - foot);
    bar->setPosition(0, foot);
    scene->addChild(bar);
    setWindow({960, 640}, {480, 320}, ResolutionPolicy::NoBorder);
    runFrames(1);
    const double wholeBakePixels = Renderer::instance().thisFrameStats().pixelsFilled;
    runFrames(1);
    const std::vector<uint8_t> whole = window();
    const double wholePixels = Renderer::instance().thisFrameStats().pixelsFilled;

    backdrop->setShownArea(Rect(0, 0, 480, foot + 1));
    runFrames(1);
    const double bakedPixels = Renderer::instance().thisFrameStats().pixelsFilled;
    EXPECT_EQ(mostDifferent(whole, window()), 0);
    runFrames(1);
    EXPECT_EQ(mostDifferent(whole, window()), 0);
    const double hidden = 960.0 * (640 - 2 * (foot + 1));
    EXPECT_NEAR(Renderer::instance().thisFrameStats().pixelsFilled, wholePixels - hidden, 960) << "the bar's part left out";
    EXPECT_LT(bakedPixels, wholeBakePixels - 1.5 * hidden) << "and not baked either";
    EXPECT_EQ(backdrop->bakeCount(), 2u);
    runFrames(2);
    EXPECT_EQ(backdrop->bakeCount(), 2u);
}

}  // namespace

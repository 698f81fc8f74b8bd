// A node drawn from one picture of itself shows the window's pixels as its parts drawn one by
// one would, for fewer pixels, hides what lies behind where it is opaque, and is drawn again
// only when its size on the window, its children or its context change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "EngineTest.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Flattened.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

class FlattenedTest : public testsupport::EngineTest {
protected:
    // Every texel another colour; alpha from clear at the left to opaque at the right, so a
    // part drawn twice, shifted or left out changes pixels.
    static Texture2D* picture(const char* name, int w, int h, int seed) {
        std::vector<uint8_t> px(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
                p[0] = uint8_t(x * 4 + seed), p[1] = uint8_t(y * 5), p[2] = uint8_t((x * 7 + y * 3 + seed) % 256);
                p[3] = uint8_t(x < w / 3 ? x * 6 : 255);
            }
        Image image;
        image.initWithRawData(w, h, px);
        return TextureCache::instance().addImage(&image, name);
    }

    // A sky, and over it a body with a picture under it (z below zero) and one over it: the
    // body's own picture is see-through at its left, its under-picture opaque but at its left.
    void build(Scene* scene) {
        LayerColor* sky = LayerColor::create(Color4B{40, 110, 210, 255}, 480, 320);
        scene->addChild(sky);
        Layer* stage = Layer::create();
        stage->setScale(1.25f);
        scene->addChild(stage);
        m_body = Sprite::createWithTexture(picture("body", 200, 80, 0));
        m_body->setAnchorPoint(Vec2(0, 0));
        m_body->setPosition(40, 60);
        stage->addChild(m_body);
        Sprite* under = Sprite::createWithTexture(picture("under", 200, 80, 90));
        under->setAnchorPoint(Vec2(0, 0));
        m_body->addChild(under, -1);
        Sprite* over = Sprite::createWithTexture(picture("over", 40, 30, 170));
        over->setPosition(150, 40);
        m_body->addChild(over, 1);
    }

    std::vector<uint8_t> window() {
        const Size frame = Director::getInstance()->getFrameSize();
        return Renderer::instance().readPixels(0, 0, int(frame.width), int(frame.height));
    }
    static int mostDifferent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        EXPECT_EQ(a.size(), b.size());
        int most = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
    static void setWindow(Size pixels) {
        Director* d = Director::getInstance();
        d->setFrameSize(pixels);
        d->setDesignResolutionSize(480, 320, ResolutionPolicy::NoBorder);
        d->layoutScenesAgain();
    }
    // The window with the parts drawn one by one and the pixels filled for it.
    std::vector<uint8_t> unflattened(double* pixels) {
        runFrames(1);
        *pixels = Renderer::instance().thisFrameStats().pixelsFilled;
        return window();
    }

    Sprite* m_body = nullptr;
};

TEST_F(FlattenedTest, ShowsThePartsPixelsForFewerPixelsAtEveryWindow) {
    const Size windows[] = {{480, 320}, {960, 640}, {301, 203}, {1210, 810}};
    Scene* scene = runScene();
    build(scene);
    for (const Size& w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << "x" << w.height);
        setWindow(w);
        double partsPixels = 0;
        const std::vector<uint8_t> parts = unflattened(&partsPixels);
        Flattened* flat = Flattened::create();
        m_body->addChild(flat, 100);
        runFrames(2);
        EXPECT_LE(mostDifferent(parts, window()), 2) << "the same pixels, but for rounding";
        // Two of the three layers over the body's box left out, less what the sky saved already
        // under the opaque under-picture, and the sky now left out behind the picture.
        const double bodyPixels = 200 * 80 * 1.25 * 1.25 * (w.width / 480) * (w.width / 480);
        EXPECT_LT(Renderer::instance().thisFrameStats().pixelsFilled, partsPixels - 0.2 * bodyPixels);
        flat->removeFromParent();
        runFrames(1);
        EXPECT_EQ(mostDifferent(parts, window()), 0) << "taken away, the parts draw themselves again";
    }
}

TEST_F(FlattenedTest, DrawnAgainOnlyWhenItsSizeItsChildrenOrTheContextChange) {
    Scene* scene = runScene();
    build(scene);
    setWindow({960, 640});
    Flattened* flat = Flattened::create();
    m_body->addChild(flat, 100);
    runFrames(3);
    EXPECT_EQ(flat->bakeCount(), 1u) << "steady frames show the same picture";

    // Moved by whole pixels (a bounce), the picture moves with the node.
    m_body->setPositionY(62);
    runFrames(1);
    EXPECT_EQ(flat->bakeCount(), 1u);
    const std::vector<uint8_t> moved = window();
    Flattened* kept = flat;
    kept->retain();
    flat->removeFromParent();
    double pixels = 0;
    EXPECT_LE(mostDifferent(unflattened(&pixels), moved), 2) << "moved with the node";
    m_body->addChild(flat, 100);
    kept->release();

    m_body->getChildren()[0]->setScale(0.5f);
    flat->setNeedsBake();
    runFrames(1);
    EXPECT_EQ(flat->bakeCount(), 2u) << "told of a change inside";
    m_body->addChild(Sprite::createWithTexture(picture("more", 20, 20, 30)), 2);
    runFrames(1);
    EXPECT_EQ(flat->bakeCount(), 3u) << "a child added";
    m_body->getParent()->setScale(1.5f);
    runFrames(1);
    EXPECT_EQ(flat->bakeCount(), 4u) << "larger on the window";
    setWindow({480, 320});
    runFrames(1);
    EXPECT_EQ(flat->bakeCount(), 5u) << "a new window";

    // A lost context: no copy kept for it, drawn again from its parts.
    RenderTexture::snapshotAll();
    EXPECT_EQ(RenderTexture::savedBytes(), 0u);
    for (Texture2D* t : Texture2D::allTextures()) glDeleteTextures(1, std::vector<GLuint>{t->getName()}.data());
    reloadGLResources();
    runFrames(1);
    EXPECT_EQ(flat->bakeCount(), 6u);
}

TEST_F(FlattenedTest, IntoOtherPicturesAndWhileFadingThePartsDrawThemselves) {
    Scene* scene = runScene();
    build(scene);
    setWindow({480, 320});
    double pixels = 0;
    const std::vector<uint8_t> parts = unflattened(&pixels);
    Flattened* flat = Flattened::create();
    m_body->addChild(flat, 100);
    runFrames(2);

    // A snapshot of the scene (a screenshot, a hand-off) holds the parts, drawn once each.
    RenderTexture* shot = RenderTexture::create(480, 320, 1);
    shot->beginWithClear(0, 0, 0, 1);
    scene->visit();
    shot->end();
    EXPECT_EQ(mostDifferent(shot->readPixels(), parts), 0);

    // Not at full opacity, the parts draw as they are, that same frame.
    m_body->setCascadeOpacityEnabled(true);
    m_body->setOpacity(128);
    runFrames(1);
    const std::vector<uint8_t> faded = window();
    flat->setVisible(false);
    runFrames(1);
    EXPECT_EQ(mostDifferent(faded, window()), 0);
    EXPECT_NE(mostDifferent(faded, parts), 0) << "the body shows faded";
}

}  // namespace

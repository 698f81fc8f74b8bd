// The window held as one picture while what it shows stands still: the same pixels as the
// nodes drawn one by one, about one window-full a frame, and given up the frame anything under
// it changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "RampPictures.h"
#include "engine/action/Actions.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/StillScreen.h"

using namespace engine;

namespace {

constexpr int kW = 480, kH = 320;

using testsupport::picture;
using testsupport::ramp;

class StillScreenTest : public testsupport::EngineTest {
protected:
    // Ground, a blended cloud, a picture that changes and a render texture; the still screen
    // over them all.
    void build() {
        Scene* scene = runScene();
        Sprite* ground = picture("still-ground", Color4B{230, 180, 90, 255}, Vec2(kW / 2, kH / 2), kW, kH);
        ground->setBlendFunc(BlendFunc::disabled());
        scene->addChild(ground);
        scene->addChild(picture("still-cloud", Color4B{250, 250, 255, 200}, Vec2(140, 200)));
        m_changing = picture("still-changing", Color4B{40, 90, 240, 230}, Vec2(300, 120));
        scene->addChild(m_changing);
        m_paint = RenderTexture::create(100, 60);
        m_paint->beginWithClear(0.8f, 0.1f, 0.3f, 1);
        m_paint->end();
        m_paint->setPosition(380, 250);
        scene->addChild(m_paint);
        m_still = StillScreen::create();
        scene->addChild(m_still, 5);
    }
    std::vector<uint8_t> window() { return Renderer::instance().readPixels(0, 0, kW, kH); }
    double filled() const { return Renderer::instance().thisFrameStats().pixelsFilled; }
    // The same frame with every node drawing itself (the still screen out of the way).
    std::vector<uint8_t> drawnLive() {
        m_still->setVisible(false);
        runFrames(1);
        std::vector<uint8_t> live = window();
        m_still->setVisible(true);
        return live;
    }

    Sprite* m_changing = nullptr;
    RenderTexture* m_paint = nullptr;
    StillScreen* m_still = nullptr;
};

TEST_F(StillScreenTest, AStillWindowIsOnePictureOfTheSamePixels) {
    build();
    runFrames(1);
    const double live = filled();
    runFrames(2);
    ASSERT_TRUE(m_still->isHolding());
    EXPECT_NEAR(filled(), double(kW) * kH, 1);
    EXPECT_LT(filled(), live);
    const std::vector<uint8_t> held = window();
    EXPECT_EQ(held, drawnLive());
    // Held on, it is not copied again.
    runFrames(2);
    const unsigned copies = m_still->copyCount();
    runFrames(10);
    EXPECT_EQ(m_still->copyCount(), copies);
    EXPECT_EQ(window(), held);
}

struct ChangeCase {
    const char* name;
    std::function<void(Sprite*, RenderTexture*)> change;
};

TEST_F(StillScreenTest, AnyChangeUnderItShowsAtOnceAndIsHeldAgainOnceStill) {
    const ChangeCase cases[] = {
        {"moved", [](Sprite* s, RenderTexture*) { s->setPosition(s->getPosition() + Vec2(7, -3)); }},
        {"faded", [](Sprite* s, RenderTexture*) { s->setOpacity(120); }},
        {"coloured", [](Sprite* s, RenderTexture*) { s->setColor(Color3B{255, 80, 80}); }},
        {"tinted", [](Sprite* s, RenderTexture*) { s->setTint(Color3B{120, 120, 120}); }},
        {"hidden", [](Sprite* s, RenderTexture*) { s->setVisible(false); }},
        {"another picture", [](Sprite* s, RenderTexture*) {
             s->setTexture(ramp("still-other", 120, 90, Color4B{20, 240, 60, 255}));
         }},
        {"a child added", [](Sprite* s, RenderTexture*) {
             s->addChild(picture("still-child", Color4B{250, 250, 20, 255}, Vec2(10, 10), 30, 30));
         }},
        {"its render texture drawn into", [](Sprite*, RenderTexture* rt) { rt->clear(0.1f, 0.9f, 0.2f, 1); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        runFrames(3);
        ASSERT_TRUE(m_still->isHolding());
        c.change(m_changing, m_paint);
        runFrames(1);
        EXPECT_FALSE(m_still->isHolding());
        const std::vector<uint8_t> changed = window();
        EXPECT_EQ(changed, drawnLive());
        runFrames(3);
        EXPECT_TRUE(m_still->isHolding());
        EXPECT_EQ(window(), changed);
    }
}

TEST_F(StillScreenTest, NothingIsCopiedWhileAnActionRuns) {
    build();
    m_changing->runAction(MoveBy::create(0.5f, Vec2(60, 20)));
    const unsigned before = m_still->copyCount();
    for (int i = 0; i < 25; ++i) {
        runFrames(1);
        EXPECT_FALSE(m_still->isHolding()) << "frame " << i;
    }
    EXPECT_EQ(m_still->copyCount(), before);
    runFrames(10);
    EXPECT_TRUE(m_still->isHolding());
}

TEST_F(StillScreenTest, UnderAPopUpItWaitsUnlessToldOtherwise) {
    build();
    // Something drawn after it: a copy then would cost what it covers.
    Sprite* over = picture("still-over", Color4B{250, 20, 20, 255}, Vec2(100, 100), 40, 40);
    Director::getInstance()->getRunningScene()->addChild(over, 6);
    runFrames(4);
    EXPECT_FALSE(m_still->isHolding());
    EXPECT_EQ(m_still->copyCount(), 0u);
    m_still->setCopiedOnlyOnTop(false);
    runFrames(3);
    EXPECT_TRUE(m_still->isHolding());
    EXPECT_EQ(window(), drawnLive());
}

TEST_F(StillScreenTest, ADimmerOverItDarkensItsPictureAsItDarkensTheNodes) {
    build();
    runFrames(3);
    ASSERT_TRUE(m_still->isHolding());
    // Copied undimmed, then darkened with the nodes beneath the dimmer as the dark fades in.
    LayerColor* dimmer = LayerColor::create(Color4B{0, 0, 0, 0});
    dimmer->setDimsBeneath(true);
    Director::getInstance()->getRunningScene()->addChild(dimmer, 9);
    const uint8_t darks[] = {40, 150};
    std::vector<uint8_t> held[2];
    for (int i = 0; i < 2; ++i) {
        dimmer->setOpacity(darks[i]);
        runFrames(1);
        EXPECT_TRUE(m_still->isHolding()) << int(darks[i]);
        held[i] = window();
    }
    m_still->setVisible(false);
    for (int i = 0; i < 2; ++i) {
        dimmer->setOpacity(darks[i]);
        runFrames(1);
        const std::vector<uint8_t> live = window();
        int most = 0;
        for (std::size_t k = 0; k < live.size(); ++k)
            if (k % 4 != 3) most = std::max(most, std::abs(int(held[i][k]) - int(live[k])));
        // One darkening of the picture against one of each node: rounding apart.
        EXPECT_LE(most, 2) << int(darks[i]);
    }
    m_still->setVisible(true);
    // Made under the dark, it would be darkened twice: it is not made there.
    m_still->release();
    const unsigned copies = m_still->copyCount();
    runFrames(4);
    EXPECT_EQ(m_still->copyCount(), copies);
    EXPECT_FALSE(m_still->isHolding());
}

}  // namespace

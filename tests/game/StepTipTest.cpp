// The step tip: a dimmed window, a panel, and an OK button that leads on exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "StationFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Language.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/TW_OilTipLayer.h"
#include "game/support/SHPopLayer.h"
#include "hosts/desktop/driver/Looks.h"

using namespace engine;

namespace {

// Searches the tree depth first, testing a node before its children, and returns the first menu
// item met, or null when there is none. Called on the tip it gives the OK button; called on the
// station it could give the button below instead.
MenuItem* findItem(Node* node) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) return item;
    for (Node* child : node->getChildren())
        if (MenuItem* found = findItem(child)) return found;
    return nullptr;
}

// Counts lines that contain the text, not occurrences: the comparison adds 0 or 1 per line, so a
// line holding the text twice still counts once.
int countIn(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

// Puts the tip over a station whose own button counts every press that gets through to it. Tests
// call start first, then showTip, then act through m_driver and read the trace and the running
// scene.
class StepTipTest : public StationFixture {
protected:
    // A white station with a window-sized button under the tip.
    void start(int frameW, int frameH) {
        startDriver(frameW, frameH);
        // A fatal assertion inside startDriver returns from startDriver alone, so its outcome is
        // checked here before the scene is built on a driver that may not be running.
        ASSERT_FALSE(HasFatalFailure());

        m_station = Scene::create();
        m_station->addChild(LayerColor::create(Color4B{255, 255, 255, 255}));
        MenuItem* below = MenuItem::create([this](Ref*) { ++m_belowPresses; });
        // With its anchor and its menu both at the origin, the button reaches from the window's
        // corner over the whole window size, so a touch passing through the tip at any point would
        // raise m_belowPresses.
        below->setAnchorPoint(Vec2(0, 0));
        below->setContentSize(Director::getInstance()->getWinSize());
        Menu* menu = Menu::createWithItems({below});
        menu->setPosition(0, 0);
        m_station->addChild(menu);
        Director::getInstance()->runWithScene(m_station.get());
        m_driver->step(1);
    }
    // The type chooses where OK leads: 1 to the automatic wash, 2 to the manual one. The station
    // owns the returned tip, so a test that reads it after it has removed itself must hold a
    // reference of its own.
    TW_OilTipLayer* showTip(int type) {
        TW_OilTipLayer* tip = TW_OilTipLayer::create(type);
        m_station->addChild(tip, 10);
        m_driver->runSeconds(0.4);  // dimmer and panel animations are over
        return tip;
    }
    // The station is released before the base fixture tears down. DimmerCoversTheWholeWindow also
    // calls this by hand, so it has to bear running more than once.
    void TearDown() override {
        m_station = nullptr;
        StationFixture::TearDown();
    }
    // Gives the centre of OK in world points, as the driver's tap takes them. Take it while the
    // tip is still on the station, because the button is looked up through the tip.
    Vec2 okPoint(TW_OilTipLayer* tip) {
        MenuItem* ok = findItem(tip);
        return ok->convertToWorldSpace(Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2));
    }

    // A strong reference, so the station outlives its replacement as the running scene and can
    // still be compared with it.
    RefPtr<Scene> m_station;
    int m_belowPresses = 0;
};

TEST_F(StepTipTest, TwoQuickOkPressesMakeOneSceneChange) {
    start(480, 320);
    TW_OilTipLayer* tip = showTip(2);
    // The tip leaves the station on the first press. Without this reference, reading its parent
    // afterwards could touch a freed object.
    RefPtr<TW_OilTipLayer> watch(tip);
    const Vec2 ok = okPoint(tip);
    m_driver->tap(ok);
    m_driver->step(2);
    // The same stored point is pressed two frames later, while the change set off by the first
    // press is still under way.
    m_driver->tap(ok);
    m_driver->runSeconds(0.2);
    EXPECT_EQ(watch->getParent(), nullptr) << "the tip removes itself before the transition";
    // During the fade the running scene is the transition itself, so 0.2 seconds in is early
    // enough to catch it. After one more second the destination must have taken its place.
    EXPECT_NE(dynamic_cast<TransitionFade*>(Director::getInstance()->getRunningScene()), nullptr);
    m_driver->runSeconds(1.0);
    Scene* arrived = Director::getInstance()->getRunningScene();
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(dynamic_cast<TransitionScene*>(arrived), nullptr);
    ASSERT_FALSE(arrived->getChildren().empty());
    bool manualWash = false;
    for (Node* child : arrived->getChildren()) manualWash |= dynamic_cast<ManualWashCarScene*>(child) != nullptr;
    EXPECT_TRUE(manualWash);
    m_driver->runSeconds(1.0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), arrived) << "a second change followed";
    // One click sound for two presses shows that the second did not run the button's action again,
    // even if no second scene change came of it.
    EXPECT_EQ(countIn(m_trace, "audio playEffect sub_button.wav"), 1);
    EXPECT_EQ(m_belowPresses, 0);
}

// Type 1 must arrive at the automatic wash with its phase at 1. The wash is looked for among the
// direct children of the scene that is running once the fade is over.
TEST_F(StepTipTest, TypeOneLeadsToTheFirstPassOfTheAutomaticWash) {
    start(480, 320);
    TW_OilTipLayer* tip = showTip(1);
    m_driver->tap(okPoint(tip));
    m_driver->runSeconds(1.0);
    Scene* arrived = Director::getInstance()->getRunningScene();
    ASSERT_NE(arrived, nullptr);
    AutoWashCarScene* wash = nullptr;
    for (Node* child : arrived->getChildren())
        if (auto* w = dynamic_cast<AutoWashCarScene*>(child)) wash = w;
    ASSERT_NE(wash, nullptr);
    EXPECT_EQ(wash->getPhase(), 1);
    // The car node the wash made up for itself holds render textures of this GL context.
    GameSharedService::getGameInstance()->reset();
}

// A child who cannot read sees what comes next: two pictures of the next station's tools on
// the panel, clear of the words and of OK, on a wide window too.
TEST_F(StepTipTest, ThePanelShowsTheNextStationsTools) {
    start(2400, 1080);
    // Builds a world box from two opposite corners of the node. Taking the smaller coordinate and
    // the absolute difference keeps the size positive when a parent or the node itself is
    // mirrored; a rotated node would not be measured rightly.
    auto box = [](Node* n) {
        const Vec2 a = n->convertToWorldSpace(Vec2(0, 0));
        const Vec2 b = n->convertToWorldSpace(Vec2(n->getContentSize().width, n->getContentSize().height));
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    };
    const struct {
        int type;
        const char* pictures[2];
    } cases[] = {{1, {"10011.png", "pentou.png"}}, {2, {"penwuD.png", "haimianD.png"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TW_OilTipLayer* tip = showTip(c.type);
        MenuItem* ok = findItem(tip);
        // OK sits in a menu and the menu sits on the panel, so the panel is two parents up.
        // Another layer between them would break this lookup.
        Node* panel = ok->getParent()->getParent();
        const Rect panelBox = box(panel), okBox = box(ok);
        for (int i = 0; i < 2; ++i) {
            // The two pictures carry consecutive tags from kNextPictureTag up. Sprites with a
            // lower tag on the panel are taken to be words, which is how the inner loop tells them
            // apart.
            auto* picture = dynamic_cast<Sprite*>(panel->getChildByTag(TW_OilTipLayer::kNextPictureTag + i));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->getTexture(), TextureCache::instance().textureForKey(c.pictures[i]));
            EXPECT_TRUE(picture->isVisible());
            const Rect p = box(picture);
            EXPECT_GE(p.size.width, 20);
            EXPECT_TRUE(panelBox.containsPoint(Vec2(p.minX(), p.minY())) && panelBox.containsPoint(Vec2(p.maxX(), p.maxY())));
            EXPECT_FALSE(p.intersectsRect(okBox)) << "clear of OK";
            for (Node* other : panel->getChildren())
                if (auto* words = dynamic_cast<Sprite*>(other); words && words->getTag() < TW_OilTipLayer::kNextPictureTag) {
                    EXPECT_FALSE(p.intersectsRect(box(words))) << "clear of the words";
                }
        }
        // The old tip goes before the next type is shown, so that two tips do not lie on the
        // station at once.
        tip->removeFromParent();
        m_driver->step(1);
    }
}

// "Tank is full!" in the device's language: on a Japanese device the panel shows the words
// picture's Japanese copy, whose pixels are not the English ones.
TEST_F(StepTipTest, OnAJapaneseDeviceThePanelsWordsAreJapanese) {
    start(1440, 960);
    std::vector<uint8_t> shown[2];
    for (int ja = 0; ja < 2; ++ja) {
        // The language is set before the tip is created, so that the tip picks its words picture
        // under it. Round 0 is English, round 1 Japanese.
        setLanguageOverride(ja ? "ja" : "en");
        TW_OilTipLayer* tip = showTip(2);
        Node* panel = findItem(tip)->getParent()->getParent();
        Sprite* words = nullptr;
        for (Node* child : panel->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child); s && s->getTag() < TW_OilTipLayer::kNextPictureTag) words = s;
        ASSERT_NE(words, nullptr);
        ASSERT_NE(words->getTexture(), nullptr);
        const std::string path = words->getTexture()->getPath();
        // Compares the last 13 characters of the path with the Japanese copy's ending. The match
        // must be true in round 1 and false in round 0, so one line checks both languages.
        EXPECT_EQ(path.substr(path.size() - std::string("3x/ja/zi2.png").size()) == "3x/ja/zi2.png", ja == 1) << path;
        const Rect window(Director::getInstance()->getVisibleOrigin(), Director::getInstance()->getVisibleSize());
        // The drawn pixels are kept for each language, so the last check proves that the pictures
        // themselves differ and not just their paths.
        shown[ja] = carcare::drawInWindow(m_station.get(), window, words).px;
        tip->removeFromParent();
        m_driver->step(1);
    }
    setLanguageOverride("");
    EXPECT_NE(shown[0], shown[1]);
}

TEST_F(StepTipTest, DimmerCoversTheWholeWindow) {
    struct Case { int w, h; };
    // Three window shapes, 16:9, 3:2 and 4:3, so that a dimmer sized for one of them would leave
    // an edge of another uncovered.
    for (Case c : {Case{960, 540}, Case{480, 320}, Case{640, 480}}) {
        start(c.w, c.h);
        showTip(2);
        m_driver->step(1);
        const std::vector<uint8_t> px = m_driver->readWindow();
        ASSERT_EQ(px.size(), std::size_t(c.w) * c.h * 4);
        // White under black at 150 / 255: every edge pixel is the same grey.
        const int expected = int(255 * (1 - 150 / 255.0) + 0.5);
        // The four corners and the middles of the four edges, where a dimmer that is too small or
        // off centre shows first.
        for (auto [x, y] : {std::pair{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}, {c.w / 2, 0}, {0, c.h / 2},
                            {c.w - 1, c.h / 2}, {c.w / 2, c.h - 1}}) {
            // Four bytes a pixel, row after row: in the 480 wide window the point (479, 0) starts
            // at byte 1916. Red alone is enough, as white under black gives equal channels, here
            // 105.
            const int r = px[(std::size_t(y) * c.w + x) * 4];
            EXPECT_NEAR(r, expected, 3) << c.w << "x" << c.h << " at " << x << "," << y;
        }
        // Ends this round's driver so that the next start can open a window of another size.
        TearDown();
    }
}

// Both taps land near opposite corners of the window, off the panel. The tip has to swallow them:
// it stays on the station, no scene change starts and the button below counts nothing.
TEST_F(StepTipTest, TouchOutsideThePanelDoesNothing) {
    start(480, 320);
    TW_OilTipLayer* tip = showTip(2);
    m_driver->tap(Vec2(10, 10));
    m_driver->tap(Vec2(470, 310));
    m_driver->runSeconds(0.5);
    EXPECT_EQ(tip->getParent(), m_station.get());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m_station.get());
    EXPECT_EQ(m_belowPresses, 0);
    EXPECT_EQ(countIn(m_trace, "host showAD false"), 1);
}

TEST_F(StepTipTest, LoadCbAsksForTheFullScreenAd) {
    start(480, 320);
    TW_OilTipLayer* tip = showTip(2);
    EXPECT_EQ(countIn(m_trace, "host showADInterstritial"), 0);
    // The callback goes through the scheduler with a 0.1 second delay, and 0.2 seconds of play let
    // it fire. The zero count just before shows that putting up the tip does not ask for the ad by
    // itself.
    tip->scheduleOnce(&TW_OilTipLayer::loadCB, 0.1f);
    m_driver->runSeconds(0.2);
    EXPECT_EQ(countIn(m_trace, "host showADInterstritial"), 1);
}

}  // namespace

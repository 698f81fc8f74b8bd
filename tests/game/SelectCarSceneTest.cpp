// The car selection as a child meets it: arrows, the cars at the side, next, back and the pick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/SelectCarScene.h"
#include "game/scenes/StartScene.h"
#include "game/support/SHIndicatorScale.h"
#include "game/support/SHScrollPageScale.h"

using namespace engine;

namespace {

// Drives the launched game to the car selection and works it with taps, drags and the back key, as
// a finger would. Each test starts with pickSeries(), which goes through the start screen, and
// then finds the carousel, cars and buttons by looking into the running scene. Results are read
// from the carousel's page, the director's running and next scenes, the shared game state, and
// counted host calls and log lines. Slides and fades take time, so the driver must run on after an
// action before the next one.
class SelectCarSceneTest : public LaunchFixture {
protected:
    void TearDown() override {
        // The tap writes into m_log, a member of this class, so it comes off before the base class
        // shuts the game down.
        setLogTap(nullptr);
        LaunchFixture::TearDown();
    }
    // Launch, press play, wait for the cards, pick card `series`, wait for the slide.
    SelectCarScene* pickSeries(int series) {
        launch();
        // Set after launch(), so m_log holds nothing from the launch itself.
        setLogTap([this](const std::string& line) { m_log.push_back(line); });
        m_driver->step(2);
        StartScene* start = probe::onStage<StartScene>();
        // Null here or at the end means the expected screen didn't come up, so callers assert on
        // the result before using it.
        if (!start) return nullptr;
        m_driver->tap(probe::centre(start->getPlayItem()));
        m_driver->runSeconds(0.6);
        m_driver->tap(probe::centre(start->getSeriesItem(series)));
        m_driver->runSeconds(0.4);
        return probe::onStage<SelectCarScene>();
    }
    // Looked up anew at each call, since a scene change replaces the carousel; null when the
    // running scene has none.
    SHScrollPageScale* carousel() const { return probe::onStage<SHScrollPageScale>(); }
    // The car button of page k (tag 9000 + k).
    MenuItem* car(int k) const {
        return probe::findIf<MenuItem>(carousel(), [k](MenuItem* m) { return m->getTag() == 9000 + k; });
    }
    MenuItem* item(const char* normalFile) const {
        // Finds a button by its picture: the cache gives the same texture for the same file, so
        // comparing pointers is enough. The result is the first match in the running scene, or
        // null if no button shows that picture.
        Texture2D* picture = TextureCache::instance().addImage(normalFile);
        return probe::findIf<MenuItemSprite>(Director::getInstance()->getRunningScene(), [picture](MenuItemSprite* m) {
            auto* normal = dynamic_cast<Sprite*>(m->getNormalImage());
            return normal && normal->getTexture() == picture;
        });
    }
    // Station layers built since launch (each writes this marker when its keypad base starts).
    int stationsBuilt() const { return probe::countContaining(m_log, "~~~~~~~~~~~~~~~1"); }

    // Grows through the whole test, so tests compare counts taken before and after an action.
    std::vector<std::string> m_log;
};

// Walks from the first page to the last with the right arrow and back with the left one, checking
// the carousel, the page indicator and both arrows on the way.
TEST_F(SelectCarSceneTest, ArrowsHideThemselvesAtTheEnds) {
    SelectCarScene* s = pickSeries(1);
    ASSERT_TRUE(s);
    EXPECT_EQ(count("host showAD true"), 1);
    EXPECT_EQ(count("host loadChartBoost"), 1);
    MenuItem* left = s->getLeftItem();
    MenuItem* right = s->getRightItem();
    // A fingertip wide each, flush with the sides of the screen and clear of the board's middle.
    for (MenuItem* arrow : {left, right}) {
        const Vec2 a = arrow->convertToWorldSpace(Vec2(0, 0));
        const Vec2 b = arrow->convertToWorldSpace(Vec2(arrow->getContentSize().width, arrow->getContentSize().height));
        EXPECT_GE(b.x - a.x, 44);
        EXPECT_GE(b.y - a.y, 44);
        EXPECT_GE(a.x, 0);
        EXPECT_LE(b.x, 480);
        // The left arrow starts within 2 points of the left edge, or the right arrow ends within 2
        // points of the right edge, on a screen 480 points wide.
        EXPECT_TRUE(a.x < 2 || b.x > 478) << "at a side";
    }
    // The rows follow the walk: each is checked first, then the right arrow is tapped to reach the
    // next. The last row has no right arrow, so nothing is tapped there.
    const struct { int page; bool left, right; } expected[] = {
        {0, false, true}, {1, true, true}, {2, true, true}, {3, true, true}, {4, true, false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.page);
        EXPECT_EQ(carousel()->getCurrentPage(), e.page);
        EXPECT_EQ(probe::onStage<SHIndicatorScale>()->getCurrentPage(), e.page);
        EXPECT_EQ(left->isVisible(), e.left);
        EXPECT_EQ(right->isVisible(), e.right);
        if (e.right) m_driver->tap(probe::centre(right));
        // Lets the page slide finish; the next row reads the page and the arrows as they stand
        // after it.
        m_driver->runSeconds(0.35);
    }
    // A hidden node still has a position, so the tap lands exactly where the arrow was.
    const Vec2 rightAt = probe::centre(right);
    m_driver->tap(rightAt);  // hidden: nothing happens
    EXPECT_EQ(carousel()->getCurrentPage(), 4);
    for (int page = 3; page >= 0; --page) {
        m_driver->tap(probe::centre(left));
        m_driver->runSeconds(0.35);
        EXPECT_EQ(carousel()->getCurrentPage(), page);
    }
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
}

// A swipe across the carousel turns the page like the arrows, even when it starts on the centred
// car (which then is not picked); a short or mostly upward slide (here on the car at the side,
// which a tap does not pick) does nothing.
TEST_F(SelectCarSceneTest, ASidewaysSwipeTurnsThePage) {
    ASSERT_TRUE(pickSeries(1));
    // The cases share one carousel and build on each other: pages go 0, 1, 2, 1 and then stay at 1
    // for the two slides that must do nothing. Changing or reordering a row shifts the ones after
    // it.
    const struct {
        const char* name;
        Vec2 delta;
        int page;
        int startOn;  // the car page the finger starts on, relative to the current one
    } cases[] = {
        {"to the left", {-120, 0}, 1, 0}, {"again", {-100, 10}, 2, 0},  {"to the right", {110, -5}, 1, 0},
        {"too short", {-30, 0}, 1, -1},   {"upwards", {-50, 60}, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With page 1 current, a startOn of -1 begins the slide on car 0, at the left side.
        const Vec2 from = probe::centre(car(carousel()->getCurrentPage() + c.startOn));
        m_driver->drag(from, from + c.delta, 0.2);
        m_driver->runSeconds(0.35);
        EXPECT_EQ(carousel()->getCurrentPage(), c.page);
        // A pick would leave a transition waiting as the next scene, so null means none has begun.
        EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr) << "no car is picked by a swipe";
        EXPECT_NE(probe::onStage<SelectCarScene>(), nullptr);
    }
}

TEST_F(SelectCarSceneTest, TappingACarAtTheSideNeitherPicksItNorMovesTheCarousel) {
    SelectCarScene* s = pickSeries(2);
    ASSERT_TRUE(s);
    // Moves to page 1 first, so there is a car on both sides, 0 and 2.
    m_driver->tap(probe::centre(s->getRightItem()));
    m_driver->runSeconds(0.35);
    ASSERT_EQ(carousel()->getCurrentPage(), 1);
    GameSharedService* state = GameSharedService::getGameInstance();
    const int selectedBefore = state->m_nSelectedCar;
    for (int side : {0, 2}) {
        SCOPED_TRACE(side);
        const Vec2 at = probe::centre(car(side));
        // Makes sure the side car's centre is on screen; a tap outside it would hit nothing and
        // the test would pass without proving anything.
        ASSERT_GT(at.x, 0);
        ASSERT_LT(at.x, 480);
        m_driver->tap(at);
        m_driver->step(1);
        EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
        EXPECT_EQ(carousel()->getCurrentPage(), 1);
        // Only a frame has been stepped since the tap, so a slide that had just begun would show
        // as a running action even if the page number hadn't changed yet.
        for (const auto& p : carousel()->getPagesArray()) EXPECT_EQ(p->numberOfRunningActions(), 0u);
        EXPECT_EQ(state->m_nSelectedCar, selectedBefore);
    }
    EXPECT_NE(probe::onStage<SelectCarScene>(), nullptr);
}

TEST_F(SelectCarSceneTest, NextPressedTwiceWithinATenthMakesOneSceneChange) {
    ASSERT_TRUE(pickSeries(1));
    // Baselines for the station marker and the ad call, so only what follows the two taps is
    // counted.
    const int before = stationsBuilt();
    const int adsHiddenBefore = count("host showAD false");
    MenuItem* next = item("next1.png");
    ASSERT_TRUE(next);
    m_driver->tap(probe::centre(next));
    // Three frames put the second tap shortly after the first, while the change to the next scene
    // is still going on.
    m_driver->step(3);
    m_driver->tap(probe::centre(next));
    m_driver->runSeconds(0.6);
    EXPECT_EQ(stationsBuilt() - before, 1);
    EXPECT_EQ(count("host showAD false") - adsHiddenBefore, 1) << "one refuel station";
    EXPECT_NE(probe::onStage<RefuelScene>(), nullptr);
    // No arrow was pressed, so the car taken along is the one on page 0.
    EXPECT_EQ(GameSharedService::getGameInstance()->m_nSelectedCar, 0);
}

TEST_F(SelectCarSceneTest, SeriesThreePageTwoShowsCarThirteenAndTappingItStoresTwo) {
    SelectCarScene* s = pickSeries(3);
    ASSERT_TRUE(s);
    for (int i = 0; i < 2; ++i) {
        m_driver->tap(probe::centre(s->getRightItem()));
        m_driver->runSeconds(0.35);
    }
    ASSERT_EQ(carousel()->getCurrentPage(), 2);
    // Each page shows its car: series 3 holds cars 11 to 15.
    for (int k = 0; k < 5; ++k) {
        // Car numbers run on across the series, five to each: (3 - 1) × 5 + k + 1 gives 11 for
        // page 0 and 15 for page 4.
        Texture2D* expected = TextureCache::instance().addImage("che" + std::to_string(11 + k) + ".png");
        // Searches only below this page's button, so a picture on a neighbouring page can't
        // satisfy the check.
        Sprite* picture = probe::findIf<Sprite>(car(k), [&](Sprite* p) { return p->getTexture() == expected; });
        EXPECT_TRUE(picture) << "page " << k << " should show che" << 11 + k << ".png";
    }
    const Vec2 middle = probe::centre(car(2));
    // 210 is in the carousel's own coordinates, so the point is converted back from screen space
    // before comparing.
    EXPECT_NEAR(carousel()->convertToNodeSpace(middle).x, 210, 1e-3) << "the centred car is in the middle of the view";

    m_driver->tap(middle);
    GameSharedService* state = GameSharedService::getGameInstance();
    // The state keeps the page within the series, not the car's overall number; with series 3 the
    // two combine to 2 × 5 + 2 + 1 = 13.
    EXPECT_EQ(state->m_nSelectedCar, 2);
    EXPECT_EQ((state->m_nCarSeries - 1) * 5 + state->m_nSelectedCar + 1, 13);
    // While the change is under way the next scene is the fade itself, and the cast gives null for
    // any other kind of transition.
    auto* fade = dynamic_cast<TransitionFade*>(Director::getInstance()->getNextScene());
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    // Longer than the 0.3 second fade, so the refuel station is the running scene by the time it
    // is looked up.
    m_driver->runSeconds(0.5);
    EXPECT_NE(probe::onStage<RefuelScene>(), nullptr);
}

TEST_F(SelectCarSceneTest, BackFadesToANewStartScreen) {
    ASSERT_TRUE(pickSeries(4));
    MenuItem* back = item("back_1.png");
    ASSERT_TRUE(back);
    m_driver->tap(probe::centre(back));
    auto* fade = dynamic_cast<TransitionFade*>(Director::getInstance()->getNextScene());
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    m_driver->runSeconds(0.5);
    StartScene* start = probe::onStage<StartScene>();
    ASSERT_TRUE(start);
    // pickSeries() left the earlier start screen at its cards; a visible play button shows that
    // this one begins from the start.
    EXPECT_TRUE(start->getPlayItem()->isVisible());
}

TEST_F(SelectCarSceneTest, BackKeyOnEveryScreenAsksForTheExitDialogAndChangesNothing) {
    ASSERT_TRUE(pickSeries(2));
    GameSharedService* state = GameSharedService::getGameInstance();
    // A value other than 0, so a key press that reset the choice would be noticed.
    state->m_nSelectedCar = 3;
    // The car selection first, then the start screen reached through its back button.
    for (const char* screen : {"car selection", "start"}) {
        SCOPED_TRACE(screen);
        // Taken anew on each pass, because going back to the start screen between the passes is
        // allowed to change them.
        const int series = state->m_nCarSeries, car = state->m_nSelectedCar, pass = state->m_nAutoWashPhase;
        const bool music = state->m_bMusicOn;
        Scene* running = Director::getInstance()->getRunningScene();
        const int dialogs = count("host showExitConfirmDlg");
        m_driver->key(carcare::Key::Back);
        // Time enough for a 0.3 second fade, had the key started one, to replace the running scene
        // and be caught below.
        m_driver->runSeconds(0.5);
        EXPECT_EQ(count("host showExitConfirmDlg") - dialogs, 1);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), running);
        EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
        EXPECT_EQ(state->m_nCarSeries, series);
        EXPECT_EQ(state->m_nSelectedCar, car);
        EXPECT_EQ(state->m_nAutoWashPhase, pass);
        EXPECT_EQ(state->m_bMusicOn, music);

        // This leads from the first screen to the second. Where the running scene has no such
        // button, item() gives null and the tap is skipped.
        if (MenuItem* back = item("back_1.png")) m_driver->tap(probe::centre(back));
        m_driver->runSeconds(0.5);
        ASSERT_TRUE(probe::onStage<StartScene>());
    }
}

}  // namespace

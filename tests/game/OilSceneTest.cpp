// The oil change played with a finger: gears dragged into the engine, the can touched and tipped
// by tilt or touch, the gauge, the power button, the engine sounds and the step tip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PackWithout.h"
#include "RewardProbe.h"
#include "ScreenProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/OilScene.h"
#include "game/scenes/TW_OilTipLayer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Starts a driver on an empty scene for each test; enter() then puts the station on stage and the
// helpers play it through touches and tilts. The helpers read m_oil, so they need enter() first.
// Their ASSERT checks leave only the helper itself: the calling test goes on after a failure.
class OilSceneTest : public StationFixture {
protected:
    void SetUp() override { startDriver(); }
    void TearDown() override {
        // m_oil is a plain pointer into the scene, so it is cleared before the driver and its
        // scene go away.
        m_oil = nullptr;
        StationFixture::TearDown();
    }
    // 960 × 640 pixels: 480 × 320 points at two pixels a point.
    void startDriver(const std::string& assets = "") {
        StationFixture::startDriver(960, 640, assets);
        // A fatal failure inside the base startDriver returns only from that function, so it has
        // to be asked for here before a scene is run on a driver that may not have started.
        if (!HasFatalFailure()) runEmptyScene();
    }
    void enter() {
        Scene* scene = OilScene::scene();
        // The station is looked up in the new scene itself, before the director gets it; the two
        // frames after replaceScene let the change take effect.
        m_oil = probe::find<OilScene>(scene);
        ASSERT_NE(m_oil, nullptr);
        Director::getInstance()->replaceScene(scene);
        m_driver->step(2);
    }
    // Runs the whole fixture cycle inside a test. Loops that expect a sound exactly once per case
    // rely on the trace starting over here. Pointers taken from the station before this call are
    // no longer valid after it.
    void restart() {
        TearDown();
        SetUp();
        enter();
    }

    Vec2 world(Vec2 layerPoint) const { return m_oil->convertToWorldSpace(layerPoint); }
    // Grabs gear n near its right edge (the 100-point touch box of the gear to its left reaches
    // over its left half) and lets go with its centre at `to` (layer points).
    void dragGearTo(int n, Vec2 to) {
        KXTouchableSprite* gear = m_oil->getChiLun(n);
        ASSERT_NE(gear, nullptr);
        // The finger goes down 4 points inside the right edge. The same offset is added to the
        // start and to the end, so the gear's centre, not the finger, ends at the wanted point.
        const Vec2 grip(gear->getContentSize().width / 2 - 4, 0);
        const Vec2 from = world(gear->getPosition() + grip);
        const Vec2 end = world(to + grip);
        m_driver->down(from);
        // Ten moves, one frame apart, and the tenth lands exactly on the end point, so the release
        // adds no jump.
        for (int i = 1; i <= 10; ++i) {
            m_driver->step(1);
            m_driver->move(from + (end - from) * (float(i) / 10));
        }
        m_driver->up(end);
        // Time for the gear to settle in its place or to travel back home before a caller reads
        // its position.
        m_driver->runSeconds(0.35);
    }
    void placeAllGears() {
        for (int n = 1; n <= 5; ++n) dragGearTo(n, OilScene::chiLunTarget(n));
    }
    // Touches the can and, once it stands over the filler, tips it all the way by tilting.
    void bringCan() {
        ASSERT_NE(m_oil->getOilCan(), nullptr);
        // The can has to be still waiting: after its flight getOilCan returns null and the check
        // above fails. 0.4 seconds cover the flight to the filler.
        m_driver->tap(probe::centre(m_oil->getOilCan()));
        m_driver->runSeconds(0.4);
    }
    void fillOil() {
        bringCan();
        m_driver->tilt(-1.0, 0, -1);
        // The pouring sprite disappears only after the tank is full and the can has left, so its
        // absence ends the wait. The limit of 600 frames is ten seconds; a can that never empties
        // runs into it and fails the check below.
        for (int i = 0; i < 60 * 10 && m_oil->getOilPourSprite(); ++i) m_driver->step(1);
        ASSERT_EQ(m_oil->getOilPercent(), 100);
    }
    int countTrace(const std::string& text) const { return probe::countContaining(m_trace, text); }
    // Collects the number behind the arrow of each matching trace line, in the order played, so
    // back() is the latest sound. The number is what a stopEffect line can be matched with.
    std::vector<unsigned> effectIds(const std::string& file) const {
        std::vector<unsigned> ids;
        const std::string key = "audio playEffect " + file + " -> ";
        for (const auto& l : m_trace)
            if (auto at = l.find(key); at != std::string::npos)
                ids.push_back(unsigned(std::atoi(l.c_str() + at + key.size())));
        return ids;
    }
    // Red channel of the window at a design point (two pixels a point, rows top to bottom).
    int redAt(Vec2 p) {
        const std::vector<uint8_t> px = m_driver->readWindow();
        // Design points count up from the bottom while rows count down from the top, hence the
        // flip. The point (10, 20) gives x = 20 and y = 639 - 40 = 599, and its red byte is at
        // (599 × 960 + 20) × 4, four bytes to a pixel.
        const int x = int(p.x * 2), y = 640 - 1 - int(p.y * 2);
        return px[(std::size_t(y) * 960 + std::size_t(x)) * 4];
    }
    // Looks only at the direct children of the running scene, since the tip is laid over the
    // station and not into it. Returns null as long as no tip is shown.
    TW_OilTipLayer* tip() const {
        for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<TW_OilTipLayer*>(child)) return t;
        return nullptr;
    }

    OilScene* m_oil = nullptr;
};

TEST_F(OilSceneTest, TheBayIsLaidOutAsTheChildFindsIt) {
    enter();
    Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_EQ(scene->getChildrenCount(), 2u) << "background, then the station";
    EXPECT_EQ(scene->getChildren()[1], m_oil);
    EXPECT_EQ(countTrace("host showAD"), 0) << "this station leaves the banner alone";

    // Gear 1 in the top-right corner (a little in from both edges), each next one directly to its
    // left, all at one height.
    const float gap = OilScene::kEdgeGap;
    // The right edge of the gear being checked. It moves left by each gear's width, so the gears
    // must touch without a gap; the height is taken from gear 1 for all of them, which puts their
    // centres on one line even where sizes differ.
    float right = 480 - gap;
    for (int n = 1; n <= 5; ++n) {
        KXTouchableSprite* gear = m_oil->getChiLun(n);
        ASSERT_NE(gear, nullptr);
        const Size s = gear->getContentSize();
        EXPECT_FLOAT_EQ(gear->getPositionX(), right - s.width / 2) << n;
        EXPECT_FLOAT_EQ(gear->getPositionY(), 320 - gap - m_oil->getChiLun(1)->getContentSize().height / 2) << n;
        EXPECT_EQ(gear->getPosition(), m_oil->getChiLunHome(n));
        EXPECT_EQ(gear->getZOrder(), 3);
        right -= s.width;
    }
    EXPECT_EQ(m_oil->getEngineSprite()->getZOrder(), 0);
    EXPECT_EQ(m_oil->getEngineSprite()->convertToWorldSpace(Vec2()), Vec2(0, 0));

    ProgressTimer* gauge = m_oil->getOilProgress();
    EXPECT_EQ(gauge->getZOrder(), 2);
    // The sums further down take this point as the middle of the gauge's bottom edge: 81.5 plus
    // its height is its top, 340.5 plus half its width its right side.
    EXPECT_EQ(gauge->getPosition(), Vec2(340.5f, 81.5f));
    EXPECT_FLOAT_EQ(gauge->getPercentage(), 0);
    KXTouchableSprite* can = m_oil->getOilCan();
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->getZOrder(), 4);
    // On the right, between the radiator's top and the gears' row: clear of both.
    const float rowBottom = 320 - gap - m_oil->getChiLun(1)->getContentSize().height;
    // Halfway between the radiator's top and the lower edge of gear 1. The power button is
    // expected at the same height, as it takes over the can's place.
    const float overRadiator = (OilScene::kRadiator.maxY() + rowBottom) / 2;
    EXPECT_EQ(can->getPosition(), Vec2(480 - gap - can->getContentSize().width / 2, overRadiator));
    EXPECT_FALSE(can->boundingBox().intersectsRect(OilScene::kRadiator));
    // Over the filler, at most as high as the gauge's top plus 170 points, and under the row of
    // gears waiting at the top: the can there covers none of them.
    const Vec2 pourAt = m_oil->getPourPosition();
    EXPECT_EQ(pourAt.x, 340.5f + 6 + gauge->getContentSize().width / 2);
    EXPECT_LE(pourAt.y, 81.5f + 170);
    const Size canSize = can->getContentSize();
    // The area the can will cover once it hangs centred over the filler, worked out here because
    // it has not flown there yet.
    const engine::Rect canThere(pourAt.x - canSize.width / 2, pourAt.y - canSize.height / 2, canSize.width, canSize.height);
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(canThere.intersectsRect(carcare::worldBounds(m_oil->getChiLun(n)))) << "gear " << n;
    // The can's picture and the gauge's each keep two clear points at that edge.
    EXPECT_GE(canThere.origin.y, 81.5f + gauge->getContentSize().height - 4) << "nor the gauge";
    EXPECT_FALSE(canThere.intersectsRect(can->boundingBox())) << "the can flies to it, clear of where it waited";

    // The pouring can exists from the start, already in its place, but hidden and deaf to touch
    // and tilt. It is switched on when the waiting can arrives.
    KXPourOutAccelerateSprite* pour = m_oil->getOilPourSprite();
    ASSERT_NE(pour, nullptr);
    EXPECT_FALSE(pour->isVisible());
    EXPECT_FALSE(pour->isTouchEnabled());
    EXPECT_FALSE(pour->getAccelerometerStatu());
    EXPECT_EQ(pour->getPosition(), m_oil->getPourPosition());
    EXPECT_EQ(pour->getMinAngle(), -120);
    MenuItem* power = m_oil->getPowerItem();
    EXPECT_FALSE(power->isVisible());
    // Where the can waited, once the can and the gears have left: clear of the radiator too.
    EXPECT_EQ(power->getPosition(), Vec2(480 - gap - power->getContentSize().width / 2, overRadiator));
    EXPECT_FALSE(power->boundingBox().intersectsRect(OilScene::kRadiator));
}

TEST_F(OilSceneTest, AGearSnapsWithinItsOwnSizeAroundItsOwnTargetOnly) {
    // One release: the gear that is dragged, the gear whose target is aimed at, and the offset
    // from that target. The offset is given in half widths and half heights so that the cases fit
    // gears of different sizes; extra adds plain points on top.
    struct Case {
        const char* name;
        int gear;
        int at;
        float dxHalfW, dyHalfH, extra;
        bool snaps;
    };
    // The release point is target(at) + (dxHalfW × w/2 + extra, dyHalfH × h/2).
    const Case cases[] = {
        {"dead centre", 1, 1, 0, 0, 0, true},
        {"right border", 2, 2, 1, 0, 0, true},
        {"bottom-left corner", 3, 3, -1, -1, 0, true},
        {"one point right of the box", 4, 4, 1, 0, 1, false},
        {"one point left of the box", 5, 5, -1, 0, -1, false},
        {"another gear's place", 1, 2, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        KXTouchableSprite* gear = m_oil->getChiLun(c.gear);
        const Size s = gear->getContentSize();
        const Vec2 release =
            OilScene::chiLunTarget(c.at) + Vec2(c.dxHalfW * s.width / 2 + c.extra, c.dyHalfH * s.height / 2);
        dragGearTo(c.gear, release);
        // A gear that misses goes back to its own home, also when it was dropped exactly on
        // another gear's place.
        const Vec2 rest = c.snaps ? OilScene::chiLunTarget(c.gear) : m_oil->getChiLunHome(c.gear);
        EXPECT_NEAR(gear->getPositionX(), rest.x, 1e-3);
        EXPECT_NEAR(gear->getPositionY(), rest.y, 1e-3);
        EXPECT_EQ(m_oil->getChiLunPlaced(), c.snaps ? 1 : 0);
        EXPECT_EQ(countTrace("playEffect gear.wav"), c.snaps ? 1 : 0) << "a click when it goes in";
        EXPECT_EQ(gear->isTouchEnabled(), !c.snaps);
        // Placed gears stay put; gears sent home can be dragged again.
        const Vec2 before = gear->getPosition();
        const Vec2 grip(s.width / 2 - 4, 0);
        m_driver->drag(world(before + grip), world(before + grip + Vec2(-40, -40)), 0.2);
        // Read straight after the drag, without waiting: a gear that can still be dragged flies
        // home again, and a moment later its position would equal the old one in both cases.
        EXPECT_EQ(gear->getPosition() == before, c.snaps);
    }
}

TEST_F(OilSceneTest, TheGearWhosePictureIsUnderTheFingerIsTheOneThatMoves) {
    enter();
    // The gears touch; a small gear's 100-point hit box reaches over its neighbours' middles.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const Vec2 at = world(m_oil->getChiLun(n)->getPosition());
        // Pulled from its very middle, where a neighbour's hit box also reaches. The positions are
        // compared at once, before the gear has returned.
        m_driver->drag(at, at + Vec2(0, -60), 0.2);
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(m_oil->getChiLun(k)->getPosition() != m_oil->getChiLunHome(k), k == n) << "gear " << k;
        m_driver->runSeconds(0.4);
        // Fatal, because the next round takes it for granted that the other gears are at home.
        ASSERT_EQ(m_oil->getChiLun(n)->getPosition(), m_oil->getChiLunHome(n)) << "back home";
    }
}

TEST_F(OilSceneTest, TheGaugeFillsOnlyWhilePouringAndTheCanLeavesTheTickAfterItIsFull) {
    enter();
    KXTouchableSprite* can = m_oil->getOilCan();
    m_driver->tap(probe::centre(can));
    // Nine frames are 0.15 seconds, which catches the can in the middle of its flight.
    m_driver->step(9);
    EXPECT_GT(can->getPosition().distance(m_oil->getOilCanHome()), 30) << "on its way";
    m_driver->tap(m_oil->convertToWorldSpace(can->getPosition()));  // a second touch on the way
    // The can is gone after this wait, so the checks below ask the station for it and no longer
    // use the local pointer.
    m_driver->runSeconds(0.3);
    EXPECT_EQ(m_oil->getOilCan(), nullptr) << "arrived and replaced";
    KXPourOutAccelerateSprite* pour = m_oil->getOilPourSprite();
    ASSERT_NE(pour, nullptr);
    EXPECT_TRUE(pour->isVisible());
    EXPECT_TRUE(pour->isTouchEnabled());
    EXPECT_TRUE(pour->getAccelerometerStatu());
    ASSERT_NE(pour->getTipSprite(), nullptr);
    EXPECT_EQ(pour->getTipSprite()->getParent(), m_oil);
    // The hint sits at z-order 5 among the station's children, so counting that order shows
    // whether the second touch produced another one.
    EXPECT_EQ(std::count_if(m_oil->getChildren().begin(), m_oil->getChildren().end(),
                            [&](Node* n) { return n->getZOrder() == 5; }),
              1)
        << "one hint";

    m_driver->runSeconds(2);
    EXPECT_EQ(m_oil->getOilPercent(), 0) << "nothing flows before the can is tipped";
    ProgressTimer* gauge = m_oil->getOilProgress();
    // Sampled at half height: the spot is dark while the gauge is empty and shows oil once it is
    // full, so one point serves both checks.
    const Vec2 gaugeMiddle = world(gauge->getPosition() + Vec2(0, gauge->getContentSize().height / 2));
    EXPECT_LT(redAt(gaugeMiddle), 120) << "the empty tube is dark";
    EXPECT_EQ(m_oil->getChildByTag(OilScene::kOilStreamTag), nullptr);

    m_driver->tilt(-1.0, 0, -1);
    m_driver->step(59);
    // The can turns 2 degrees a frame: 59 frames give 118, one frame short of its limit of 120.
    // The stream is already running at this angle.
    EXPECT_FLOAT_EQ(pour->getRotation(), -118);
    Node* stream = m_oil->getChildByTag(OilScene::kOilStreamTag);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getZOrder(), 0);
    EXPECT_EQ(pour->getTipSprite(), nullptr);
    // Once oil flows the hint is gone and a touch no longer matters; the tilt has taken over.
    EXPECT_FALSE(pour->isTouchEnabled());
    EXPECT_EQ(countTrace("playEffect pour_loop.wav loop"), 1) << "the glug starts with the stream";

    std::vector<float> levels{m_oil->getOilProgress()->getPercentage()};
    // Stays -1 until the gauge first reads 100, is 0 in that frame and then counts up, including
    // the frame in which the can starts to leave.
    int framesAtFull = -1;
    // An action on the pouring can means it has begun to leave, which ends the loop; before that
    // it must not have moved.
    for (int i = 0; i < 60 * 10 && !pour->numberOfRunningActions(); ++i) {
        m_driver->step(1);
        levels.push_back(m_oil->getOilProgress()->getPercentage());
        if (framesAtFull < 0 && m_oil->getOilPercent() >= 100)
            framesAtFull = 0;
        else if (framesAtFull >= 0)
            ++framesAtFull;
        if (!pour->numberOfRunningActions()) {
            EXPECT_EQ(pour->getPosition(), m_oil->getPourPosition()) << "it waits until the tick after full";
        }
    }
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 100);
    // A tick is longer than a frame, so no frame may show two steps at once, and the level may
    // never fall.
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const float step = levels[i] - levels[i - 1];
        EXPECT_TRUE(step == 0 || step == 1) << "frame " << i << ": " << levels[i - 1] << " -> " << levels[i];
    }
    // 0.06 s ticks on 1/60 s frames: the next tick comes 3 or 4 frames later.
    EXPECT_GE(framesAtFull, 3);
    EXPECT_LE(framesAtFull, 4);
    // The stream is the same node as before, only hidden, so looking it up by its tag does not
    // tell whether oil is flowing; its visibility does.
    EXPECT_EQ(m_oil->getChildByTag(OilScene::kOilStreamTag), stream);
    EXPECT_FALSE(stream->isVisible());
    EXPECT_EQ(countTrace("stopEffect"), 1) << "and stops when the tank is full";
    m_driver->runSeconds(0.35);
    EXPECT_EQ(m_oil->getOilPourSprite(), nullptr) << "left to the right and removed";
    EXPECT_GT(redAt(gaugeMiddle), 200) << "the tube shows the oil";
    // A further second shows that the gauge stops at 100 and does not count on.
    m_driver->runSeconds(1);
    EXPECT_EQ(m_oil->getOilPercent(), 100);
    // Where the can stood: nothing is there to touch any more.
    m_driver->tap(world(m_oil->getOilCanHome()));
    m_driver->runSeconds(0.5);
    EXPECT_EQ(m_oil->getOilPercent(), 100);
}

TEST_F(OilSceneTest, TouchingTheWaitingCanTipsItOverAndPoursToo) {
    enter();
    bringCan();
    KXPourOutAccelerateSprite* pour = m_oil->getOilPourSprite();
    ASSERT_NE(pour, nullptr);
    // The word on the can reads upright however far the can has turned.
    auto expectUpright = [&](const char* when) {
        Node* label = pour->getChildByTag(OilScene::kCanLabelTag);
        ASSERT_NE(label, nullptr) << when;
        // Maps the label's own x axis into the world; subtracting the mapped origin leaves only
        // its direction. Upright text gives an angle near 0, whereas a label that turned along
        // with the can would show the can's angle.
        const Vec2 x = label->convertToWorldSpace(Vec2(1, 0)) - label->convertToWorldSpace(Vec2(0, 0));
        EXPECT_NEAR(std::atan2(x.y, x.x) * 180 / M_PI, 0, 3) << when;
    };
    expectUpright("standing");
    m_driver->tap(probe::centre(pour));
    m_driver->runSeconds(0.6);
    EXPECT_LT(pour->getRotation(), -30);
    expectUpright("turning");
    // Begun by touch, the stream waits for the end of the turn: it is still missing after 0.6
    // seconds and there at -120.
    EXPECT_EQ(m_oil->getChildByTag(OilScene::kOilStreamTag), nullptr) << "still turning";
    m_driver->runSeconds(0.7);
    EXPECT_FLOAT_EQ(pour->getRotation(), -120);
    expectUpright("pouring");
    EXPECT_NE(m_oil->getChildByTag(OilScene::kOilStreamTag), nullptr);
    // Half a second holds about eight ticks of 0.06 seconds, so more than 3 percent leaves room
    // for a late start.
    m_driver->runSeconds(0.5);
    EXPECT_GT(m_oil->getOilPercent(), 3);
}

TEST_F(OilSceneTest, ThePowerButtonAppearsWhenTheLaterOfTheTwoTasksIsDone) {
    enter();
    // Both orders are played, so the button may not depend on which task comes last.
    for (bool gearsFirst : {true, false}) {
        SCOPED_TRACE(gearsFirst ? "gears first" : "oil first");
        restart();
        MenuItem* power = m_oil->getPowerItem();
        if (gearsFirst)
            placeAllGears();
        else
            fillOil();
        m_driver->runSeconds(0.5);
        EXPECT_FALSE(power->isVisible());
        // Where the hidden button would be; while the can still waits there, the tap is the can's.
        if (!m_oil->getOilCan()) m_driver->tap(probe::centre(power));
        // Long enough for an engine started by that tap to be heard and seen turning.
        m_driver->runSeconds(3);
        EXPECT_EQ(countTrace("playEffect engine.wav"), 0);
        EXPECT_EQ(m_oil->getChiLun(1)->getRotation(), 0);
        if (gearsFirst)
            fillOil();
        else
            placeAllGears();
        EXPECT_EQ(m_oil->getChiLunPlaced(), 5);
        // Checked without a further wait: the button has to be there as soon as the second task is
        // finished.
        EXPECT_TRUE(power->isVisible());
    }
}

TEST_F(OilSceneTest, PowerStartsTheEngineAndTheTipFollowsTwoSecondsLater) {
    enter();
    // The handler itself checks both tasks: early, it does nothing.
    m_oil->OnPowerMenuClick();
    m_driver->runSeconds(2.5);
    EXPECT_EQ(countTrace("playEffect engine.wav"), 0);
    EXPECT_EQ(m_oil->getChiLun(1)->getRotation(), 0);
    EXPECT_EQ(tip(), nullptr);
    EXPECT_EQ(countTrace("playEffect yay.wav"), 0) << "no stars before the job is done";

    restart();
    placeAllGears();
    fillOil();
    m_driver->runSeconds(0.5);
    MenuItem* power = m_oil->getPowerItem();
    ASSERT_TRUE(power->isVisible());
    m_driver->tap(probe::centre(power));
    // Pressed again and again before the tip: once is done, the sounds do not stack.
    m_driver->step(20);
    m_driver->tap(probe::centre(power));
    m_driver->step(20);
    m_driver->tap(probe::centre(power));
    EXPECT_EQ(countTrace("playEffect engine.wav"), 1);
    EXPECT_EQ(countTrace("playEffect yay.wav"), 1) << "well done: the oil is changed";
    EXPECT_EQ(probe::rewardsOnStage(), 1);
    EXPECT_TRUE(power->isSelected()) << "stays pressed";
    auto* item = dynamic_cast<MenuItemSprite*>(power);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());

    const float turn = m_oil->getChiLun(1)->getRotation();
    EXPECT_GE(turn, 60);
    // fmod gives the rest after whole steps of 6, so the check holds only for multiples: 66 leaves
    // 0 and passes, 64 leaves 4 and fails.
    EXPECT_EQ(turn - std::fmod(turn, 6.0f), turn) << "6 degrees a tick";
    // Gears 3 and 5 turn against the others by the same amount, so all five are driven by the same
    // ticks.
    for (int n = 1; n <= 5; ++n)
        EXPECT_FLOAT_EQ(m_oil->getChiLun(n)->getRotation(), n == 3 || n == 5 ? -turn : turn) << n;

    // Starts at 40 for the two waits of 20 frames since the first press. The tip is then due at
    // 120 frames, two seconds after that press; later presses must not have put it off.
    int frames = 40;
    while (!tip() && frames < 300) {
        m_driver->step(1);
        ++frames;
    }
    ASSERT_NE(tip(), nullptr);
    EXPECT_NEAR(frames, 120, 1);
    EXPECT_EQ(tip()->getType(), 1);
    EXPECT_EQ(tip()->getZOrder(), 10);
    EXPECT_GE(effectIds("fadongxunhan.wav").size(), 1u) << "from 1 s on, every second";
    EXPECT_LE(effectIds("fadongxunhan.wav").size(), 2u);

    // Under the tip the engine keeps running.
    m_driver->runSeconds(3.5);
    const std::vector<unsigned> engine = effectIds("fadongxunhan.wav");
    // About 5.5 seconds have passed since the press, with one sound at each full second from 1 to
    // 5.
    EXPECT_EQ(engine.size(), 5u);
    EXPECT_EQ(m_oil->getEngineSoundId(), engine.back());
    EXPECT_LT(m_oil->getChiLun(3)->getRotation(), -turn) << "still turning";

    MenuItem* ok = probe::find<MenuItem>(tip());
    ASSERT_NE(ok, nullptr);
    m_driver->tap(probe::centre(ok));
    // Confirming the tip replaces the scene and takes the station with it, so the pointer is
    // dropped before any frame runs.
    m_oil = nullptr;
    m_driver->runSeconds(1);
    AutoWashCarScene* wash = probe::onStage<AutoWashCarScene>();
    ASSERT_NE(wash, nullptr);
    EXPECT_EQ(wash->getPhase(), 1);
    EXPECT_EQ(probe::onStage<OilScene>(), nullptr);
    const std::size_t played = effectIds("fadongxunhan.wav").size();
    EXPECT_EQ(countTrace("audio stopEffect " + std::to_string(effectIds("fadongxunhan.wav").back())), 1)
        << "the station stops its last engine sound when it goes";
    // Three more seconds without a new engine sound show that the station's repeating timer has
    // ended too.
    m_driver->runSeconds(3);
    EXPECT_EQ(effectIds("fadongxunhan.wav").size(), played);
    // The car node the wash made up for itself holds render textures of this GL context.
    GameSharedService::getGameInstance()->reset();
}

TEST_F(OilSceneTest, TheBackKeyAsksForTheExitDialogAndChangesNothing) {
    GameSharedService* shared = GameSharedService::getGameInstance();
    // The shared game state outlives a scene, so it is reset before and after the test. The values
    // set in between are chosen so that a station writing to them would be noticed.
    shared->reset();
    shared->m_nCarSeries = 3;
    shared->m_nSelectedCar = 2;
    shared->m_nAutoWashPhase = 1;
    enter();
    dragGearTo(1, OilScene::chiLunTarget(1));
    bringCan();
    m_driver->key(carcare::Key::Back);
    m_driver->runSeconds(0.5);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    EXPECT_EQ(probe::countContaining(m_log, "~~~~~~~~~~~~~~~2"), 1);
    EXPECT_EQ(probe::onStage<OilScene>(), m_oil);
    // The work done so far is untouched: the gear is in, the can still waits over the filler and
    // nothing has been poured.
    EXPECT_EQ(m_oil->getChiLunPlaced(), 1);
    EXPECT_EQ(m_oil->getOilPercent(), 0);
    EXPECT_NE(m_oil->getOilPourSprite(), nullptr);
    EXPECT_EQ(shared->m_nCarSeries, 3);
    EXPECT_EQ(shared->m_nSelectedCar, 2);
    EXPECT_EQ(shared->m_nAutoWashPhase, 1);
    EXPECT_EQ(shared->m_pCarNode.get(), nullptr);
    shared->reset();
}

TEST_F(OilSceneTest, AVisitLeavesNothingBehind) {
    auto settle = [&] {
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        // Sprite frames go first, since a cached frame that holds on to its texture would keep
        // that texture in use.
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
    };
    // Played to the running engine under the tip, then left: timers, sounds, the can's hint.
    auto visit = [&](bool finish) {
        enter();
        dragGearTo(2, OilScene::chiLunTarget(2));
        if (finish) {
            // Gear 2 is already in place and ignores touches, so dragging it again here changes
            // nothing.
            placeAllGears();
            fillOil();
            m_driver->runSeconds(0.5);
            m_driver->tap(probe::centre(m_oil->getPowerItem()));
            m_driver->runSeconds(2.5);
            EXPECT_NE(tip(), nullptr);
        } else {
            bringCan();  // left with the can waiting and its hint rocking
        }
        m_oil = nullptr;
        settle();
        // Tilts after the station has gone: this must reach no listener left over from the can.
        m_driver->tilt(-1.0, 0, -1);
        return Ref::liveObjectCount();
    };
    // The first visit sets the measure instead of a count taken before it, because things created
    // once and kept would differ there. Later visits, finished or broken off, must end at the same
    // number.
    const std::size_t first = visit(true);
    EXPECT_EQ(visit(true), first);
    EXPECT_EQ(visit(false), first);
    EXPECT_EQ(Director::getInstance()->getAccelerometer()->getDelegate(), nullptr);
}

// A copy of the pack without some pictures: the station logs them and keeps running.
struct MissingCase {
    // The files left out of the pack; the first one also names the test.
    std::vector<std::string> removed;
    // Text that must turn up in the log at least once.
    std::string logged;
    // Which of the two tasks can still be finished. The power button is expected only when both
    // are true.
    bool canPour, canPlaceAll;
};

class OilSceneMissingTest : public OilSceneTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    void SetUp() override {
        // The base SetUp is not called, as it would start the driver on the full assets. The
        // reduced copy has to exist before the driver starts.
        m_pack = packWithout(GetParam().removed, "oil");
        ASSERT_FALSE(m_pack.empty());
        startDriver(m_pack.string());
    }
    void TearDown() override {
        // The driver goes first, so nothing is running on the pack when its folder is deleted.
        OilSceneTest::TearDown();
        fs::remove_all(m_pack);
    }
    fs::path m_pack;
};

TEST_P(OilSceneMissingTest, LogsTheMissingPictureAndKeepsRunning) {
    const MissingCase& c = GetParam();
    enter();
    // A gear without its picture is null and is skipped, since dragGearTo would fail on it; the
    // count then stays below five.
    for (int n = 1; n <= 5; ++n)
        if (m_oil->getChiLun(n)) dragGearTo(n, OilScene::chiLunTarget(n));
    EXPECT_EQ(m_oil->getChiLunPlaced() == 5, c.canPlaceAll);
    if (c.canPour) {
        fillOil();
    } else {
        EXPECT_EQ(m_oil->getOilCan(), nullptr);
        EXPECT_EQ(m_oil->getOilPourSprite(), nullptr);
        m_driver->tap(Vec2(448, 207));  // where the can would wait
        m_driver->tilt(-1.0, 0, -1);
        m_driver->runSeconds(1);
        EXPECT_EQ(m_oil->getOilPercent(), 0);
    }
    m_driver->runSeconds(0.5);
    EXPECT_GE(probe::countContaining(m_log, c.logged), 1);
    const bool done = c.canPour && c.canPlaceAll;
    EXPECT_EQ(m_oil->getPowerItem()->isVisible(), done);
    if (done) {
        m_driver->tap(probe::centre(m_oil->getPowerItem()));
        // Just past the two seconds after which the tip appears.
        m_driver->runSeconds(2.2);
        EXPECT_NE(tip(), nullptr);
    }
    m_driver->key(carcare::Key::Back);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
}

// One gear picture, the can's picture, and then six files at once that stop neither task: in that
// last case the button and the tip must still appear.
INSTANTIATE_TEST_SUITE_P(Pack, OilSceneMissingTest,
                         ::testing::Values(MissingCase{{"cl_3.png"}, "cl_3.png", true, false},
                                           MissingCase{{"jiyou.png"}, "jiyou.png", false, true},
                                           MissingCase{{"fdj.png", "oil1.png", "engine1.png", "zzgc_gj_zsjt.png",
                                                        "oil2_particle.plist", "fdjbg.png"},
                                                       "fdj.png",
                                                       true,
                                                       true}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters are dropped: "cl_3.png" becomes "cl3png". The names must
                             // differ, hence no two cases may start with the same file. The cast
                             // is needed because isalnum is undefined for negative values.
                             std::string name = info.param.removed.front();
                             name.erase(
                                 std::remove_if(name.begin(), name.end(),
                                                [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
                                 name.end());
                             return name;
                         });

}  // namespace

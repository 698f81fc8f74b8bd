// The refuel station played with a finger: drag the nozzle, snap, fill, step tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "RewardProbe.h"
#include "StationFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/TW_OilTipLayer.h"
#include "game/support/SHHose.h"

using namespace engine;

namespace {

class RefuelSceneTest : public StationFixture {
protected:
    void SetUp() override {
        startDriver();  // 960 x 640 pixels: 480 x 320 points at two pixels a point
        ASSERT_FALSE(HasFatalFailure());
        Director::getInstance()->runWithScene(RefuelScene::scene());
        m_driver->step(1);
        Scene* scene = Director::getInstance()->getRunningScene();
        ASSERT_NE(scene, nullptr);
        // The station is the scene's only child at the start; the tip and the star burst join it
        // there later.
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        m_refuel = dynamic_cast<RefuelScene*>(scene->getChildren()[0]);
        ASSERT_NE(m_refuel, nullptr);
        ASSERT_NE(m_refuel->getNozzle(), nullptr);
    }

    Node* background() const { return m_refuel->getBackground(); }
    // A point of the background's space in window points.
    Vec2 world(Vec2 p) const { return background()->convertToWorldSpace(p); }
    // Where to put the finger to hold the nozzle by the middle of its picture.
    Vec2 grabPoint() const {
        // Worked out from the nozzle as it stands now, so calling this again after a drag gives
        // the place where the finger holds it, ready for the release.
        KXTouchableSprite* n = m_refuel->getNozzle();
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // Moves the finger so the nozzle's anchor goes in straight lines through `path` (background
    // space), keeping the finger where it grabbed the picture. The finger stays down.
    void dragAnchorAlong(std::initializer_list<Vec2> path, int framesPerLeg = 10) {
        const Vec2 from = grabPoint();
        // The gap between finger and anchor, in window points. Added to each point of the path, it
        // makes the anchor, not the finger, land on the target.
        const Vec2 offset = from - world(m_refuel->getNozzle()->getPosition());
        m_driver->down(from);
        Vec2 legStart = world(m_refuel->getNozzle()->getPosition());
        for (Vec2 target : path) {
            for (int i = 1; i <= framesPerLeg; ++i) {
                // The frame comes before the move, so the drag ends on a move with no frame after
                // it; a test that needs the result drawn steps once more itself.
                m_driver->step(1);
                // The last step has the fraction 1 and so lands on the target itself. A leg of
                // (20, -120) in ten frames goes by (2, -12) a frame.
                m_driver->move(legStart + (world(target) - legStart) * (float(i) / framesPerLeg) + offset);
            }
            // The next leg starts from the planned point, not from where the nozzle is, so a
            // nozzle that was held back or snapped in does not bend the finger's path.
            legStart = world(target);
        }
    }
    void dragAnchorTo(Vec2 target) { dragAnchorAlong({target}); }
    // Snaps the nozzle in by dragging its anchor to the middle of the cap.
    void snap() {
        // The box is in the background's space, like the paths. The nozzle snaps in as soon as its
        // anchor enters the box, so the rest of this drag and the release no longer move it.
        const Rect r = m_refuel->targetRect();
        dragAnchorTo(Vec2(r.midX(), r.midY()));
        m_driver->up(grabPoint());
    }
    std::vector<unsigned> effectIds(const std::string& file) const {
        std::vector<unsigned> ids;
        // A trace line holds, for example, "audio playEffect jiayou.wav -> 12"; the number after
        // the arrow is the sound's id. The ids come back in the order played, so the last one
        // belongs to the latest repeat.
        const std::string key = "audio playEffect " + file + " -> ";
        for (const auto& l : m_trace)
            if (auto at = l.find(key); at != std::string::npos) ids.push_back(unsigned(std::atoi(l.c_str() + at + key.size())));
        return ids;
    }
    // Counts lines that hold the text anywhere, so a short text also matches longer names: "host
    // showAD" alone would count the "host showADInterstritial" lines too, which is why the tests
    // write "host showAD false".
    int countTrace(const std::string& text) const {
        return int(std::count_if(m_trace.begin(), m_trace.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // The frame stamp of the n-th trace line holding text, or "".
    std::string frameOf(const std::string& text, int n = 1) const {
        for (const auto& l : m_trace)
            if (l.find(text) != std::string::npos && --n == 0) return l.substr(0, l.find(' '));
        return "";
    }
    // Looks only among the scene's direct children, and gives null as long as no tip is up.
    TW_OilTipLayer* tip() const {
        for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<TW_OilTipLayer*>(child)) return t;
        return nullptr;
    }

    // Owned by the running scene and found anew by each SetUp, so a pointer taken from it is no
    // good after a TearDown.
    RefuelScene* m_refuel = nullptr;
};

TEST_F(RefuelSceneTest, ReleasedOutsideTheCapTheNozzleGoesHomeInAThirdOfASecond) {
    KXTouchableSprite* nozzle = m_refuel->getNozzle();
    const Vec2 home = nozzle->getPosition();
    EXPECT_FLOAT_EQ(home.x, 0.3f * 480);
    EXPECT_FLOAT_EQ(home.y, 0.75f * 320);
    dragAnchorTo(home + Vec2(20, -120));
    EXPECT_TRUE(m_refuel->getHint()->isVisible());
    m_driver->up(grabPoint());
    EXPECT_FALSE(m_refuel->getHint()->isVisible());
    // No frame has passed since the release, so the nozzle is still about 122 points from home,
    // the length of (20, -120).
    EXPECT_GT(nozzle->getPosition().distance(home), 50);
    m_driver->runSeconds(0.15);
    EXPECT_GT(nozzle->getPosition().distance(home), 10) << "the return takes time";
    // 0.15 + 0.17 = 0.32 s in all, just inside the third of a second.
    m_driver->runSeconds(0.17);
    EXPECT_NEAR(nozzle->getPositionX(), home.x, 1e-3);
    EXPECT_NEAR(nozzle->getPositionY(), home.y, 1e-3);
    EXPECT_FLOAT_EQ(nozzle->getRotation(), 0);
    // A release outside the cap must not start the filling.
    EXPECT_EQ(m_refuel->getFuelLevel(), 0);
}

// The hose is no part of the station picture: it runs from the pump to the nozzle's handle
// wherever the child takes the nozzle, and home again with it.
TEST_F(RefuelSceneTest, TheHoseFollowsTheNozzle) {
    SHHose* hose = nullptr;
    for (Node* child : background()->getChildren())
        if (auto* h = dynamic_cast<SHHose*>(child)) hose = h;
    ASSERT_NE(hose, nullptr);
    KXTouchableSprite* nozzle = m_refuel->getNozzle();
    const Vec2 home = nozzle->getPosition();
    // The point (31, 6) of the nozzle's picture is where the hose joins the handle. It is taken
    // into the hose's space to be compared with the end the hose was laid to, whatever the
    // nozzle's place and turn.
    auto butt = [&] { return hose->convertToNodeSpace(nozzle->convertToWorldSpace(Vec2(31, 6))); };
    // Is the window, at a point of the hose's space, the hose's core colour?
    auto hoseAt = [&](Vec2 local) {
        const Vec2 w = hose->convertToWorldSpace(local);
        const std::vector<uint8_t> px = m_driver->readWindow();
        // The window is 960 x 640 pixels of four bytes, two pixels a point, with the top row first
        // while y grows upwards. The point (100, 50) is row 639 - 100 = 539, column 200, so byte
        // (539 * 960 + 200) * 4 = 2070560. The point must lie inside the window, or the index runs
        // out of the picture.
        const std::size_t i = (std::size_t(640 - 1 - int(w.y * 2)) * 960 + std::size_t(w.x * 2)) * 4;
        return std::abs(px[i] - 71) < 12 && std::abs(px[i + 1] - 74) < 12 && std::abs(px[i + 2] - 87) < 12;
    };
    m_driver->step(1);
    const Vec2 restMid = hose->pointAt(0.5f);
    EXPECT_LT(hose->laidEnd().distance(butt()), 0.01f);
    EXPECT_TRUE(hoseAt(restMid));

    dragAnchorTo(home + Vec2(150, -80));  // clear of the cap
    // The drag ends on a move, so a frame is needed before the hose is laid and drawn for the new
    // place.
    m_driver->step(1);
    EXPECT_LT(hose->laidEnd().distance(butt()), 0.01f) << "at the handle while it is held";
    float nearest = 1e9f;
    for (float t = 0; t <= 1; t += 0.02f) nearest = std::min(nearest, hose->pointAt(t).distance(restMid));
    // If the new line still passed over the old middle, finding the hose's colour there would say
    // nothing about leftovers.
    ASSERT_GT(nearest, 12) << "the hose's new line keeps clear of its old middle";
    EXPECT_TRUE(hoseAt(hose->pointAt(0.5f)));
    EXPECT_FALSE(hoseAt(restMid)) << "nothing left behind";

    m_driver->up(grabPoint());
    m_driver->runSeconds(0.4);
    EXPECT_EQ(nozzle->getPosition(), home);
    EXPECT_LT(hose->laidEnd().distance(butt()), 0.01f);
    EXPECT_TRUE(hoseAt(restMid)) << "home again with the nozzle";
}

TEST_F(RefuelSceneTest, EnteringTheCapBoxBorderIncludedSnapsTheNozzleIn) {
    const Rect r = m_refuel->targetRect();
    // Each path comes at the box from outside, so only its last point decides.
    struct Case { const char* name; Vec2 via; Vec2 target; bool snaps; };
    // From here x stays left of the box until the last step of the leg, so no earlier point of the
    // path can cause a snap.
    const Vec2 belowLeft(r.minX() - 20, r.minY() - 40);
    const Case cases[] = {
        {"left border", belowLeft, Vec2(r.minX(), r.midY()), true},
        {"bottom-left corner", belowLeft, Vec2(r.minX(), r.minY()), true},
        {"bottom border", Vec2(r.midX(), r.minY() - 40), Vec2(r.midX(), r.minY()), true},
        {"just left of the box", belowLeft, Vec2(r.minX() - 1, r.midY()), false},
        {"just below the box", Vec2(r.midX(), r.minY() - 40), Vec2(r.midX(), r.minY() - 1), false},
    };
    for (const Case& c : cases) {
        // Each case needs a station whose nozzle is at home, so the fixture is rebuilt by hand,
        // the first time in place of the one the framework set up. The box and the cases are plain
        // values and outlast the scene they were read from.
        TearDown();
        SetUp();
        dragAnchorAlong({c.via, c.target});
        KXTouchableSprite* nozzle = m_refuel->getNozzle();
        // Longer than the snap takes, so a nozzle that was caught is at rest by now.
        m_driver->runSeconds(0.35);
        // Where a caught nozzle comes to rest: halfway across the box and 36% of its height down
        // from the top, so 36 points below the top of a box 100 high.
        const Vec2 rest(r.minX() + 0.5f * r.size.width, r.maxY() - 0.36f * r.size.height);
        if (c.snaps) {
            // The finger keeps moving; the nozzle no longer follows it.
            m_driver->move(Vec2(20, 20));
            m_driver->step(2);
            EXPECT_NEAR(nozzle->getPositionX(), rest.x, 1e-3) << c.name;
            EXPECT_NEAR(nozzle->getPositionY(), rest.y, 1e-3) << c.name;
            EXPECT_FLOAT_EQ(nozzle->getRotation(), 30) << c.name;
            EXPECT_FALSE(m_refuel->getHint()->isVisible()) << c.name;
            m_driver->up(Vec2(20, 20));
            // The way home takes a third of a second, so half a second would show a nozzle that
            // had set off for it.
            m_driver->runSeconds(0.5);
            EXPECT_NEAR(nozzle->getPositionX(), rest.x, 1e-3) << c.name << ": released, it stays in the cap";
        } else {
            // One point outside the box is enough not to snap: the nozzle is still where the
            // finger brought it.
            EXPECT_NEAR(nozzle->getPositionX(), c.target.x, 1e-2) << c.name;
            EXPECT_NEAR(nozzle->getPositionY(), c.target.y, 1e-2) << c.name;
            m_driver->up(grabPoint());
        }
    }
}

TEST_F(RefuelSceneTest, HeldByItsCornerTheNozzleStaysWithinReach) {
    KXTouchableSprite* n = m_refuel->getNozzle();
    const Size s = n->getContentSize();
    const Vec2 o = Director::getInstance()->getVisibleOrigin();
    const Size v = Director::getInstance()->getVisibleSize();
    // Held two points inside its top right corner, the picture hangs to the left of the finger and
    // below it. At the window's left or bottom edge nearly all of it would be out of sight if
    // nothing held it back.
    m_driver->down(n->convertToWorldSpace(Vec2(s.width - 2, s.height - 2)));
    for (Vec2 corner : {o + Vec2(1, 1), o + Vec2(v.width - 1, 1), o + Vec2(1, v.height - 1)}) {
        m_driver->step(1);
        m_driver->move(corner);
        const Rect box = n->worldBox();
        // How much of the picture's box overlaps the visible area along each axis; it is negative
        // when the box lies wholly outside.
        const float inX = std::min(box.maxX(), o.x + v.width) - std::max(box.minX(), o.x);
        const float inY = std::min(box.maxY(), o.y + v.height) - std::max(box.minY(), o.y);
        const float k = KXTouchableSprite::kMinOnScreen;
        // At least k points must show, or half the box where that is less: a box k wide needs only
        // k / 2.
        EXPECT_GE(inX, std::min(k, box.size.width / 2) - 1e-3f) << corner.x << "," << corner.y;
        EXPECT_GE(inY, std::min(k, box.size.height / 2) - 1e-3f) << corner.x << "," << corner.y;
    }
}

TEST_F(RefuelSceneTest, DraggedUpwardsTheNozzleStopsAt95PercentOfTheHeight) {
    KXTouchableSprite* nozzle = m_refuel->getNozzle();
    const Vec2 from = grabPoint();
    m_driver->drag(from, Vec2(from.x, 319), 0.3);
    // The finger goes to 319, a point short of the top edge, but the nozzle's own position stops
    // at 0.95 * 320 = 304.
    EXPECT_NEAR(nozzle->getPositionY(), 304, 1e-3);
}

TEST_F(RefuelSceneTest, FillsInHundredTicksThenShowsTheTipAndAsksForTheAd) {
    snap();
    m_driver->runSeconds(0.3);
    ASSERT_EQ(countTrace("audio playEffect jiayou.wav"), 1) << "the pump starts when the snap ends";
    ProgressTimer* bar = m_refuel->getFuelBar();
    Sprite* needle = m_refuel->getGaugeNeedle();
    while (m_refuel->getFuelLevel() < 1) m_driver->step(1);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 1);
    // The needle starts at 270 degrees and turns 1.8 a tick: 271.8 after the first, 270 + 100 *
    // 1.8 = 450 when full.
    EXPECT_NEAR(needle->getRotation(), 271.8f, 1e-3);

    float maxNeedle = 0;
    int frames = 0;
    // The limit of 600 frames, ten seconds, ends the loop if the filling stalls; the check after
    // it then fails instead of the test hanging.
    while (m_refuel->getFuelLevel() < 100 && frames++ < 60 * 10) {
        m_driver->step(1);
        // Followed frame by frame, because a needle that swung past 450 and came back would look
        // right at the end.
        maxNeedle = std::max(maxNeedle, needle->getRotation());
    }
    ASSERT_EQ(m_refuel->getFuelLevel(), 100);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    EXPECT_FLOAT_EQ(needle->getRotation(), 450);
    EXPECT_LE(maxNeedle, 450);
    // The pump is silent the moment the tank is full, whichever repeat played last.
    const std::vector<unsigned> pumps = effectIds("jiayou.wav");
    EXPECT_GE(pumps.size(), 3u);
    for (unsigned id : pumps) EXPECT_FALSE(AudioEngine::instance().isEffectPlaying(id)) << "pump " << id;
    EXPECT_EQ(m_refuel->getFuelSoundId(), pumps.back());
    // Stopped in the very frame the tank became full (the frame the tip hid the banner again).
    const std::string stopLine = frameOf("audio stopEffect " + std::to_string(pumps.back()));
    EXPECT_FALSE(stopLine.empty());
    // The first "showAD false" comes from the station and the second from the tip, so the second
    // one's stamp is the frame in which the tip appeared.
    EXPECT_EQ(stopLine, frameOf("host showAD false", 2));

    TW_OilTipLayer* shown = tip();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getZOrder(), 10);
    EXPECT_EQ(shown->getType(), 2);
    EXPECT_EQ(frameOf("audio playEffect yay.wav"), stopLine) << "well done, the moment the tank is full";
    // The stars burst over the station but under the tip, whose panel they must not cover.
    Node* burst = Director::getInstance()->getRunningScene()->getChildByTag(SHReward::kTag);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(probe::countRewards(burst), 1);
    for (Node* other : burst->getParent()->getChildren()) {
        if (other != burst && other != shown) {
            // Strictly lower, as an equal order would leave it to the order of adding which one is
            // drawn on top.
            EXPECT_LT(other->getZOrder(), burst->getZOrder()) << "over the station";
        }
    }
    EXPECT_LT(burst->getZOrder(), shown->getZOrder());
    const uint64_t fullAt = Director::getInstance()->getTotalFrames();
    int waited = 0;
    // Counts frames until the ad is asked for, giving up after 120. At 60 frames a second 0.6 s is
    // 36 frames, and one either way is allowed.
    while (countTrace("host showADInterstritial") == 0 && waited < 120) {
        m_driver->step(1);
        ++waited;
    }
    EXPECT_NEAR(waited, 36, 1) << "0.6 s after the tip";
    (void)fullAt;
    // Long enough for a further pump repeat or a second request for the ad to show up in the
    // trace.
    m_driver->runSeconds(3);
    EXPECT_EQ(effectIds("jiayou.wav").size(), pumps.size()) << "no pump after the tank is full";
    EXPECT_EQ(countTrace("host showADInterstritial"), 1);
}

TEST_F(RefuelSceneTest, TheTipBlocksTheNozzleAndTheBackKeyAsksForTheExitDialog) {
    m_driver->key(carcare::Key::Back);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    // The back key only asks for the dialog; the station stays on stage and can still be played.
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildren()[0], m_refuel);
    snap();
    // Time for the snap and all hundred ticks; the check that follows makes sure the tip really is
    // up before the key is pressed again.
    m_driver->runSeconds(7);
    ASSERT_NE(tip(), nullptr);
    m_driver->key(carcare::Key::Back);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 2) << "the tip leaves the back key to the station";
    EXPECT_EQ(countTrace("host showAD false"), 2) << "station and tip both hide the banner";
}

}  // namespace

// The tippable oil can on its own: tilt samples, steering frame by frame, the touch turn, the hint.
#include <gtest/gtest.h>

#include <vector>

#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/sprites/KXPourOutAccelerateSprite.h"

using namespace engine;

namespace {

// Writes down what the can reports, in order. Assigning an empty Recorder clears both lists at
// once, which the tests do whenever earlier frames should not count.
struct Recorder : KXPourOutAccelerateSpriteDelegate {
    std::vector<float> angles;
    std::vector<float> pouredAt;  // the sprite's rotation at each startPourOut
    void didCheckPourOutSpriteAngle(float angle) override { angles.push_back(angle); }
    void startPourOut(KXPourOutAccelerateSprite* sprite) override { pouredAt.push_back(sprite->getRotation()); }
};

// Counts the touches that reach a handler asked after the can.
struct Below : TouchDelegate {
    int began = 0;
    // Counts first, then claims the touch by returning true.
    bool touchBegan(Touch*, Event*) override { return ++began, true; }
};

class PourOutSpriteTest : public probe::StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        m_layer = Layer::create();
        m_scene->addChild(m_layer);
    }
    void TearDown() override {
        // The dispatcher holds a pointer to a member of this fixture, so it must be taken out
        // before the fixture goes. This runs after each test though one alone registers it, so
        // removing an unknown delegate has to be harmless.
        Director::getInstance()->getTouchDispatcher()->removeDelegate(&m_below);
        StageFixture::TearDown();
    }
    // A can at (240, 160) with the game's range, on stage, tilt on, touch on; records cleared.
    KXPourOutAccelerateSprite* addCan() {
        auto* can = KXPourOutAccelerateSprite::spriteWithFileName("jiyou.png");
        // An ASSERT cannot be used in a function that returns a value, so the failure is noted
        // here and the callers assert on the null.
        EXPECT_NE(can, nullptr);
        if (!can) return nullptr;
        can->setPourOutAngleRange(0, -120, 0);
        can->setPosition(240, 160);
        can->setDelegate(&m_rec);
        m_layer->addChild(can, 4);
        m_driver->step(1);
        // Cleared after the step, not before, since a can in tilt mode reports an angle in each
        // steering frame, the first included.
        m_rec = {};
        return can;
    }
    Vec2 inside(KXPourOutAccelerateSprite* can) const { return probe::centre(can); }

    Layer* m_layer = nullptr;
    Recorder m_rec;
    Below m_below;
};

// The target is the sample's x times 300 degrees: -0.07 gives -21. It is taken when it is below 0
// and more than 20 away from the present target, and it is held at the minimum, so -1.0 gives -120
// and not -300.
TEST_F(PourOutSpriteTest, SamplesMoveTheTargetOnlyWhenNegativeAndFarEnoughFromIt) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    ASSERT_TRUE(can->getAccelerometerStatu());
    struct Case {
        double x;
        float target;
    };
    // Applied in order: each row starts from the target the previous one left.
    const Case cases[] = {
        {0.0, 0},                    // not below 0
        {0.7, 0},                    // the other way
        {-0.05, 0},                  // -15 is within 20 of 0
        {-0.07, -21},                // -21 is just more than 20 away
        {-1.0, -120},                // -300 clamped to the minimum
        {0.3, -120},                 // the other way again: the target stays
        {-0.01, -3},                 // -3 is far from -120: the target comes back
        {-0.3, -90},  {-0.33, -90},  // -99 is within 20 of -90
    };
    for (const Case& c : cases) {
        // No frame is stepped here: the sample sets the target at once, and turning towards it is
        // left to the steering frames.
        m_driver->tilt(c.x, 0, -1);
        EXPECT_NEAR(can->getTargetAngle(), c.target, 1e-4) << "x = " << c.x;
    }
}

TEST_F(PourOutSpriteTest, FullTiltTurnsTwoDegreesAFrameAndPoursOnceAtMinus118) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    // -0.05 asks for -15, too close to the target of 0 to be taken, so the five frames report an
    // unmoved can.
    m_driver->tilt(-0.05, 0, -1);
    m_driver->step(5);
    EXPECT_FLOAT_EQ(can->getRotation(), 0) << "a small tilt does not move it";
    EXPECT_EQ(m_rec.angles.size(), 5u) << "but every steering frame reports";

    m_rec = {};
    m_driver->tilt(-1.0, 0, -1);
    int frames = 0;
    // The limit of 200 frames ends the loop if the pour never comes.
    while (m_rec.pouredAt.empty() && frames < 200) {
        m_driver->step(1);
        ++frames;
    }
    // 59 frames of 2 degrees make 118. The can pours there, one step short of the target of -120.
    EXPECT_EQ(frames, 59);
    ASSERT_EQ(m_rec.pouredAt.size(), 1u);
    EXPECT_FLOAT_EQ(m_rec.pouredAt[0], -118);
    ASSERT_EQ(m_rec.angles.size(), 58u) << "the pouring frame reports no angle";
    // The 58 reports run from -2 to -116; the frame that reaches -118 calls startPourOut instead.
    for (std::size_t i = 0; i < m_rec.angles.size(); ++i) EXPECT_FLOAT_EQ(m_rec.angles[i], -2.0f * float(i + 1));
    EXPECT_FALSE(can->getAccelerometerStatu());

    m_driver->tilt(-0.01, 0, -1);
    m_driver->tilt(-1.0, 0, -1);
    // Sixty frames are one more than a whole turn needs, so a can that still steered or could pour
    // again would show it here.
    m_driver->step(60);
    EXPECT_EQ(m_rec.pouredAt.size(), 1u) << "the pour starts once";
    EXPECT_FLOAT_EQ(can->getRotation(), -118);
    EXPECT_EQ(m_rec.angles.size(), 58u);
}

TEST_F(PourOutSpriteTest, SteeringFollowsTheTargetBothWaysAndRestsWithinOneStep) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    m_driver->tilt(-0.1, 0, -1);  // -30
    m_driver->step(30);
    // Steering stops once the target is no more than one step of 2 away: from 0 towards -30 it
    // takes 14 frames to -28 and rests.
    EXPECT_FLOAT_EQ(can->getRotation(), -28);
    m_driver->tilt(-0.01, 0, -1);  // -3: back up
    m_driver->step(30);
    // On the way up from -28 it takes 12 steps to -4. A further one would carry it past -3 to -2.
    EXPECT_FLOAT_EQ(can->getRotation(), -4) << "rests within one step of -3";
    EXPECT_TRUE(m_rec.pouredAt.empty());
}

// From 0 in steps of 2 the can meets even angles alone. It rests at -118, one degree from this
// minimum, and does not pour, though with a minimum of -120 the same angle does. A touch turns it
// to the minimum itself, whatever the steps.
TEST_F(PourOutSpriteTest, AMinimumOffTheStepGridNeverPoursByTiltButATouchStillDoes) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    can->setPourOutAngleRange(0, -119, 0);
    m_driver->tilt(-1.0, 0, -1);
    m_driver->step(120);
    EXPECT_FLOAT_EQ(can->getRotation(), -118);
    EXPECT_TRUE(m_rec.pouredAt.empty());

    // The 120 tilt frames reported their angles; they are dropped so the list can show that touch
    // mode adds none.
    m_rec = {};
    m_driver->tap(inside(can));
    EXPECT_EQ(can->getSpritePourOutMode(), kPourOutModeTouch);
    m_driver->runSeconds(0.1);  // one degree takes 0.01 s
    ASSERT_EQ(m_rec.pouredAt.size(), 1u);
    EXPECT_FLOAT_EQ(m_rec.pouredAt[0], -119);
    EXPECT_TRUE(m_rec.angles.empty()) << "touch mode reports no angles";
}

TEST_F(PourOutSpriteTest, ATouchInsideTurnsItOverAtAHundredDegreesASecond) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    // Priority 2 has it asked after the can, so its count tells whether the can let the touch go
    // on.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&m_below, 2, true);
    const Size s = can->getContentSize();

    // Just outside the picture's box (the can is upright, so its box is axis-aligned).
    m_driver->tap(can->convertToWorldSpace(Vec2(s.width + 1, s.height / 2)));
    m_driver->step(3);
    EXPECT_EQ(can->getSpritePourOutMode(), kPourOutModeAccelerate);
    EXPECT_TRUE(can->isTouchEnabled());
    EXPECT_EQ(m_below.began, 1) << "the can does not swallow";
    m_rec = {};  // tilt mode reported its frames so far

    m_driver->tap(can->convertToWorldSpace(Vec2(0, 0)));  // the border counts
    EXPECT_EQ(m_below.began, 2);
    EXPECT_EQ(can->getSpritePourOutMode(), kPourOutModeTouch);
    EXPECT_FALSE(can->isTouchEnabled());
    EXPECT_FALSE(can->getAccelerometerStatu());
    m_driver->tilt(-1.0, 0, -1);
    // A full tilt would set the target to -120; staying at 0 shows that the sample was ignored.
    EXPECT_FLOAT_EQ(can->getTargetAngle(), 0) << "tilt is off in touch mode";

    m_driver->step(1);  // starts the turn
    m_driver->runSeconds(0.6);
    // 0.6 s at a hundred degrees a second is 60 degrees. A frame turns it about 1.7, so 2.5 allows
    // for one frame more or less.
    EXPECT_NEAR(can->getRotation(), -60, 2.5);
    EXPECT_TRUE(m_rec.pouredAt.empty());
    // With the first 0.6 s this makes 1.25 s, just past the 1.2 s that 120 degrees take.
    m_driver->runSeconds(0.65);
    ASSERT_EQ(m_rec.pouredAt.size(), 1u);
    EXPECT_FLOAT_EQ(m_rec.pouredAt[0], -120);
    EXPECT_TRUE(m_rec.angles.empty());
    m_driver->tap(inside(can));
    // Longer than a whole turn, so a second pour would have time to show.
    m_driver->runSeconds(1.5);
    EXPECT_EQ(m_rec.pouredAt.size(), 1u) << "touch is off after the turn";
}

TEST_F(PourOutSpriteTest, AnotherOrientationIgnoresRangeAndTiltButStillPoursOnTouch) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    // Value 1 selects an orientation other than the one a new can has. In it setPourOutAngleRange
    // changes nothing: the limits of 0 and -120 from addCan stay, and so does the rotation of 10.
    can->setPourOutOrientationEnum(PourOutOrientationEnum(1));
    can->setRotation(10);
    can->setPourOutAngleRange(-30, -90, 45);
    EXPECT_FLOAT_EQ(can->getRotation(), 10);
    EXPECT_FLOAT_EQ(can->getMinAngle(), -120);
    EXPECT_FLOAT_EQ(can->getMaxAngle(), 0);
    m_driver->tilt(-1.0, 0, -1);
    m_driver->step(30);
    EXPECT_FLOAT_EQ(can->getRotation(), 10);
    EXPECT_TRUE(m_rec.angles.empty());

    m_driver->tap(inside(can));
    // The touch turn goes from 10 to -120, which is 130 degrees or 1.3 s, and ends within this
    // time.
    m_driver->runSeconds(1.5);
    ASSERT_EQ(m_rec.pouredAt.size(), 1u);
    EXPECT_FLOAT_EQ(m_rec.pouredAt[0], -120);
}

// A can fresh on stage listens to both touch and tilt; from there each switch is tried on its own.
TEST_F(PourOutSpriteTest, ModesSwitchTouchAndTiltTogether) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    Accelerometer* tilt = Director::getInstance()->getAccelerometer();
    EXPECT_TRUE(touches->hasDelegate(can));
    EXPECT_EQ(tilt->getDelegate(), can);

    // A new can reports this mode already, yet setting it still has an effect: it takes the can
    // out of the touch dispatcher.
    can->setSpritePourOutMode(kPourOutModeAccelerate);
    EXPECT_FALSE(touches->hasDelegate(can));
    EXPECT_TRUE(can->getAccelerometerStatu());
    m_driver->tap(inside(can));
    EXPECT_EQ(can->getSpritePourOutMode(), kPourOutModeAccelerate) << "no touch handling in tilt mode";

    can->setAccelerometerEnabled(false);
    // Switching tilt off clears the accelerometer's delegate, whereas a pour just drops the flag
    // and leaves the can registered.
    EXPECT_EQ(tilt->getDelegate(), nullptr);
    can->setTouchEnabled(true);
    EXPECT_TRUE(touches->hasDelegate(can));
    // Enabling twice must not register twice, or the single disable below would leave one
    // registration behind.
    can->setTouchEnabled(true);
    can->setTouchEnabled(false);
    EXPECT_FALSE(touches->hasDelegate(can)) << "one registration, one removal";
}

TEST_F(PourOutSpriteTest, LeavingTheStageLetsGoOfTiltAndTouchEvenAfterAPour) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    m_driver->tilt(-1.0, 0, -1);
    // One frame more than the 59 a full tilt needs to pour.
    m_driver->step(60);
    ASSERT_EQ(m_rec.pouredAt.size(), 1u);
    ASSERT_FALSE(can->getAccelerometerStatu());
    EXPECT_EQ(Director::getInstance()->getAccelerometer()->getDelegate(), can) << "the pour only drops the flag";

    can->removeFromParentAndCleanup(true);
    m_driver->step(2);  // the can is gone
    // Leaving must clear the delegate even though the flag is already false. If it went by the
    // flag, the accelerometer would keep pointing at a destroyed can.
    EXPECT_EQ(Director::getInstance()->getAccelerometer()->getDelegate(), nullptr);
    // Tilt and a tap where the can stood: a registration left over would reach the destroyed can
    // here.
    m_driver->tilt(-0.5, 0, -1);
    m_driver->tap(Vec2(240, 160));
    m_driver->step(2);
    EXPECT_EQ(m_rec.pouredAt.size(), 1u);

    // Registered off stage and then destroyed without ever entering: no dangling handler.
    {
        auto* loose = KXPourOutAccelerateSprite::spriteWithFileName("jiyou.png");
        ASSERT_NE(loose, nullptr);
        // Off first, so that switching on is a change whatever state the can began in. It then
        // registers without being on stage, and its destruction has to undo that, as it never
        // leaves a stage.
        loose->setTouchEnabled(false);
        loose->setTouchEnabled(true);
        EXPECT_TRUE(Director::getInstance()->getTouchDispatcher()->hasDelegate(loose));
    }
    m_driver->step(2);  // autoreleased
    m_driver->tap(Vec2(240, 160));
    m_driver->step(1);
}

TEST_F(PourOutSpriteTest, TheHintRocksBesideTheCanBetweenZeroAndMinusForty) {
    KXPourOutAccelerateSprite* can = addCan();
    ASSERT_NE(can, nullptr);
    can->startAccelerateTipAction();
    Sprite* hint = can->getTipSprite();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getParent(), m_layer);
    // One above the can's own depth of 4, so the hint is drawn over it.
    EXPECT_EQ(hint->getZOrder(), 5);
    EXPECT_EQ(hint->getPosition(), can->getPosition());
    std::vector<float> swing;
    // A full swing is 40 ticks down and 40 back. A hundred ticks show one whole swing and the
    // start of the next; entry i is the angle after i + 1 ticks.
    for (int i = 0; i < 100; ++i) {
        m_driver->step(1);
        swing.push_back(hint->getRotation());
    }
    // One degree a tick (the 0.01 s timer fires once per 1/60 s frame).
    EXPECT_FLOAT_EQ(swing[0], -1);
    EXPECT_FLOAT_EQ(swing[39], -40);
    EXPECT_FLOAT_EQ(swing[40], -39);
    EXPECT_FLOAT_EQ(swing[79], 0);
    EXPECT_FLOAT_EQ(swing[80], -1);
    for (float r : swing) EXPECT_TRUE(r <= 0 && r >= -40) << r;

    can->startAccelerateTipAction();  // a second start replaces the hint
    int hints = 0;
    // Each child that is not the can adds 1, so a hint left over from the first start would make
    // it 2.
    for (Node* child : m_layer->getChildren()) hints += child != can;
    EXPECT_EQ(hints, 1);
    can->stopAccelerateTipAction();
    EXPECT_EQ(can->getTipSprite(), nullptr);
    EXPECT_EQ(m_layer->getChildrenCount(), 1u);
    // A few frames more, in which a timer still running would touch the hint that is gone.
    m_driver->step(3);

    // Without a parent there is nowhere to show it.
    auto* loose = KXPourOutAccelerateSprite::spriteWithFileName("jiyou.png");
    ASSERT_NE(loose, nullptr);
    loose->startAccelerateTipAction();
    EXPECT_EQ(loose->getTipSprite(), nullptr);
    loose->stopAccelerateTipAction();
}

TEST_F(PourOutSpriteTest, AMissingPictureGivesNullAndIsLogged) {
    EXPECT_EQ(KXPourOutAccelerateSprite::spriteWithFileName("no-such-can.png"), nullptr);
    EXPECT_EQ(KXPourOutAccelerateSprite::spriteWithFileName(nullptr), nullptr);
    // The name that cannot be loaded must appear in the log; for the null name just the null
    // result is checked.
    EXPECT_GE(probe::countContaining(m_log, "no-such-can.png"), 1);
}

}  // namespace

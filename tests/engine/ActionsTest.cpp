/*
 * Runs actions on nodes in a live scene and checks, frame by frame, what they do to position,
 * scale, rotation, opacity, colour and visibility. The fixture opens the scene, addNode puts nodes
 * on stage, and runFrames or runUntilIdle moves time on. An action's first frame shows its start,
 * so after k frames of kStep it is (k - 1) * kStep seconds in: three frames mean 0.25 s, five mean
 * 0.5 s and nine a full second. The frame counts in the tests rest on that extra first frame. The
 * later tests cover stopping, removal, object counts and null arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
// Readable failures for exact position checks.
void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace engine

using namespace engine;

namespace {

// A frame length that floats add up exactly, so progress at a given frame is known exactly.
constexpr float kStep = 0.125f;

class ActionsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
    }

    // Returns a plain pointer with no retain of its own. Once the autorelease pool has drained,
    // the scene's child list is what keeps the node alive, so a test that takes the node off stage
    // and still wants to use it must retain it first.
    Node* addNode(Vec2 pos = Vec2()) {
        Node* n = Node::create();
        n->setPosition(pos);
        m_scene->addChild(n);
        return n;
    }

    // Steps until the node has no running action; returns the frames it took (or -1).
    int runUntilIdle(Node* n, int maxFrames = 600, float dt = 1.0f / 60) {
        // Counting starts at 1 because the check comes after the step, so the result is the number
        // of frames used. An action of 0.5 s stepped by 0.125 s gives 5: one frame for the start
        // and four for the time.
        for (int i = 1; i <= maxFrames; ++i) {
            runFrames(1, dt);
            if (n->numberOfRunningActions() == 0) return i;
        }
        // Giving up after maxFrames keeps an action that never ends from hanging the run. Callers
        // assert a result above 0, or an exact count, to tell this from success.
        return -1;
    }

    Scene* m_scene = nullptr;
};

// One row of the end state table. prepare may be empty when the default node state will do. make
// is called once per row, and check runs on the node with the original and on the one with the
// clone, so it must read its expectations from the node it is given or from values both actions
// share.
struct EndCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    std::function<void(Node*)> check;
};

// Compares floats with plain equality on purpose. Durations such as 0.37 s are no whole number of
// 1/60 s frames, so the last step overshoots, and the action must cut its progress to exactly 1
// and land on the target with no rounding left over.
TEST_F(ActionsTest, EachActionEndsExactlyOnItsTarget) {
    const Color3B startColor{10, 200, 30};
    // Both the original and the clone write here through the captured reference, so it has to be
    // declared outside the table and outlive the loop.
    float lastFloat = 0;
    // Relative rows work from the prepared state: ScaleBy multiplies, so 2 * 1.5 = 3 and 2 * 0.5 =
    // 1, while RotateBy adds without wrapping, 10 - 725 = -715. TintBy adds per channel and
    // clamps: 10 + 100 = 110, 200 - 50 = 150, and 30 - 100 = -70 becomes 0.
    const std::vector<EndCase> cases = {
        {"MoveTo", nullptr, [] { return MoveTo::create(0.37f, Vec2(123.456f, -7.31f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(123.456f, -7.31f)); }},
        {"MoveBy", nullptr, [] { return MoveBy::create(0.37f, Vec2(10.5f, -3.25f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.7f) + Vec2(10.5f, -3.25f)); }},
        {"JumpTo", nullptr, [] { return JumpTo::create(0.41f, Vec2(33.3f, 9.9f), 20, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(33.3f, 9.9f)); }},
        {"JumpBy in place", nullptr, [] { return JumpBy::create(0.3f, Vec2(), 12, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.7f)); }},
        {"ScaleTo uniform", nullptr, [] { return ScaleTo::create(0.2f, 0.3f); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 0.3f); EXPECT_EQ(n->getScaleY(), 0.3f); }},
        {"ScaleTo x y", nullptr, [] { return ScaleTo::create(0.2f, 1.0f, 1.1f); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.0f); EXPECT_EQ(n->getScaleY(), 1.1f); }},
        {"ScaleBy", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(0.2f, 1.5f, 0.5f); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 3.0f); EXPECT_EQ(n->getScaleY(), 1.0f); }},
        {"RotateTo without wrapping", [](Node* n) { n->setRotation(270); }, [] { return RotateTo::create(0.5f, 450); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 450.0f); }},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(0.5f, -725); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), -715.0f); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.6f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", nullptr, [] { return FadeOut::create(0.8f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [](Node* n) { n->setOpacity(0); }, [] { return FadeTo::create(0.3f, 150); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 150); }},
        {"TintTo", [&](Node* n) { n->setColor(startColor); }, [] { return TintTo::create(0.3f, 230, 0, 19); },
         [](Node* n) { EXPECT_EQ(n->getColor(), (Color3B{230, 0, 19})); }},
        {"TintBy stops at the channel limits", [&](Node* n) { n->setColor(startColor); },
         [] { return TintBy::create(0.3f, 100, -50, -100); },
         [](Node* n) { EXPECT_EQ(n->getColor(), (Color3B{110, 150, 0})); }},
        {"DelayTime changes nothing", nullptr, [] { return DelayTime::create(0.25f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.7f)); EXPECT_TRUE(n->isVisible()); }},
        {"Blink ends as it began", nullptr, [] { return Blink::create(0.5f, 3); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"ActionFloat", nullptr, [&] { return ActionFloat::create(0.33f, 3.3f, 77.7f, [&](float v) { lastFloat = v; }); },
         [&](Node*) { EXPECT_EQ(lastFloat, 77.7f); }},
        {"EaseIn move", nullptr, [] { return EaseIn::create(MoveTo::create(0.3f, Vec2(9.9f, 1.1f)), 1.5f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9.9f, 1.1f)); }},
        {"EaseSineOut scale", nullptr, [] { return EaseSineOut::create(ScaleTo::create(0.3f, 0.7f)); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 0.7f); }},
        {"Place", nullptr, [] { return Place::create(Vec2(5, 6)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, 6)); }},
        {"Hide", nullptr, [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show", [](Node* n) { n->setVisible(false); }, [] { return Show::create(); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"ToggleVisibility", nullptr, [] { return ToggleVisibility::create(); },
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The original and a clone on a second node must both land on the target.
        Node* a = addNode(Vec2(0.1f, 0.7f));
        Node* b = addNode(Vec2(0.1f, 0.7f));
        // Runs before the actions start, because a relative action takes its starting value from
        // the node.
        if (c.prepare) {
            c.prepare(a);
            c.prepare(b);
        }
        Action* action = c.make();
        ASSERT_NE(action, nullptr);
        // The clone is taken while the original has not run yet, so it copies the settings and no
        // progress. Both then start in the same frame, which is why b must be idle as soon as a
        // is.
        b->runAction(action->clone());
        a->runAction(action);
        ASSERT_GT(runUntilIdle(a), 0);
        EXPECT_EQ(b->numberOfRunningActions(), 0u);
        c.check(a);
        c.check(b);
        runFrames(3);  // nothing moves once done
        c.check(a);
        a->removeFromParent();
        b->removeFromParent();
    }
}

// Pins the rule the other frame counts depend on: the first step applies progress 0, whatever the
// frame length, and the second is the first to move the node, here by 80 * 0.125 = 10.
TEST_F(ActionsTest, FirstStepShowsTheStartThenProgressAccrues) {
    Node* n = addNode();
    n->runAction(MoveTo::create(1, Vec2(80, 0)));
    runFrames(1, kStep);
    EXPECT_EQ(n->getPositionX(), 0);
    runFrames(1, kStep);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    // Nine frames in total, so eight of them carry time: 8 * 0.125 = 1 s, the whole duration.
    runFrames(7, kStep);
    EXPECT_EQ(n->getPositionX(), 80);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EaseCurvesAtQuarterAndHalf) {
    // wrap puts the ease around a fresh move, and curve is the formula the result is held against.
    // The linear row returns the move unwrapped, which checks the timing of the test itself.
    struct Case {
        const char* name;
        std::function<Action*(ActionInterval*)> wrap;
        std::function<float(float)> curve;
    } cases[] = {
        {"linear", [](ActionInterval* a) { return a; }, [](float t) { return t; }},
        {"EaseIn 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, [](float t) { return t * t; }},
        {"EaseOut 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, [](float t) { return std::sqrt(t); }},
        {"EaseInOut 2", [](ActionInterval* a) { return EaseInOut::create(a, 2); },
         [](float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }},
        {"EaseIn 1.5", [](ActionInterval* a) { return EaseIn::create(a, 1.5f); },
         [](float t) { return std::pow(t, 1.5f); }},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); },
         [](float t) { return 1 - std::cos(t * std::numbers::pi_v<float> / 2); }},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); },
         [](float t) { return std::sin(t * std::numbers::pi_v<float> / 2); }},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); },
         [](float t) { return 0.5f * (1 - std::cos(t * std::numbers::pi_v<float>)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->runAction(c.wrap(MoveTo::create(1, Vec2(100, 0))));
        runFrames(3, kStep);  // t = 0.25
        // For EaseIn with rate 2 this is 100 * 0.25 * 0.25 = 6.25, for EaseOut 100 * sqrt(0.25) =
        // 50. The tolerance is there because the engine may reach the same curve by another float
        // formula; the end below gets none.
        EXPECT_NEAR(n->getPositionX(), 100 * c.curve(0.25f), 1e-3f);
        runFrames(2, kStep);  // t = 0.5
        EXPECT_NEAR(n->getPositionX(), 100 * c.curve(0.5f), 1e-3f);
        runFrames(5, kStep);
        EXPECT_EQ(n->getPositionX(), 100);
        n->removeFromParent();
    }
    // In-out curves pass the middle at half time whatever the rate.
    Node* n = addNode();
    // Each half of the curve is a power of 2t or 2(1 - t), scaled by a half. At t = 0.5 that base
    // is 1, and 1 to any rate is 1, so the result is 0.5 and x is 50.
    n->runAction(EaseInOut::create(MoveTo::create(1, Vec2(100, 0)), 3.7f));
    runFrames(5, kStep);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3f);
}

// The angle runs in a straight line from start to target with no reduction modulo 360. From 350 to
// 10 the difference is -340, so a quarter of the way is 350 - 85 = 265 and half way is 180.
TEST_F(ActionsTest, RotateToGoesStraightToTheGivenAngle) {
    struct Case {
        float from, to, atQuarter, atHalf;
    } cases[] = {
        {270, 450, 315, 360},  // the gauge needle: clockwise through 360, not back through 180
        {350, 10, 265, 180},   // no shortcut over 360 either
        {-90, 90, -45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Node* n = addNode();
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1, c.to));
        runFrames(3, kStep);
        EXPECT_FLOAT_EQ(n->getRotation(), c.atQuarter);
        runFrames(2, kStep);
        EXPECT_FLOAT_EQ(n->getRotation(), c.atHalf);
        runFrames(5, kStep);
        EXPECT_EQ(n->getRotation(), c.to);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, SequenceRunsTheCallbackOnceWhenTheFirstMoveEnds) {
    Node* n = addNode();
    int frame = 0, calls = 0, callFrame = -1;
    Vec2 atCall;
    n->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(40, 0)), CallFunc::create([&] {
                                      ++calls;
                                      callFrame = frame;
                                      atCall = n->getPosition();
                                  }),
                                  MoveTo::create(0.5f, Vec2(40, 80))));
    // The loop variable is the same frame the callback captures by reference, so the callback
    // records the frame it ran in. Both moves are over by frame 9; the three frames after that
    // would show a second call.
    for (frame = 1; frame <= 12; ++frame) runFrames(1, kStep);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callFrame, 5);  // frame 1 is t = 0, frame 5 is 0.5 s in
    // The callback has to see the first move finished exactly, not one step short of it or already
    // into the second.
    EXPECT_EQ(atCall, Vec2(40, 0));
    EXPECT_EQ(n->getPosition(), Vec2(40, 80));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeIntoTheNextChild) {
    Node* n = addNode();
    auto* seq = Sequence::create(MoveBy::create(0.3f, Vec2(30, 0)), MoveBy::create(0.3f, Vec2(0, 30)));
    // A sequence lasts as long as its children together, and nested composites build on that sum.
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.6f);
    n->runAction(seq);
    runFrames(4, kStep);  // 0.375 s: the second move is 0.075 s (a quarter) in
    EXPECT_NEAR(n->getPositionX(), 30, 1e-4f);
    // The surplus is 0.375 - 0.3 = 0.075 s, which is 0.075 / 0.3 = 0.25 of the second move, so y
    // is 30 * 0.25 = 7.5. If the second child started from zero here, y would still be 0.
    EXPECT_NEAR(n->getPositionY(), 7.5f, 1e-4f);
}

TEST_F(ActionsTest, SequenceOfInstantActionsRunsAllInOneFrame) {
    Node* n = addNode();
    std::string order;
    // Children with no duration must not cost a frame each. The string records the order, and the
    // CallFuncN entry also checks that it is handed the node the sequence runs on.
    n->runAction(Sequence::create(CallFunc::create([&] { order += "a"; }), Place::create(Vec2(3, 4)),
                                  CallFuncN::create([&](Node* target) { order += target == n ? "b" : "?"; }), Hide::create(),
                                  CallFunc::create([&] { order += "c"; })));
    runFrames(1);
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
    EXPECT_FALSE(n->isVisible());
    // Further frames would add letters if a finished instant child were run again.
    runFrames(5);
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, NestedCompositesKeepTimingAndCallOnce) {
    Node* n = addNode();
    int inner = 0, outer = 0;
    // Three parts of 0.25, 0.5 and 0.375 s. The last comes from Repeat, 3 * 0.125 s, and moves x
    // by 3, so x ends at 10 + 3 = 13.
    auto* action = Sequence::create(
        Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([&] { ++inner; })),
        Spawn::create(MoveBy::create(0.5f, Vec2(0, 10)), Sequence::create(DelayTime::create(0.25f), FadeTo::create(0.25f, 0))),
        Repeat::create(Sequence::create(MoveBy::create(0.125f, Vec2(1, 0)), CallFunc::create([&] { ++outer; })), 3));
    EXPECT_FLOAT_EQ(action->getDuration(), 0.25f + 0.5f + 0.375f);
    n->runAction(action);
    runFrames(3, kStep);  // 0.25 s: first part done, spawn starts
    EXPECT_EQ(inner, 1);
    // At the exact boundary the spawn has begun with progress 0, so y has not moved yet.
    EXPECT_EQ(n->getPosition(), Vec2(10, 0));
    runFrames(2, kStep);  // 0.5 s: spawn half way, the fade not begun
    EXPECT_NEAR(n->getPositionY(), 5, 1e-4f);
    // The fade waits behind a 0.25 s delay inside the spawn and is at its own start now, so
    // opacity is still full.
    EXPECT_EQ(n->getOpacity(), 255);
    ASSERT_GT(runUntilIdle(n, 100, kStep), 0);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 3);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_NEAR(n->getPositionX(), 13, 1e-4f);
    EXPECT_NEAR(n->getPositionY(), 10, 1e-4f);
}

// The move takes half as long as the other two children, so it must hold its end position while
// they carry on.
TEST_F(ActionsTest, SpawnRunsChildrenTogetherAndLastsTheLongest) {
    Node* n = addNode();
    auto* spawn = Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), RotateBy::create(1, 90),
                                ScaleTo::create(1, 3));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
    n->runAction(spawn);
    runFrames(5, kStep);
    EXPECT_NEAR(n->getRotation(), 45, 1e-4f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-4f);
    // Five frames are already used, and one second takes nine.
    ASSERT_EQ(runUntilIdle(n, 100, kStep), 4);
    EXPECT_EQ(n->getRotation(), 90);
    EXPECT_EQ(n->getScale(), 3);

    // An instant child runs once, on the first step.
    Node* c = addNode();
    int calls = 0;
    c->runAction(Spawn::create(CallFunc::create([&] { ++calls; }), DelayTime::create(0.5f)));
    runFrames(1, kStep);
    EXPECT_EQ(calls, 1);
    runUntilIdle(c, 100, kStep);
    EXPECT_EQ(calls, 1);

    // Two relative moves at once add up; one instance given twice runs twice.
    Node* m = addNode();
    MoveBy* right = MoveBy::create(0.5f, Vec2(10, 0));
    // The three moves change the same position in one frame, so each must add its own share: x is
    // 10 + 10 and y is 7. If each wrote its start plus its own progress, the last one would wipe
    // out the others. Giving right twice also needs separate progress for the two uses.
    m->runAction(Spawn::create(right, right, MoveBy::create(0.5f, Vec2(0, 7))));
    runUntilIdle(m, 100, kStep);
    EXPECT_NEAR(m->getPositionX(), 20, 1e-4f);
    EXPECT_NEAR(m->getPositionY(), 7, 1e-4f);
}

TEST_F(ActionsTest, RepeatForeverCyclesAndStopsWhereItIs) {
    Node* n = addNode();
    int cycles = 0;
    Action* blink = n->runAction(RepeatForever::create(Sequence::create(
        FadeOut::create(0.25f), FadeIn::create(0.25f), CallFunc::create([&] { ++cycles; }))));
    // The leading 1 is the frame that shows the start; the other forty are ten cycles of four
    // frames.
    runFrames(1 + 4 * 10, kStep);  // ten cycles of 0.5 s
    EXPECT_EQ(cycles, 10);
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    runFrames(1, kStep);
    const uint8_t midway = n->getOpacity();
    // One frame is 0.125 s, half of the 0.25 s fade, and 255 * 0.5 = 127.5 is rounded to 128.
    EXPECT_EQ(midway, 128);
    n->stopAction(blink);
    runFrames(10, kStep);
    EXPECT_EQ(n->getOpacity(), midway);
    EXPECT_EQ(cycles, 10);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeWithoutDrift) {
    Node* n = addNode();
    n->runAction(RepeatForever::create(MoveBy::create(0.3f, Vec2(30, 0))));
    runFrames(4, kStep);  // 0.375 s: one cycle and a quarter
    EXPECT_NEAR(n->getPositionX(), 37.5f, 1e-3f);
    runFrames(72, kStep);  // 9.375 s: 31 cycles and a quarter
    // If each cycle dropped its surplus, it would take three frames, 0.375 s, and only 25 cycles
    // would fit, leaving x near 750. The wider tolerance allows for rounding summed over 31
    // cycles.
    EXPECT_NEAR(n->getPositionX(), 937.5f, 0.05f);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    struct Case {
        unsigned times;
        float duration;
    } cases[] = {{1, 0.25f}, {3, 0.25f}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        Node* n = addNode();
        int calls = 0;
        // The cast gives both branches a common type, since Sequence and CallFunc pointers do not
        // convert to each other. The zero duration row repeats a bare callback.
        FiniteTimeAction* once = c.duration > 0
            ? static_cast<FiniteTimeAction*>(Sequence::create(MoveBy::create(c.duration, Vec2(5, 0)),
                                                              CallFunc::create([&] { ++calls; })))
            : CallFunc::create([&] { ++calls; });
        auto* repeat = Repeat::create(once, c.times);
        // An action without length may report a tiny positive duration instead of 0, so anything
        // up to 1e-6 counts as zero.
        EXPECT_FLOAT_EQ(repeat->getDuration() > 1e-6f ? repeat->getDuration() : 0, c.duration * c.times);
        n->runAction(repeat);
        ASSERT_GT(runUntilIdle(n, 200, kStep), 0);
        EXPECT_EQ(calls, int(c.times));
        EXPECT_NEAR(n->getPositionX(), c.duration > 0 ? 5.0f * c.times : 0, 1e-4f);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOffStage) {
    Node* n = addNode();
    // Taking the node out of the scene drops the scene's reference. This one keeps it alive until
    // it is added back, after which it is released.
    n->retain();
    n->runAction(MoveTo::create(1, Vec2(80, 0)));
    runFrames(5, kStep);  // half way
    EXPECT_FLOAT_EQ(n->getPositionX(), 40);
    // The false asks for removal without cleanup. With cleanup the actions would be stopped, and
    // there would be nothing left to resume.
    m_scene->removeChild(n, false);
    runFrames(20, kStep);
    EXPECT_FLOAT_EQ(n->getPositionX(), 40);
    m_scene->addChild(n);
    n->release();
    // Resuming does not replay the start frame: two frames add 2 * 10 to the 40 already covered.
    runFrames(2, kStep);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
    runFrames(2, kStep);
    EXPECT_EQ(n->getPositionX(), 80);

    // An action started on a node that is not on stage waits for it to arrive.
    Node* later = Node::create();
    // Without this the pool would free the node during the frames it spends off stage.
    later->retain();
    later->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    runFrames(10, kStep);
    EXPECT_EQ(later->getPositionX(), 0);
    m_scene->addChild(later);
    later->release();
    // The count starts at arrival: one frame for the start and four for the 0.5 s, with none of
    // the ten earlier frames included.
    EXPECT_EQ(runUntilIdle(later, 100, kStep), 5);
    EXPECT_EQ(later->getPositionX(), 10);
}

TEST_F(ActionsTest, StopActionByTagStopsOnlyThatOne) {
    Node* n = addNode();
    Action* move = MoveBy::create(1, Vec2(80, 0));
    move->setTag(7);
    Action* turn = RotateBy::create(1, 80);
    turn->setTag(8);
    n->runAction(move);
    n->runAction(turn);
    runFrames(3, kStep);
    EXPECT_EQ(n->getActionByTag(7), move);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getActionByTag(8), turn);
    const float x = n->getPositionX();
    // Three frames have passed, so six more make nine, and the turn completes its second while the
    // move stays at 0.25 s.
    runFrames(6, kStep);
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(n->getRotation(), 80);
}

TEST_F(ActionsTest, StoppingAnEaseOrSequenceMidwayLeavesTheNodeThere) {
    Node* n = addNode();
    int calls = 0;
    Action* a = n->runAction(Sequence::create(EaseOut::create(MoveTo::create(1, Vec2(100, 0)), 2),
                                              CallFunc::create([&] { ++calls; })));
    runFrames(3, kStep);
    const Vec2 p = n->getPosition();
    EXPECT_GT(p.x, 0);
    n->stopAction(a);
    // Twenty frames are 2.5 s, enough for the whole sequence to have finished and made its call if
    // the stop had missed the ease or the move inside it.
    runFrames(20, kStep);
    EXPECT_EQ(n->getPosition(), p);
    EXPECT_EQ(calls, 0);

    // A blink is the exception: cut short while hidden, it shows the node again.
    Action* blink = n->runAction(Blink::create(1, 2));
    runFrames(2, kStep);
    // The rest proves something only if the node is hidden at this moment, so the test ends here
    // otherwise.
    ASSERT_FALSE(n->isVisible());
    n->stopAction(blink);
    EXPECT_TRUE(n->isVisible());
}

TEST_F(ActionsTest, ActionsThatRemoveTheirNodeDoNotCrash) {
    const std::size_t baseline = Ref::liveObjectCount();
    int after = 0;
    Node* self = addNode();
    self->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(5, 0)), RemoveSelf::create(),
                                     CallFunc::create([&] { ++after; })));
    Node* byCall = addNode();
    // The callback takes its own node off stage in the middle of that node's step, with a move
    // still queued behind it.
    byCall->runAction(Sequence::create(CallFuncN::create([](Node* target) { target->removeFromParent(); }),
                                       MoveBy::create(0.25f, Vec2(5, 0))));
    // A callback that removes (and so destroys) a different node whose actions have not stepped
    // yet this frame; the pool has let go of it by then, so only its parent holds it.
    Node* victim = Node::create();
    // The killer is added and started before the victim, so its callback comes first in the frame
    // where it fires.
    Node* killer = addNode();
    killer->runAction(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { victim->removeFromParent(); })));
    m_scene->addChild(victim);
    victim->runAction(RepeatForever::create(RotateBy::create(0.5f, 90)));
    // A node still on stage keeps running.
    Node* bystander = addNode();
    bystander->runAction(MoveTo::create(0.5f, Vec2(9, 9)));

    runFrames(10, kStep);
    EXPECT_EQ(after, 0);  // removal with cleanup stops the rest of the sequence
    // Five nodes were added; self, byCall and victim are gone, which leaves killer and bystander.
    EXPECT_EQ(m_scene->getChildren().size(), 2u);
    EXPECT_EQ(bystander->getPosition(), Vec2(9, 9));
    killer->removeFromParent();
    bystander->removeFromParent();
    // One more frame lets the pool drain, so objects that are only waiting for release do not
    // count as leaks.
    runFrames(1);
    EXPECT_EQ(Ref::liveObjectCount(), baseline);
}

TEST_F(ActionsTest, NothingOutlivesTheNodeAndItsActions) {
    const std::size_t baseline = Ref::liveObjectCount();
    Node* n = addNode();
    n->runAction(RepeatForever::create(Sequence::create(
        JumpBy::create(0.3f, Vec2(), 2, 1), JumpBy::create(0.3f, Vec2(), 2, 1),
        Spawn::create(FadeIn::create(0.2f), EaseInOut::create(ScaleTo::create(0.2f, 1.2f), 1.8f)))));
    // The source sequence is never run and must go away with the pool, while the clone has to own
    // its children independently of it.
    Action* cloned = n->runAction(Sequence::create(DelayTime::create(5), CallFuncN::create([](Node*) {}))->clone());
    ASSERT_NE(cloned, nullptr);
    runFrames(30);
    // Both actions must still be running, so that the removal below is what ends them.
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
    n->removeFromParent();
    runFrames(1);
    EXPECT_EQ(Ref::liveObjectCount(), baseline);
    EXPECT_EQ(Director::getInstance()->getActionManager()->actionCount(), 0u);
}

TEST_F(ActionsTest, FactoriesRejectMissingPiecesAndCompositesSkipThem) {
    EXPECT_EQ(CallFunc::create(nullptr), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    Node* n = addNode();
    // A null first child must be skipped, not taken as the end of the argument list or as a reason
    // to give no sequence at all.
    n->runAction(Sequence::create(CallFunc::create(nullptr), MoveTo::create(0.25f, Vec2(4, 4))));
    runUntilIdle(n, 20, kStep);
    EXPECT_EQ(n->getPosition(), Vec2(4, 4));
}

}  // namespace

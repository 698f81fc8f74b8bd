/*
 * Checks the order in which the TouchDispatcher asks its delegates, who keeps a touch, and what
 * happens when handlers change the dispatcher during a dispatch. Handlers append their name and
 * the phase to a shared log, and the tests compare the whole log, so both a missing and an extra
 * call fail. A targeted handler that returns true from touchBegan claims the touch and receives
 * its later phases. The dispatcher is reached through the Director, so tests that reuse it for
 * several rounds remove their delegates in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Director.h"

using namespace engine;

namespace {

class TouchDispatcherTest : public testsupport::EngineTest {};

// A delegate that logs its calls and claims touches or not as told. It keeps a pointer to the log,
// which must outlive it. Only the began phase of the standard interface is overridden, so standard
// moves and ends leave no entry.
struct Handler : TouchDelegate {
    Handler(std::string n, std::vector<std::string>* log, bool claim) : name(std::move(n)), events(log), claims(claim) {}
    bool touchBegan(Touch*, Event*) override {
        events->push_back(name + ".began");
        // Runs after the entry is logged and before the claim is returned, so a test can change
        // the dispatcher in the middle of a dispatch.
        if (onBegan) onBegan();
        return claims;
    }
    void touchMoved(Touch*, Event*) override { events->push_back(name + ".moved"); }
    void touchEnded(Touch*, Event*) override { events->push_back(name + ".ended"); }
    void touchCancelled(Touch*, Event*) override { events->push_back(name + ".cancelled"); }
    void touchesBegan(const std::vector<Touch*>& t, Event*) override { events->push_back(name + ".standard"); }
    std::string name;
    std::vector<std::string>* events;
    bool claims;
    std::function<void()> onBegan;
};

TEST_F(TouchDispatcherTest, LowerPriorityFirstAndEqualPriorityLastRegisteredFirst) {
    std::vector<std::string> log;
    // None of them claims, so the touch travels through all three even though they are registered
    // as swallowing: swallowing takes effect only together with a claim.
    Handler menu("menu", &log, false), early("early", &log, false), late("late", &log, false);
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    td->addTargetedDelegate(&early, 1, true);
    td->addTargetedDelegate(&late, 1, true);
    td->addTargetedDelegate(&menu, -128, true);
    touchDown(Vec2(10, 10));
    std::vector<std::string> expected{"menu.began", "late.began", "early.began"};
    EXPECT_EQ(log, expected);
}

TEST_F(TouchDispatcherTest, ASwallowingClaimHidesTheTouchFromLaterHandlers) {
    struct Case {
        bool swallows;
        std::vector<std::string> expected;
    } cases[] = {
        {true, {"first.began", "first.moved", "first.ended"}},
        {false, {"first.began", "second.began", "std.standard", "first.moved", "first.ended"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Handler first("first", &log, true), second("second", &log, false), standard("std", &log, false);
        TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
        // Registered in the opposite order to their priorities, so the expected log can't come
        // from registration order. `second` declines the touch and so gets no moves, even when it
        // was asked.
        td->addTargetedDelegate(&second, 5, true);
        td->addTargetedDelegate(&first, 0, c.swallows);
        td->addStandardDelegate(&standard, 0);
        touchDown(Vec2(10, 10));
        touchMove(Vec2(12, 10));
        touchUp(Vec2(12, 10));
        // Moves and ends go only to the claimer; the standard handler sees only an unswallowed began.
        EXPECT_EQ(log, c.expected) << "swallows=" << c.swallows;
        // Clears the dispatcher before the handlers of this round go out of scope, and keeps them
        // out of the next round.
        td->removeAllDelegates();
    }
}

TEST_F(TouchDispatcherTest, ChangesDuringDispatchTakeEffectAfterIt) {
    std::vector<std::string> log;
    Handler a("a", &log, false), b("b", &log, false), added("added", &log, false);
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    td->addTargetedDelegate(&b, 2, true);
    td->addTargetedDelegate(&a, 1, true);
    a.onBegan = [&] {
        // The two changes act differently on the running dispatch. `b`, still waiting for its
        // turn, is no longer asked, while `added` has to wait for the next touch although its
        // priority 0 is ahead of `a`.
        td->removeDelegate(&b);
        td->addTargetedDelegate(&added, 0, true);
    };
    touchDown(Vec2(1, 1), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.began"})) << "b removed during dispatch is not asked";
    log.clear();
    a.onBegan = nullptr;
    // A new id makes this a second finger, as the first is never lifted. The same holds for ids 3
    // and 4 below.
    touchDown(Vec2(1, 1), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"added.began", "a.began"}));
    // A new priority set during a dispatch keeps the handler, at its new place.
    log.clear();
    // The dispatch in progress keeps its order, with `added` before `a`. For the next touch, -1
    // puts `a` ahead of 0, which swaps the last two entries.
    a.onBegan = [&] { td->setPriority(-1, &a); };
    touchDown(Vec2(1, 1), 3);
    a.onBegan = nullptr;
    touchDown(Vec2(1, 1), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"added.began", "a.began", "a.began", "added.began"}));
}

TEST_F(TouchDispatcherTest, CancelReachesTheClaimerAndADeadDelegateIsNeverCalled) {
    std::vector<std::string> log;
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    {
        // `temp` goes out of scope while still registered, without a removeDelegate() call before
        // the next touch.
        Handler temp("temp", &log, true);
        td->addTargetedDelegate(&temp, 0, true);
    }
    Handler h("h", &log, true);
    td->addTargetedDelegate(&h, 0, true);
    touchDown(Vec2(5, 5));
    td->cancelAllTouches();
    EXPECT_EQ(log, (std::vector<std::string>{"h.began", "h.cancelled"}));
    // Cancelling also has to forget the touch, not just inform its claimer.
    EXPECT_EQ(td->activeTouchCount(), 0u);
}

TEST_F(TouchDispatcherTest, AnEventStartedInsideAHandlerLeavesTheOuterEventsTouchesAlone) {
    std::vector<std::string> log;
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    Handler a("a", &log, false), b("b", &log, false);
    td->addTargetedDelegate(&a, 0, true);
    td->addTargetedDelegate(&b, 1, true);
    bool nested = false;
    a.onBegan = [&] {
        // Without this guard, the inner event would reach `a` again and start another one without
        // end.
        if (nested) return;
        nested = true;
        td->handleTouch(TouchPhase::Began, {2, Vec2(50, 50)});  // a second finger, mid-dispatch
    };
    td->handleTouch(TouchPhase::Began, {1, Vec2(10, 10)});
    // The second finger's event runs through both handlers, then the first finger's goes on to b.
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "a.began", "b.began", "b.began"}));
    // Both touches stay active although no handler claimed them.
    EXPECT_EQ(td->activeTouchCount(), 2u);
}

TEST_F(TouchDispatcherTest, ConvertToGLMapsViewPixelsToDesignPoints) {
    Director* d = Director::getInstance();
    d->setFrameSize(Size(1920, 1080));
    // Both sizes are 16:9, so the scale is 4 on each axis and NoBorder cuts nothing off. View
    // pixels count y downwards and design points upwards: (0, 1080) becomes the origin, and (960,
    // 0) becomes (240, 270).
    d->setDesignResolutionSize(480, 270, ResolutionPolicy::NoBorder);
    Vec2 p = d->convertToGL(Vec2(0, 1080));
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    p = d->convertToGL(Vec2(960, 0));
    EXPECT_NEAR(p.x, 240, 1e-3);
    EXPECT_NEAR(p.y, 270, 1e-3);
    // (120, 30) corresponds to the view pixel (480, 960), since 1080 - 30 × 4 = 960.
    Vec2 back = d->convertToUI(Vec2(120, 30));
    EXPECT_NEAR(d->convertToGL(back).x, 120, 1e-3);
}

}  // namespace

namespace {

// Hands the touch it is moved to `to` (when set, once); logs what it hears.
struct Giver : Handler {
    using Handler::Handler;
    void touchMoved(Touch* touch, Event* e) override {
        Handler::touchMoved(touch, e);
        // Must run before the handover, because here a test may register the taker, and handOver()
        // refuses one that isn't registered.
        if (onMoved) onMoved();
        if (to) handedOver = Director::getInstance()->getTouchDispatcher()->handOver(touch, this, to);
        // Makes the handover happen once; later moves would otherwise try it again.
        to = nullptr;
    }
    TouchDelegate* to = nullptr;
    bool handedOver = false;
    std::function<void()> onMoved;
};

}  // namespace

// A held touch passed on mid-drag: the taker hears the later moves and the end, the giver
// nothing more, also when the taker registers in that same dispatch; a taker that is not
// registered changes nothing.
TEST_F(TouchDispatcherTest, AHeldTouchHandedOverGoesOnWithTheTaker) {
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    for (bool registerDuring : {false, true}) {
        SCOPED_TRACE(registerDuring ? "taker registered during the dispatch" : "taker registered before");
        std::vector<std::string> log;
        Giver menu("menu", &log, true);
        // `tool` doesn't claim and isn't even asked, because `menu` swallows the press. It gets
        // the touch through the handover alone, so the log has no "tool.began".
        Handler tool("tool", &log, false);
        if (registerDuring) menu.onMoved = [&] { td->addTargetedDelegate(&tool, 1, true); };
        else td->addTargetedDelegate(&tool, 1, true);
        td->addTargetedDelegate(&menu, -128, true);
        touchDown(Vec2(10, 10));
        menu.to = &tool;
        // This move is logged by `menu` only. The taker isn't sent the move that caused the
        // handover and starts with the one to x 16.
        touchMove(Vec2(14, 10));
        EXPECT_TRUE(menu.handedOver);
        menu.onMoved = nullptr;
        touchMove(Vec2(16, 10));
        touchUp(Vec2(16, 10));
        EXPECT_EQ(log, (std::vector<std::string>{"menu.began", "menu.moved", "tool.moved", "tool.ended"}));
        td->removeAllDelegates();
    }
    std::vector<std::string> log;
    Giver menu("menu", &log, true);
    Handler absent("absent", &log, true);
    td->addTargetedDelegate(&menu, -128, true);
    touchDown(Vec2(1, 1));
    menu.to = &absent;
    touchMove(Vec2(2, 1));
    // A refused handover leaves the claim with `menu`, which therefore still hears the end of the
    // touch.
    EXPECT_FALSE(menu.handedOver);
    touchUp(Vec2(2, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"menu.began", "menu.moved", "menu.ended"}));
    td->removeAllDelegates();
}

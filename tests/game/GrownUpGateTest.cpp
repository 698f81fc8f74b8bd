// The grown-ups' gate as a child and as a grown-up meet it, on the start screen's portal button.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

#include "GateProbe.h"
#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/ui/ControlButton.h"
#include "game/scenes/StartScene.h"
#include "game/support/SHPlunkoSprite.h"
#include "hosts/desktop/driver/Looks.h"

using namespace engine;

namespace {

class GrownUpGateTest : public LaunchFixture {
protected:
    // The start screen with its portal button grown to rest.
    Vec2 startAndFindPortal(int width = 960, int height = 640) {
        launch(width, height);
        m_driver->runSeconds(2.0);
        SHPlunkoSprite* letters = probe::onStage<SHPlunkoSprite>();
        EXPECT_TRUE(letters);
        return letters ? probe::centre(letters->getParent()) : Vec2();
    }

    // A point on the portal button that no key of the gate covers.
    static Vec2 pointOffTheKeys(const SHGrownUpGate& gate) {
        const Node* button = probe::onStage<SHPlunkoSprite>()->getParent();
        const Size s = button->getContentSize();
        for (float fy = 0.95f; fy > 0; fy -= 0.05f)
            for (float fx = 0.05f; fx < 1; fx += 0.05f) {
                const Vec2 p = button->convertToWorldSpace(Vec2(fx * s.width, fy * s.height));
                bool onKey = false;
                for (int k = 0; k < SHGrownUpGate::kKeyCount; ++k) {
                    const MenuItem* key = gate.keyItem(k);
                    const Size ks = key->getContentSize();
                    const Vec2 lo = key->convertToWorldSpace(Vec2()), hi = key->convertToWorldSpace(Vec2(ks.width, ks.height));
                    onKey = onKey || (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y);
                }
                if (!onKey) return p;
            }
        ADD_FAILURE() << "the gate's keys cover the whole portal button";
        return Vec2();
    }
};

// Each try is a new question, as a child gets after every wrong OK; keys as a child hits them.
TEST(GrownUpGatePad, RandomKeyPressesPassFewerThanOnceInAHundredTries) {
    std::mt19937 child(12);
    std::uniform_int_distribution<int> key(0, SHGatePad::kOk);  // digits, erase and OK
    std::uniform_int_distribution<int> presses(1, 8);
    int passed = 0;
    constexpr int kTries = 10000;
    for (int i = 0; i < kTries; ++i) {
        SHGatePad pad{SHGrownUpGate::nextTask()};
        for (int n = presses(child); n > 0; --n) pad.press(key(child));
        if (pad.press(SHGatePad::kOk) == SHGatePad::State::Passed) ++passed;
        ASSERT_NE(pad.state, SHGatePad::State::Asking) << "OK always ends the question";
    }
    EXPECT_LT(passed, kTries / 100);
}

TEST(GrownUpGatePad, OnlyTheAnswerTypedThenOkPasses) {
    const SHGateTask task{347, 285};
    struct Case {
        std::vector<int> keys;
        SHGatePad::State end;
    };
    const Case cases[] = {
        {{6, 3, 2, SHGatePad::kOk}, SHGatePad::State::Passed},
        {{6, 3, 1, SHGatePad::kErase, 2, SHGatePad::kOk}, SHGatePad::State::Passed},
        {{6, 3, 2, 2, SHGatePad::kOk}, SHGatePad::State::Passed},  // a fourth digit is not taken
        {{6, 3, SHGatePad::kOk, 2, SHGatePad::kOk}, SHGatePad::State::Failed},  // over at the first OK
        {{6, 3, 2, SHGatePad::kClose, SHGatePad::kOk}, SHGatePad::State::Closed},
        {{SHGatePad::kOk}, SHGatePad::State::Failed},
    };
    for (const Case& c : cases) {
        SHGatePad pad{task};
        for (int k : c.keys) pad.press(k);
        EXPECT_EQ(pad.state, c.end) << pad.typed;
    }
}

TEST_F(GrownUpGateTest, EachQuestionIsANewPlainSumWithAThreeDigitAnswer) {
    startAndFindPortal();
    std::set<std::pair<int, int>> seen;
    SHGateTask last;
    for (int i = 0; i < 50; ++i) {
        const SHGateTask t = SHGrownUpGate::nextTask();
        EXPECT_FALSE(t.left == last.left && t.right == last.right) << "never the same question twice running";
        EXPECT_GE(t.answer(), 100);
        EXPECT_LE(t.answer(), 999);
        int a = 0, b = 0;
        ASSERT_EQ(std::sscanf(t.sum().c_str(), "%d + %d = ?", &a, &b), 2) << t.sum();
        EXPECT_EQ(a + b, t.answer());
        seen.insert({t.left, t.right});
        last = t;
    }
    EXPECT_GT(seen.size(), 40u);
    SHGrownUpGate* gate = SHGrownUpGate::ask(nullptr);  // on the start screen
    ASSERT_TRUE(gate);
    EXPECT_NE(gate->questionText().find("For grown-ups"), std::string::npos);
    EXPECT_NE(gate->questionText().find(gate->task().sum()), std::string::npos);
    gate->press(SHGrownUpGate::kClose);
}

TEST_F(GrownUpGateTest, ThePortalOpensOnlyAfterAGrownUpTypesTheSum) {
    const Vec2 portal = startAndFindPortal();
    m_driver->tap(portal);
    SHGrownUpGate* gate = SHGrownUpGate::current();
    ASSERT_TRUE(gate) << "the portal button asks first";
    EXPECT_EQ(count("host openPlunkoUrl"), 0);
    const SHGateTask first = gate->task();

    // The gate is modal: the portal button underneath does not answer a second tap. The tap
    // goes where the button shows past the gate's keys: on a key it would type a digit (the
    // portal's middle lies on the "3"), and that digit before "answer + 1" can make the right sum.
    m_driver->tap(pointOffTheKeys(*gate));
    EXPECT_EQ(SHGrownUpGate::current(), gate);
    EXPECT_EQ(gate->typed(), "") << "the tap beside the keys typed nothing";

    ASSERT_TRUE(probe::answerGate(*m_driver, false));
    EXPECT_EQ(SHGrownUpGate::current(), nullptr) << "a wrong answer ends the gate";
    EXPECT_EQ(count("host openPlunkoUrl"), 0);

    m_driver->tap(portal);
    ASSERT_TRUE(SHGrownUpGate::current());
    m_driver->tap(probe::centre(SHGrownUpGate::current()->keyItem(SHGrownUpGate::kClose)));
    EXPECT_EQ(SHGrownUpGate::current(), nullptr);
    EXPECT_EQ(count("host openPlunkoUrl"), 0);

    m_driver->tap(portal);
    ASSERT_TRUE(SHGrownUpGate::current());
    EXPECT_FALSE(SHGrownUpGate::current()->task().left == first.left &&
                 SHGrownUpGate::current()->task().right == first.right);
    // Erase takes back a slip of the finger.
    m_driver->tap(probe::centre(SHGrownUpGate::current()->keyItem(7)));
    m_driver->tap(probe::centre(SHGrownUpGate::current()->keyItem(SHGrownUpGate::kErase)));
    EXPECT_EQ(SHGrownUpGate::current()->typed(), "");
    ASSERT_TRUE(probe::answerGate(*m_driver));
    EXPECT_EQ(count("host openPlunkoUrl"), 1);
    EXPECT_EQ(SHGrownUpGate::current(), nullptr);
    EXPECT_NE(probe::onStage<StartScene>(), nullptr) << "the game stays where it is";
}

TEST_F(GrownUpGateTest, EveryKeyIsAtLeastFortyFourPointsAndOnScreenOnTheShortestWindow) {
    for (auto [w, h] : {std::pair{960, 640}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TearDown();
        launch(w, h);
        m_driver->step(2);
        SHGrownUpGate* gate = SHGrownUpGate::ask(nullptr);
        m_driver->step(1);
        ASSERT_TRUE(gate);
        const Director* d = Director::getInstance();
        const Rect visible(d->getVisibleOrigin(), d->getVisibleSize());
        for (int k = 0; k < SHGrownUpGate::kKeyCount; ++k) {
            MenuItem* key = gate->keyItem(k);
            ASSERT_TRUE(key);
            const Size s = key->getContentSize();
            const Vec2 lo = key->convertToWorldSpace(Vec2(0, 0)), hi = key->convertToWorldSpace(Vec2(s.width, s.height));
            EXPECT_GE(std::min(hi.x - lo.x, hi.y - lo.y), 44.0f - 1e-3f) << k;
            EXPECT_TRUE(visible.containsPoint(lo) && visible.containsPoint(hi)) << k;
        }
        gate->press(SHGrownUpGate::kClose);
    }
}

// A child tapping on and on: the third wrong sum in a row keeps the gate up with an hourglass and
// no sum; the pad takes nothing, the close button works, asking again does not skip the wait, and
// after it a new sum answered right opens the portal.
TEST_F(GrownUpGateTest, ThreeWrongAnswersInARowPauseThePadButNotTheCloseButton) {
    const Vec2 portal = startAndFindPortal(720, 480);
    for (int i = 1; i <= SHGrownUpGate::kWrongBeforeWait; ++i) {
        SCOPED_TRACE(i);
        m_driver->tap(portal);
        ASSERT_TRUE(SHGrownUpGate::current());
        EXPECT_FALSE(SHGrownUpGate::current()->isWaiting());
        ASSERT_TRUE(probe::answerGate(*m_driver, false));
        EXPECT_EQ(SHGrownUpGate::current() != nullptr, i == SHGrownUpGate::kWrongBeforeWait);
    }
    SHGrownUpGate* gate = SHGrownUpGate::current();
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->isWaiting());
    const SHGateTask asked = gate->task();

    m_driver->step(2);
    Scene* scene = Director::getInstance()->getRunningScene();
    const Rect window(Director::getInstance()->getVisibleOrigin(), Director::getInstance()->getVisibleSize());
    const carcare::Picture screen = carcare::drawInWindow(scene, window);
    EXPECT_GT(carcare::shownPixels(scene, screen, gate->waitSign()).fraction(), 0.9f) << "the hourglass shows";
    for (int key : {1, 2, 3, SHGrownUpGate::kErase, SHGrownUpGate::kOk}) m_driver->tap(probe::centre(gate->keyItem(key)));
    EXPECT_EQ(gate->typed(), "") << "the pad takes nothing in the pause";
    EXPECT_EQ(SHGrownUpGate::current(), gate);

    m_driver->runSeconds(SHGrownUpGate::kWaitSeconds / 2);
    EXPECT_TRUE(gate->isWaiting());
    m_driver->tap(probe::centre(gate->keyItem(SHGrownUpGate::kClose)));
    EXPECT_EQ(SHGrownUpGate::current(), nullptr) << "the close button works in the pause";
    EXPECT_GT(SHGrownUpGate::waitLeft(), 0.0f);

    m_driver->tap(portal);
    gate = SHGrownUpGate::current();
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->isWaiting()) << "closing and asking again does not skip the pause";
    EXPECT_LT(SHGrownUpGate::waitLeft(), SHGrownUpGate::kWaitSeconds / 2 + 0.5f);
    m_driver->runSeconds(SHGrownUpGate::kWaitSeconds / 2 + 0.5f);
    EXPECT_FALSE(gate->isWaiting());
    EXPECT_FALSE(gate->task().left == asked.left && gate->task().right == asked.right) << "a new sum after the pause";
    EXPECT_FALSE(gate->waitSign()->isVisible());
    EXPECT_EQ(count("host openPlunkoUrl"), 0);
    ASSERT_TRUE(probe::answerGate(*m_driver));
    EXPECT_EQ(count("host openPlunkoUrl"), 1);
    EXPECT_EQ(SHGrownUpGate::current(), nullptr);
}

}  // namespace

/*
 * Checks that seeded random input is repeatable, that a broken rule ends a run with its name, and
 * that carcare::gameOpenDialogs counts the layers that wait for an answer. The fixture launches
 * the game, lets a Monkey drive it for a number of frames and keeps the script, the trace and a
 * dump of the scene, so that runs can be compared after their drivers are gone. A launch has to
 * come before m_driver is used, and a test that launches again calls TearDown first, leaving its
 * last launch to the framework's own TearDown.
 */
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/NativeEntry.h"
#include "game/draw/DrawPensMenu.h"
#include "game/draw/DrawScene.h"
#include "game/draw/DrawStampsMenu.h"
#include "game/draw/DrawTopBar.h"
#include "game/support/SHPopLayer.h"
#include "hosts/desktop/driver/Monkey.h"
#include "hosts/desktop/driver/Script.h"

namespace {

class MonkeyTest : public LaunchFixture {
protected:
    // The trace without the monkey's own lines: what the game did, and when.
    static std::vector<std::string> gameTrace(const std::vector<std::string>& trace) {
        std::vector<std::string> out;
        for (const auto& line : trace)
            if (line.find(" monkey ") == std::string::npos) out.push_back(line);
        return out;
    }
    void launchFresh() {
        engine::setTraceFrame(0);  // launch lines are stamped before the new director's first frame
        launch(240, 160);
    }
    // What is left of a run once its driver is torn down, held by value.
    struct Run {
        std::string script;
        std::vector<std::string> trace;
        std::string scene;
        carcare::MonkeyResult result;
    };
    Run play(uint64_t seed, int frames) {
        launchFresh();
        carcare::Monkey monkey(*m_driver, seed);
        Run run;
        run.result = monkey.run(frames);
        run.script = monkey.script();
        run.trace = m_trace;
        run.scene = m_driver->dumpJson();
        // The trace and the scene dump are taken before this line, while the driver still exists;
        // the next play then starts from a fresh launch.
        TearDown();
        return run;
    }
};

// The same seed gives the same run, input and trace alike; the script it writes replays it
// without the monkey to the same game calls and the same scene.
TEST_F(MonkeyTest, ASeedRepeatsAndItsScriptReplaysTheRun) {
    const Run first = play(7, 900), again = play(7, 900), other = play(8, 900);
    ASSERT_TRUE(first.result.ok) << first.result.broken;
    EXPECT_EQ(first.result.frame, 900);
    EXPECT_EQ(first.script, again.script);
    EXPECT_EQ(gameTrace(first.trace), gameTrace(again.trace));
    EXPECT_NE(first.script, other.script);
    // The leading newline ties each word to the start of a script line, so the script's first line
    // cannot satisfy the search.
    for (const char* kind : {"\ndown ", "\nmove ", "\nup ", "\nwait "})
        EXPECT_NE(first.script.find(kind), std::string::npos) << kind;

    const carcare::Script script = carcare::parseScript(first.script);
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].line << ": " << script.errors[0].message;
    launchFresh();
    carcare::runScript(*m_driver, script);
    EXPECT_EQ(gameTrace(m_trace), gameTrace(first.trace));
    EXPECT_EQ(m_driver->dumpJson(), first.scene);
}

TEST_F(MonkeyTest, ABrokenRuleStopsTheRunAtItsFrameWithItsName) {
    struct Case {
        const char* name;
        std::function<void(carcare::Monkey&)> breakIt;
        const char* broken;
    } cases[] = {
        {"a rule of the caller's",
         [](carcare::Monkey& m) {
             // A rule answers with an empty string while it holds. Other text stops the run and is
             // reported behind the rule's name: "late" and "too late" give "late: too late".
             m.addRule({"late", [] {
                            return engine::Director::getInstance()->getTotalFrames() > 40 ? std::string("too late")
                                                                                         : std::string();
                        }});
         },
         "late: too late"},
    };
    for (const Case& c : cases) {
        launch(240, 160);
        carcare::Monkey monkey(*m_driver, 1);
        c.breakIt(monkey);
        const carcare::MonkeyResult result = monkey.run(300);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.broken, c.broken) << c.name;
        // The rule starts to fail once the director has counted more than 40 frames, long before
        // the 300 asked for.
        EXPECT_LT(result.frame, 300) << c.name;
        TearDown();
    }
    // A rule left unchecked by name does not stop the run.
    launch(240, 160);
    carcare::Monkey monkey(*m_driver, 1);
    cases[0].breakIt(monkey);
    monkey.skipRule("late");
    // 100 frames take the run well past frame 40, where the same rule would have stopped it.
    EXPECT_TRUE(monkey.run(100).ok);
}

// Dialogs are pop layers that wait for an answer; a self-dismissing blocker is none.
TEST_F(MonkeyTest, OpenDialogsCountsPopLayersThatWaitForAnAnswer) {
    launch(240, 160);
    m_driver->step(1);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    // The start scene may bring dialogs of its own, so the checks below count from this number,
    // not from zero.
    const int before = carcare::gameOpenDialogs();
    SHUI::SHPopLayer* blocker = SHUI::SHPopLayer::create();
    scene->addChild(blocker);
    EXPECT_EQ(carcare::gameOpenDialogs(), before);
    SHUI::SHPopLayer* dialogs[2] = {SHUI::SHPopLayer::create(), SHUI::SHPopLayer::create()};
    for (auto* d : dialogs) {
        d->setIsSelfDismiss(false);
        scene->addChild(d);
    }
    EXPECT_EQ(carcare::gameOpenDialogs(), before + 2);
    // Hidden but still a child of the scene: visibility alone takes it out of the count.
    dialogs[1]->setVisible(false);
    EXPECT_EQ(carcare::gameOpenDialogs(), before + 1);
}

// The doodle screen's choosers are dialogs too: one open counts one, one sliding away none.
TEST_F(MonkeyTest, OpenDialogsCountsTheDoodleChoosers) {
    launch(480, 320, "doodle");
    m_driver->runSeconds(1);
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(carcare::gameOpenDialogs(), 0);
    for (const bool pens : {true, false}) {
        VimbleDraw::DrawTopBar* bar = draw->getDrawTopBar();
        m_driver->tap(probe::centre(pens ? static_cast<engine::Node*>(bar->getPenButton()) : bar->getStampButton()));
        m_driver->runSeconds(1);
        ASSERT_NE(draw->getPopLayer(), nullptr) << (pens ? "pens" : "stamps");
        EXPECT_EQ(carcare::gameOpenDialogs(), 1) << (pens ? "pens" : "stamps");
        engine::Node* close = pens ? probe::find<VimbleDraw::DrawPensMenu>(draw->getPopLayer())->getCloseButton()
                                   : probe::find<VimbleDraw::DrawStampsMenu>(draw->getPopLayer())->getCloseButton();
        m_driver->tap(probe::centre(close));
        // Two frames are enough for the chooser to have begun closing. The full second further
        // down lets it finish, so getPopLayer is null before the next button is tapped.
        m_driver->step(2);
        EXPECT_EQ(carcare::gameOpenDialogs(), 0) << "a chooser on its way out is no dialog";
        m_driver->runSeconds(1);
        EXPECT_EQ(draw->getPopLayer(), nullptr);
    }
}

}  // namespace

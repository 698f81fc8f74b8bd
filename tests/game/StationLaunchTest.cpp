// Starting the game at a station: the station's own scene on the first frame, no transition,
// the first car, and the way back from the doodle screen to the showcase.
#include <gtest/gtest.h>

#include <string>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationLaunch.h"
#include "game/draw/DrawScene.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/ManualWashCarScene.h"

using engine::Director;

namespace {

// Launches the game at a named station and checks which scene comes up, from the layer classes
// under the running scene, the driver's JSON dump and the shared game state. The table of stations
// drives the first test, while the others cover refused names, a launch without a station and the
// return from the doodle screen. Tests that launch more than once call TearDown() between launches
// so that each starts afresh.
class StationLaunchTest : public LaunchFixture {};

// The layer class each station's scene holds, in playing order.
struct StationCase {
    const char* name;
    // Compared with the node's className(), so a namespace has to be spelled out, as for the
    // doodle screen.
    const char* layerClass;
};
constexpr StationCase kStations[] = {
    {"start", "StartScene"},           {"select", "SelectCarScene"},   {"refuel", "RefuelScene"},
    {"wash", "ManualWashCarScene"},    {"interior", "CleanInTruckScene"}, {"oil", "OilScene"},
    {"autowash", "AutoWashCarScene"}, {"decorate", "OrnamentCarScene"}, {"showcase", "DisplayScene"},
    {"doodle", "VimbleDraw::DrawScene"},
};

// Lists the direct children only, each name followed by a space. Searching for "StartScene " with
// its space therefore cannot match a longer name that merely begins that way. A null scene gives
// an empty string.
std::string layerClasses(engine::Scene* scene) {
    std::string out;
    if (scene)
        for (engine::Node* child : scene->getChildren()) out += child->className() + " ";
    return out;
}

TEST_F(StationLaunchTest, EachStationRunsItsOwnSceneOnTheFirstFrameWithTheFirstCar) {
    // A station added to the game without a row in the table fails here instead of going untested.
    ASSERT_EQ(stationNames().size(), std::size(kStations));
    for (const StationCase& c : kStations) {
        SCOPED_TRACE(c.name);
        // A car other than the first is chosen beforehand, so the 0 checked below must have been
        // set by the launch.
        GameSharedService::getGameInstance()->m_nSelectedCar = 3;
        launch(480, 320, c.name);
        m_driver->step(1);
        engine::Scene* running = Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(dynamic_cast<engine::TransitionScene*>(running), nullptr) << "no transition plays";
        EXPECT_NE(layerClasses(running).find(std::string(c.layerClass) + " "), std::string::npos)
            << layerClasses(running);
        EXPECT_NE(m_driver->dumpJson().find(std::string("\"class\":\"") + c.layerClass + "\""), std::string::npos);
        const std::string name = c.name;
        if (name != "start" && name != "select") {
            EXPECT_EQ(GameSharedService::getGameInstance()->m_nSelectedCar, 0);
        }
        // The framework calls TearDown() once more after the test body, so it has to cope with a
        // second call.
        TearDown();
    }
}

TEST_F(StationLaunchTest, AnUnknownNameIsRefusedWithTheListAndTheChoiceIsUsedUpByOneLaunch) {
    std::string error;
    EXPECT_FALSE(setLaunchStation("carwash", &error));
    EXPECT_EQ(error,
              "unknown station 'carwash'; the stations are: start select refuel wash interior oil autowash decorate "
              "showcase doodle");
    carcare::DriverOptions options;
    options.station = "carwash";
    options.startAtStation = carcare::gameStartAtStation;
    carcare::Driver refused(options);
    EXPECT_FALSE(refused.start());
    // The name is now a valid one, so the refusal can come only from the missing start function.
    options.startAtStation = nullptr;
    options.station = "oil";
    carcare::Driver noGame(options);
    EXPECT_FALSE(noGame.start()) << "a program without the game cannot start at a station";

    launch(480, 320, "wash");
    m_driver->step(1);
    EXPECT_NE(probe::onStage<ManualWashCarScene>(), nullptr);
    TearDown();
    // No station is given this time; the start screen shows that "wash" did not carry over.
    launch(480, 320);
    m_driver->step(1);
    EXPECT_NE(layerClasses(Director::getInstance()->getRunningScene()).find("StartScene "), std::string::npos);
}

TEST_F(StationLaunchTest, TheDoodleScreenGoesBackToTheShowcaseWithTheCar) {
    launch(480, 320, "doodle");
    m_driver->step(2);
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    ASSERT_NE(draw, nullptr);
    // The showcase lies beneath the doodle scene on the stack, which gives the back button a
    // screen to return to.
    EXPECT_EQ(Director::getInstance()->sceneStackDepth(), 2u);
    m_driver->tap(probe::centre(draw->getDrawTopBar()->getBackButton()));
    m_driver->step(3);
    auto* showcase = probe::onStage<DisplayScene>();
    ASSERT_NE(showcase, nullptr);
    // Looks the car up by tag level by level, so the body must hang under the car and the car
    // under the car layer; the last checks follow the parents up to the stage node.
    engine::Node* car = showcase->getCarLayer()->getChildByTag(DisplayScene::kCarNodeTag);
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car->getChildByTag(DisplayScene::kCarBodyTag), nullptr);
    EXPECT_EQ(car->getParent(), showcase->getCarLayer());
    EXPECT_EQ(showcase->getCarLayer()->getParent(), showcase->getStageNode());
}

}  // namespace

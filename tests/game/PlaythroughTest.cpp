// scripts/playthrough.script, the whole game from launch to the doodle screen and back, played
// on each window shape: it aims at nodes, so one script must reach every station and do its work
// on a 3:2 phone, a 20:9 phone, 16:9 and a 4:3 tablet alike. Small windows of each shape; the
// full sizes play the same script from the command line (see the README). The fingers keep out
// of the window's bottom tenth, where a phone has its gesture bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "LaunchFixture.h"
#include "Sanitized.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "hosts/desktop/driver/Script.h"
#include "hosts/desktop/driver/SceneQuery.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name << " " << shape.width << "x" << shape.height; }

class PlaythroughTest : public LaunchFixture, public ::testing::WithParamInterface<Shape> {};

TEST_P(PlaythroughTest, OneScriptPlaysEveryStationToTheDoodleScreenAndBack) {
    carcare::Script script = carcare::loadScript(std::string(CARCARE_TEST_SOURCE_DIR) + "/scripts/playthrough.script");
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().line << ": " << script.errors.front().message;
    // Pictures and dumps are for people; the test looks at the game itself.
    using K = carcare::ScriptCommand::Kind;
    std::erase_if(script.commands, [](const carcare::ScriptCommand& c) { return c.kind == K::Shot || c.kind == K::Dump; });

    // Every step is done with the finger kept out of the bottom tenth, as on a phone whose
    // gesture bar takes that edge.
    m_fingerBand = 0.1f;
    // The dirt and rubbish are drawn at random: each shape gets the draws a fresh process gets
    // (the C library's first seed), whichever cases ran before it in this one.
    srand48(0x1234ABCD);
    launch(GetParam().width, GetParam().height);
    ASSERT_TRUE(carcare::runScript(*m_driver, script)) << "the script stopped; its error says where";

    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    EXPECT_NE(carcare::findTopmostNode(scene, "@DisplayScene"), nullptr) << "back at the showcase";
    const GameSharedService* state = GameSharedService::getGameInstance();
    EXPECT_EQ(state->m_nCarSeries, 3) << "the big vehicles";
    // What the child chose rides along: the new wheels are on the car.
    EXPECT_NE(carcare::findTopmostNode(scene, "lz2.png"), nullptr);
    // Each station's "well done" came once: the full tank, the clean car, the vacuumed
    // interior, the engine started, both automatic-wash passes and the showcase. A step whose
    // drag or rub missed on this shape loses its burst.
    const auto played = calls("audio");
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                            [](const std::string& c) { return c.rfind("audio playEffect yay.wav", 0) == 0; }),
              7);
}

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }

// Half a point a pixel: the frames are cheap and the script works in points all the same.
INSTANTIATE_TEST_SUITE_P(Shapes, PlaythroughTest, ::testing::Values(Shape{"3x2", 240, 160}, Shape{"20x9", 240, 108}),
                         shapeName);
// The sanitizer builds play those two only (a run is three times as long there); the release
// suite plays 16:9 and the 4:3 tablet as well.
#ifndef CARCARE_TEST_UNDER_ASAN
INSTANTIATE_TEST_SUITE_P(MoreShapes, PlaythroughTest, ::testing::Values(Shape{"16x9", 240, 135}, Shape{"4x3", 240, 180}),
                         shapeName);
#endif

}  // namespace

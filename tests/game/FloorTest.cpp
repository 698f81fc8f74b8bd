// The floor runs from edge to edge and down to the bottom on every shape, whichever window edge the screen pins its
// design box to (a bare hill beside the floor is not the clear colour, so the shape table's
// pixel check does not see it).
#include <gtest/gtest.h>

#include <string>

#include "LaunchFixture.h"
#include "hosts/desktop/driver/SceneQuery.h"
#include "engine/runtime/Director.h"

namespace {

struct FloorCase {
    const char* station;
    int width, height;
};

class FloorTest : public LaunchFixture, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(FloorTest, RunsFromEdgeToEdge) {
    const FloorCase& c = GetParam();
    launch(c.width, c.height, c.station);
    m_driver->runSeconds(0.5);
    const engine::Node* floor = m_driver->findNode("down.png");
    ASSERT_NE(floor, nullptr);
    const engine::Rect box = carcare::worldBounds(floor);
    const float window = engine::Director::getInstance()->getWinSize().width;
    EXPECT_LE(box.minX(), 0.0f) << c.station << " " << c.width << "x" << c.height;
    EXPECT_GE(box.maxX(), window) << c.station << " " << c.width << "x" << c.height;
    EXPECT_LE(box.minY(), 0.0f) << "down to the bottom edge: " << c.station << " " << c.width << "x" << c.height;
}

INSTANTIATE_TEST_SUITE_P(Stations, FloorTest,
                         ::testing::Values(FloorCase{"start", 480, 216}, FloorCase{"select", 480, 216},
                                           FloorCase{"wash", 480, 216}, FloorCase{"autowash", 480, 216},
                                           FloorCase{"start", 480, 360}, FloorCase{"wash", 480, 360}),
                         [](const ::testing::TestParamInfo<FloorCase>& info) {
                             return std::string(info.param.station) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace

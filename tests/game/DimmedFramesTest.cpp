// The dark under a pop-up and the fade between stations cost no pixels of their own: played as
// a child plays, from the full tank through the step tip and the fade to the manual wash, no
// frame fills more than two window-fulls, on a phone's and a desktop's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LaunchFixture.h"
#include "hosts/desktop/driver/Script.h"

namespace {

struct PlayCase {
    const char* name;
    const char* station;
    const char* script;
    int width, height;
};

constexpr const char* kStepTip =
    "wait 1\n"
    "drag-node youqiang.png onto youxiangzhezhao.png -48 -32 0.8\n"
    "expect-node ok1.png 12\n"
    "wait 0.6\n"
    "tap-node ok1.png\n"
    "expect-node @ManualWashCarScene 3\n"
    "wait 0.5\n";

class DimmedFramesTest : public LaunchFixture, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(DimmedFramesTest, NoFrameFillsMoreThanTwoWindowFulls) {
    const PlayCase& c = GetParam();
    double most = 0;
    uint64_t worst = 0;
    m_onFrame = [&](const carcare::FrameRecord& r) {
        // The first frame bakes the station's backdrop (a station started at once, no fade).
        if (r.frame > 1 && r.overdraw > most) most = r.overdraw, worst = r.frame;
    };
    launch(c.width, c.height, c.station);
    ASSERT_FALSE(HasFatalFailure());
    const carcare::Script script = carcare::parseScript(c.script);
    ASSERT_TRUE(script.errors.empty());
    ASSERT_TRUE(carcare::runScript(*m_driver, script)) << "the play did not get through";
    EXPECT_LE(most, 2.0) << "frame " << worst;
}

INSTANTIATE_TEST_SUITE_P(Plays, DimmedFramesTest,
                         ::testing::Values(PlayCase{"stepTip", "refuel", kStepTip, 2400, 1080},
                                           PlayCase{"stepTip", "refuel", kStepTip, 960, 640}),
                         [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.param.width); });

}  // namespace

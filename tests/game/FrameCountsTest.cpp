// Every station's steady frame against the figures committed in FrameCounts.txt: draw calls
// and overdraw (pixels filled over the window's pixels) may not grow by more than a fifth.
// Counts, not times, so a busy machine cannot make it fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "LaunchFixture.h"
#include "game/app/StationLaunch.h"
#include "hosts/desktop/driver/Script.h"

namespace {

struct Figures {
    unsigned drawCalls = 0;
    double overdraw = 0;
};

std::map<std::string, Figures> committedFigures() {
    std::map<std::string, Figures> out;
    std::ifstream in(std::string(CARCARE_TEST_SOURCE_DIR) + "/tests/game/FrameCounts.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string station;
        Figures f;
        if (fields >> station >> f.drawCalls >> f.overdraw) out[station] = f;
    }
    return out;
}

class FrameCountsTest : public LaunchFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(FrameCountsTest, SteadyFrameStaysWithinTheCommittedFigures) {
    launch(480, 320, GetParam());
    m_driver->step(90);  // past the entrance animations
    Figures worst;
    for (int i = 0; i < 5; ++i) {
        m_driver->step(1);
        worst.drawCalls = std::max(worst.drawCalls, m_driver->lastFrame().drawCalls);
        worst.overdraw = std::max(worst.overdraw, m_driver->lastFrame().overdraw);
    }
    // Shown, to commit new figures when they fall.
    std::printf("%-9s %3u %5.2f\n", GetParam().c_str(), worst.drawCalls, worst.overdraw);
    EXPECT_GT(worst.drawCalls, 0u);
    const auto figures = committedFigures();
    const auto it = figures.find(GetParam());
    ASSERT_NE(it, figures.end()) << "no committed figures for " << GetParam() << " in tests/game/FrameCounts.txt";
    EXPECT_LE(worst.drawCalls, it->second.drawCalls * 1.2) << "draw calls now " << worst.drawCalls;
    EXPECT_LE(worst.overdraw, it->second.overdraw * 1.2) << "overdraw now " << worst.overdraw;
}

INSTANTIATE_TEST_SUITE_P(Stations, FrameCountsTest, ::testing::ValuesIn(stationNames()),
                         [](const auto& info) { return info.param; });

// Near one window-full on a phone's and a desktop's window: a steady frame fills at most 1.6
// window-fulls, and none after the first (which bakes the backdrop) more than 2.0.
struct FillCase {
    const char* station;
    int width, height;
    // A tool-bar picture a child taps, once the station stands still, to open a picker.
    const char* picker = nullptr;
};

class WindowFullsTest : public LaunchFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(WindowFullsTest, SteadyFramesFillAtMostOneAndAHalfWindowFulls) {
    const FillCase& c = GetParam();
    launch(c.width, c.height, c.station);
    uint64_t start = 0;
    if (c.picker) {
        m_driver->step(250);
        ASSERT_TRUE(m_driver->tapNode(c.picker)) << c.picker;
        start = m_driver->lastFrame().frame;
    }
    double steadiest = 0, most = 0;
    while (m_driver->lastFrame().frame < start + 150) {
        m_driver->step(1);
        const uint64_t frame = m_driver->lastFrame().frame - start;
        const double overdraw = m_driver->lastFrame().overdraw;
        if (frame > 1) most = std::max(most, overdraw);
        if (frame > 90) steadiest = std::max(steadiest, overdraw);
    }
    EXPECT_LE(steadiest, 1.6) << c.station << " " << c.width << "x" << c.height;
    EXPECT_LE(most, 2.0) << c.station << " " << c.width << "x" << c.height;
}

INSTANTIATE_TEST_SUITE_P(Stations, WindowFullsTest,
                         ::testing::Values(FillCase{"start", 2400, 1080}, FillCase{"start", 960, 640},
                                           FillCase{"select", 2400, 1080}, FillCase{"select", 960, 640},
                                           FillCase{"refuel", 2400, 1080}, FillCase{"refuel", 960, 640},
                                           FillCase{"oil", 2400, 1080}, FillCase{"oil", 960, 640},
                                           FillCase{"interior", 2400, 1080}, FillCase{"interior", 960, 640},
                                           FillCase{"wash", 2400, 1080}, FillCase{"wash", 960, 640},
                                           FillCase{"doodle", 2400, 1080}, FillCase{"doodle", 960, 640},
                                           FillCase{"decorate", 2400, 1080, "shuazi.png"},
                                           FillCase{"decorate", 960, 640, "shuazi.png"},
                                           FillCase{"decorate", 2400, 1080, "penhuix.png"},
                                           FillCase{"decorate", 960, 640, "penhuix.png"},
                                           FillCase{"decorate", 2400, 1080, "zhangzi.png"},
                                           FillCase{"decorate", 960, 640, "zhangzi.png"},
                                           FillCase{"decorate", 2400, 1080, "lz3.png"},
                                           FillCase{"decorate", 960, 640, "lz3.png"},
                                           FillCase{"autowash", 2400, 1080}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.station) + "_" + std::to_string(info.param.width);
                             if (const char* picker = info.param.picker)
                                 name += "_" + std::string(picker, std::strchr(picker, '.'));
                             return name;
                         });

// A station sliding in draws its backdrop while the station it leaves is still on the window:
// each frame of the slide from the start screen to the car selection stays at or under 2.0.
class ArrivalFullsTest : public LaunchFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ArrivalFullsTest, SlidingInFillsAtMostTwoWindowFullsAFrame) {
    const FillCase& c = GetParam();
    bool watching = false;
    double most = 0;
    unsigned frames = 0;
    m_onFrame = [&](const carcare::FrameRecord& f) {
        if (!watching) return;
        most = std::max(most, f.overdraw);
        ++frames;
    };
    launch(c.width, c.height, c.station);
    m_driver->runSeconds(1);
    ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript("tap-node play1.png\nwait 1\n")));
    watching = true;
    ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript("tap-node set3.png\nwait 0.6\n"
                                                                   "expect-node @SelectCarScene 1\n")))
        << "the series card takes the child to the car selection";
    EXPECT_GT(frames, 10u);
    EXPECT_LE(most, 2.0) << c.width << "x" << c.height;
}

INSTANTIATE_TEST_SUITE_P(Slide, ArrivalFullsTest,
                         ::testing::Values(FillCase{"start", 2400, 1080}, FillCase{"start", 960, 640}),
                         [](const auto& info) { return std::to_string(info.param.width); });

}  // namespace

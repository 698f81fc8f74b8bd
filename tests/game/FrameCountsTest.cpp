// Every station's steady frame against the figures committed in FrameCounts.txt: draw calls
// and overdraw (pixels filled over the window's pixels) may not grow by more than a fifth.
// Counts, not times, so a busy machine cannot make it fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "LaunchFixture.h"
#include "game/app/StationLaunch.h"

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

}  // namespace

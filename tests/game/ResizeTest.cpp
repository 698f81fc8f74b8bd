// The window changes shape in the middle of play (a phone turned, split, unfolded; a window
// dragged): at every station with work on it, 3:2 -> 20:9 -> 4:3 -> 16:9 -> 3:2 at one and at
// three pixels a point. After each change the screen holds to the shape table's rules (no bare
// window, controls inside and clear of the banner) and the child's work is where it was: every
// render texture shows the same picture in points, the nodes and the shared state are the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "LaunchFixture.h"
#include "Sanitized.h"
#include "StationWork.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/driver/Script.h"

namespace {

// Window sizes of each step at one pixel a point; three times them at three.
struct Step {
    const char* name;
    int width, height;
};
constexpr Step kSteps[] = {{"20x9", 480, 216}, {"4x3", 480, 360}, {"16x9", 480, 270}, {"3x2", 480, 320}};

// A render texture's picture at one sample a point (the mean of its pixels there), whatever its
// density: what the child sees of it.
std::vector<int> inPoints(const engine::RenderTexture* rt) {
    const int s = int(rt->getPixelScale() + 0.5f), w = rt->getPixelsWide() / s, h = rt->getPixelsHigh() / s;
    const std::vector<uint8_t> px = rt->readPixels();
    std::vector<int> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int j = 0; j < s; ++j)
                    for (int i = 0; i < s; ++i) sum += px[((std::size_t(y) * s + j) * rt->getPixelsWide() + x * s + i) * 4 + c];
                out[(std::size_t(y) * w + x) * 4 + c] = sum / (s * s);
            }
    return out;
}

// The tree as the game's state has it, without where the window puts things: which nodes,
// their kinds, tags, order and visibility.
void describe(const engine::Node* node, std::string& out) {
    out += node->className() + "#" + std::to_string(node->getTag()) + (node->isVisible() ? "" : "-hidden") + "(";
    for (const engine::Node* child : node->getChildren()) describe(child, out);
    out += ")";
}

struct Work {
    std::vector<std::vector<int>> textures;
    std::string tree;
    int washPhase = 0, car = 0, series = 0;
    engine::Node* carNode = nullptr;
};

void collect(engine::Node* node, std::vector<std::vector<int>>& out) {
    if (auto* rt = dynamic_cast<engine::RenderTexture*>(node)) out.push_back(inPoints(rt));
    for (engine::Node* child : node->getChildren()) collect(child, out);
}

// Points whose picture differs by more than resampling gives.
std::size_t changedPoints(const std::vector<int>& a, const std::vector<int>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 40) {
                ++n;
                break;
            }
    return n;
}

// Checks left out where a station places pieces of its own from the window and does not yet
// place them again (bare: its own background pictures; controls: its choosers), by station.
const std::map<std::string, std::string> kOpen = {
    {"refuel", "bare"},     // the station's backdrop, sized at the start for the window
    {"interior", "bare"},   // the same
    {"doodle", "bare controls"},  // the canvas, top bar and choosers, laid out at the start
};

class ResizeTest : public LaunchFixture, public ::testing::WithParamInterface<std::tuple<StationWork, int>> {
protected:
    void TearDown() override {
        LaunchFixture::TearDown();
        m_host.reset();
    }

    Work work() {
        engine::Director* d = engine::Director::getInstance();
        d->pause();
        m_driver->step(1);
        d->resume();
        Work w;
        collect(d->getRunningScene(), w.textures);
        describe(d->getRunningScene(), w.tree);
        GameSharedService* state = GameSharedService::getGameInstance();
        w.washPhase = state->m_nAutoWashPhase;
        w.car = state->m_nSelectedCar;
        w.series = state->m_nCarSeries;
        w.carNode = state->m_pCarNode.get();
        return w;
    }

    int bareWindowPixels() {
        const std::vector<uint8_t> px = m_driver->readWindow();
        int bare = 0;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) bare += px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 255;
        return bare;
    }

    std::unique_ptr<DesktopHost> m_host;
};

TEST_P(ResizeTest, EveryChangeOfShapeLaysTheStationOutAgainWithTheChildsWorkWhereItWas) {
    const auto [station, density] = GetParam();
    if (kSanitized && density > 1) GTEST_SKIP() << "three pixels a point: release build only";
    DesktopHost::Options o;
    o.interactive = false;
    m_host = std::make_unique<DesktopHost>(o);
    setHostServices(m_host.get());
    launch(480 * density, 320 * density, station.station);
    engine::Director::getInstance()->setClearColor({1, 0, 1, 1});
    m_driver->runSeconds(1);
    const carcare::Script script = carcare::parseScript(station.script);
    ASSERT_TRUE(script.errors.empty());
    ASSERT_TRUE(carcare::runScript(*m_driver, script)) << "the work could not be done";
    m_driver->runSeconds(0.2);
    const Work before = work();

    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        const int w = step.width * density, h = step.height * density;
        ASSERT_TRUE(m_driver->resize(w, h));
        const Work after = work();
        const std::string open = kOpen.count(station.station) ? kOpen.at(station.station) : "";
        if (open.find("bare") == std::string::npos) EXPECT_EQ(bareWindowPixels(), 0) << "pixels of bare window";
        const engine::Rect banner = m_host->isBannerShown() ? m_host->bannerRect(w, h) : engine::Rect();
        if (open.find("controls") == std::string::npos)
            for (const carcare::ControlFault& f : m_driver->misplacedControls(banner)) ADD_FAILURE() << f.describe();
        ASSERT_EQ(after.textures.size(), before.textures.size());
        for (std::size_t i = 0; i < before.textures.size(); ++i) {
            ASSERT_EQ(after.textures[i].size(), before.textures[i].size()) << "render texture " << i << " in points";
            EXPECT_LE(changedPoints(before.textures[i], after.textures[i]), before.textures[i].size() / 4 / 200)
                << "render texture " << i << " lost its picture";
        }
        EXPECT_EQ(after.tree, before.tree) << "nodes came or went";
        EXPECT_EQ(after.washPhase, before.washPhase);
        EXPECT_EQ(after.car, before.car);
        EXPECT_EQ(after.series, before.series);
        EXPECT_EQ(after.carNode, before.carNode);
    }
}

INSTANTIATE_TEST_SUITE_P(Stations, ResizeTest, ::testing::Combine(::testing::ValuesIn(kStationWork), ::testing::Values(1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<StationWork, int>>& info) {
                             return std::string(std::get<0>(info.param).station) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "px";
                         });

}  // namespace

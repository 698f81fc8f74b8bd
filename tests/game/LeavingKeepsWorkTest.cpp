// Nothing the child made is lost when the phone leaves the game: at every station, with work
// half done (dirt wiped, paint on, a drawing on the canvas), background -> surface re-created ->
// foreground gives back the same window, the same pictures in every render texture and the same
// node tree, at one and at three pixels a point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "LaunchFixture.h"
#include "Sanitized.h"
#include "StationWork.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/driver/SceneDump.h"
#include "hosts/desktop/driver/Script.h"

namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{480, 320}, {1440, 960}};

struct Look {
    std::vector<uint8_t> window;
    std::vector<std::vector<uint8_t>> textures;
    std::string tree;
    int washPhase = 0, car = 0, series = 0;
    engine::Node* carNode = nullptr;
};

void renderTextures(engine::Node* node, std::vector<std::vector<uint8_t>>& out) {
    if (auto* rt = dynamic_cast<engine::RenderTexture*>(node)) out.push_back(rt->readPixels());
    for (engine::Node* child : node->getChildren()) renderTextures(child, out);
}

// Pixels whose channels differ by more than a rounding step.
std::size_t changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                ++n;
                break;
            }
    return n;
}

class LeavingKeepsWorkTest : public LaunchFixture, public ::testing::WithParamInterface<std::tuple<StationWork, Size>> {
protected:
    // The game as it stands: one frame drawn with time held still, so two looks differ only
    // where something was lost.
    Look look() {
        engine::Director* d = engine::Director::getInstance();
        d->pause();
        m_driver->step(1);
        d->resume();
        Look l;
        l.window = m_driver->readWindow();
        renderTextures(d->getRunningScene(), l.textures);
        l.tree = carcare::dumpRunningSceneJson();
        GameSharedService* state = GameSharedService::getGameInstance();
        l.washPhase = state->m_nAutoWashPhase;
        l.car = state->m_nSelectedCar;
        l.series = state->m_nCarSeries;
        l.carNode = state->m_pCarNode.get();
        return l;
    }
};

TEST_P(LeavingKeepsWorkTest, BackgroundNewSurfaceForegroundKeepsTheWork) {
    const auto [work, size] = GetParam();
    // Three pixels a point costs ~70 CPU-s in software GL here; under the sanitizers the same
    // code is covered at one.
    if (kSanitized && size.width > 480) GTEST_SKIP() << "three pixels a point: release build only";
    launch(size.width, size.height, work.station);
    // Short: every frame at three pixels a point is drawn in software.
    m_driver->runSeconds(1);
    const Look fresh = look();
    const carcare::Script script = carcare::parseScript(work.script);
    ASSERT_TRUE(script.errors.empty());
    ASSERT_TRUE(carcare::runScript(*m_driver, script)) << "the work could not be done";
    m_driver->runSeconds(0.2);
    const Look before = look();
    const std::size_t pixels = before.window.size() / 4;
    ASSERT_GT(changedPixels(fresh.window, before.window), pixels / 200) << "the work shows nothing";

    m_driver->background();
    ASSERT_TRUE(m_driver->recreateSurface());
    m_driver->foreground();
    const Look after = look();

    EXPECT_LE(changedPixels(before.window, after.window), pixels / 1000) << "the window changed";
    ASSERT_EQ(after.textures.size(), before.textures.size());
    for (std::size_t i = 0; i < before.textures.size(); ++i) {
        ASSERT_EQ(after.textures[i].size(), before.textures[i].size()) << "render texture " << i;
        EXPECT_LE(changedPixels(before.textures[i], after.textures[i]), before.textures[i].size() / 4 / 1000)
            << "render texture " << i << " lost its picture";
    }
    EXPECT_EQ(after.tree, before.tree) << "nodes came, went or moved";
    EXPECT_EQ(after.washPhase, before.washPhase);
    EXPECT_EQ(after.car, before.car);
    EXPECT_EQ(after.series, before.series);
    EXPECT_EQ(after.carNode, before.carNode);
    // And it plays on in the new surface.
    const uint64_t frames = m_driver->framesDrawn();
    m_driver->step(3);
    EXPECT_EQ(m_driver->framesDrawn(), frames + 3);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<StationWork, Size>>& info) {
    const auto& [work, size] = info.param;
    return std::string(work.station) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

class SurfaceMemoryTest : public LaunchFixture {};

// A phone re-creates the surface each time the game comes back: what the copies for it took is
// given back once the pictures are restored, so the eighth costs no more than the first.
TEST_F(SurfaceMemoryTest, EightNewSurfacesAtTheWashHoldWhatOneDoes) {
    launch(960, 640, "wash");
    m_driver->runSeconds(0.5);
    ASSERT_GT(engine::RenderTexture::liveCount(), 0u);
    const auto held = [] { return engine::Texture2D::totalBytes() + engine::RenderTexture::savedBytes(); };
    const auto recreate = [this] {
        m_driver->background();
        ASSERT_TRUE(m_driver->recreateSurface());
        m_driver->foreground();
        m_driver->step(2);
        EXPECT_EQ(engine::RenderTexture::savedBytes(), 0u) << "copies kept after they were restored";
    };
    recreate();
    const std::size_t afterOne = held();
    for (int i = 1; i < 8; ++i) recreate();
    const std::size_t afterEight = held();
    EXPECT_LT(afterEight, afterOne + 10u * 1024 * 1024) << afterOne << " bytes after one, " << afterEight << " after eight";
}

INSTANTIATE_TEST_SUITE_P(Stations, LeavingKeepsWorkTest,
                         ::testing::Combine(::testing::ValuesIn(kStationWork), ::testing::ValuesIn(kSizes)), caseName);

}  // namespace

// Every station lays itself out through one function that can run again at any time: with the
// child's work half done, laying the running station out again (twice) leaves the same window,
// the same node tree and the same pictures in every render texture.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "LaunchFixture.h"
#include "StationWork.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "game/app/SHStageScene.h"
#include "hosts/desktop/driver/SceneDump.h"
#include "hosts/desktop/driver/Script.h"

namespace {

struct Shape {
    int width, height;
};
// 3:2, and a 20:9 phone where the layers stand apart from the design box.
const Shape kShapes[] = {{480, 320}, {720, 324}};

// Every station with a little of the child's work; the doodle screen lays out its choosers itself.
std::vector<StationWork> stations() {
    std::vector<StationWork> out(std::begin(kFirstScreensWork), std::end(kFirstScreensWork));
    for (const StationWork& work : kStationWork)
        if (std::string(work.station) != "doodle") out.push_back(work);
    return out;
}

struct Look {
    std::vector<uint8_t> window;
    std::vector<std::vector<uint8_t>> textures;
    std::string tree;
};

void renderTextures(engine::Node* node, std::vector<std::vector<uint8_t>>& out) {
    if (auto* rt = dynamic_cast<engine::RenderTexture*>(node)) out.push_back(rt->readPixels());
    for (engine::Node* child : node->getChildren()) renderTextures(child, out);
}

class StationLayoutTest : public LaunchFixture, public ::testing::WithParamInterface<std::tuple<StationWork, Shape>> {
protected:
    // One frame drawn with time held still, so two looks differ only where the layout moved.
    Look look() {
        engine::Director* d = engine::Director::getInstance();
        d->pause();
        m_driver->step(1);
        d->resume();
        Look l;
        l.window = m_driver->readWindow();
        renderTextures(d->getRunningScene(), l.textures);
        l.tree = carcare::dumpRunningSceneJson();
        return l;
    }
};

TEST_P(StationLayoutTest, LayingTheStationOutAgainChangesNothing) {
    const auto [work, shape] = GetParam();
    launch(shape.width, shape.height, work.station);
    m_driver->runSeconds(1);
    ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript(work.script))) << "the work could not be done";
    m_driver->runSeconds(0.2);
    const Look before = look();

    ASSERT_TRUE(SHStageScene::layoutRunningStation());
    ASSERT_TRUE(SHStageScene::layoutRunningStation());
    const Look after = look();
    EXPECT_EQ(after.tree, before.tree) << "nodes came, went or moved";
    ASSERT_EQ(after.textures.size(), before.textures.size());
    for (std::size_t i = 0; i < before.textures.size(); ++i)
        EXPECT_EQ(after.textures[i], before.textures[i]) << "render texture " << i << " changed";
    EXPECT_EQ(after.window, before.window) << "the window changed";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<StationWork, Shape>>& info) {
    const auto& [work, shape] = info.param;
    return std::string(work.station) + "_" + std::to_string(shape.width) + "x" + std::to_string(shape.height);
}

INSTANTIATE_TEST_SUITE_P(Stations, StationLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(stations()), ::testing::ValuesIn(kShapes)), caseName);

}  // namespace

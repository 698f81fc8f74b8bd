// A station reached with --station gets the car play hands it: the same node tree in the shared
// state and the same pictures in its layers; and the car shows whole in both automatic passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/CarNode.h"
#include "hosts/desktop/driver/Script.h"

using engine::Node;
using engine::RenderTexture;

namespace {

// What a car is: every node's class, tag, z, visibility, place, scale and picture, and each
// render texture's pixels. Wheel turns are left out: they follow the clock. So are the car's own
// z (its parent's business) and, for a car driving through, its x.
struct CarSnapshot {
    std::string tree;
    std::vector<std::vector<uint8_t>> layers;
};

void describe(const Node* node, int depth, bool drives, CarSnapshot& out) {
    char line[256];
    const bool root = depth == 0;
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    const std::string texture = sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    std::snprintf(line, sizeof line, "%*s%s #%d z%d %s (%.2f, %.2f) x%.3f/%.3f %.1fx%.1f %s\n", depth * 2, "",
                  node->className().c_str(), node->getTag(), root ? 0 : node->getZOrder(),
                  node->isVisible() ? "shown" : "hidden", root && drives ? 0.f : node->getPositionX(), node->getPositionY(), node->getScaleX(), node->getScaleY(),
                  node->getContentSize().width, node->getContentSize().height, texture.c_str());
    out.tree += line;
    if (const auto* rt = dynamic_cast<const RenderTexture*>(node)) {
        char size[64];
        std::snprintf(size, sizeof size, "%*s  %dx%d pixels\n", depth * 2, "", rt->getPixelsWide(), rt->getPixelsHigh());
        out.tree += size;
        out.layers.push_back(rt->readPixels());
    }
    for (const Node* child : node->getChildren()) describe(child, depth + 1, drives, out);
}

CarSnapshot sharedCar(bool drives) {
    CarSnapshot out;
    if (Node* car = GameSharedService::getGameInstance()->m_pCarNode.get()) describe(car, 0, drives, out);
    return out;
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

struct HandOff {
    const char* station;
    const char* from;
    // The child's way from `from` to `station`, in the script player's commands.
    const char* play;
};

// Every tool over the whole car, many rows each, as a thorough child washes.
constexpr const char* kWashClean =
    "tap-node #5000\nwait 0.4\nscrub-node penwuD.png over #80006 24 6\nwait 0.3\n"
    "tap-node #5001\nwait 0.4\nscrub-node shuiqiangD.png over #80006 24 6\nwait 0.3\n"
    "tap-node #5002\nwait 0.4\nscrub-node xilunD.png over #80007 8 2\nscrub-node xilunD.png over #80008 8 2\n"
    "wait 0.3\ntap-node next1.png\nexpect-node @CleanInTruckScene 3\n";

constexpr const char* kOilDone =
    "drag-node cl_1.png onto fdj.png -148 -43 0.6\nwait 0.2\ndrag-node cl_2.png onto fdj.png -13 -73 0.6\nwait 0.2\n"
    "drag-node cl_3.png onto fdj.png -99 20 0.6\nwait 0.2\ndrag-node cl_5.png onto fdj.png -56 -33 0.6\nwait 0.2\n"
    "drag-node cl_4.png onto fdj.png -51 2 0.6\nwait 0.2\ntap-node jiyou.png\nwait 1\ntilt -0.5 0 -0.8\nwait 1.5\n"
    "expect-node engine1.png 10\ntilt 0 0 -1\ntap-node engine1.png\nexpect-node ok1.png 5\nwait 0.5\n"
    "tap-node ok1.png\nexpect-node @AutoWashCarScene 3\n";

const HandOff kHandOffs[] = {
    {"interior", "wash", kWashClean},
    {"oil", "interior", "tap-node next1.png\nexpect-node @OilScene 3\n"},
    {"autowash", "oil", kOilDone},
    {"decorate", "autowash", "expect-node @OrnamentCarScene 30\n"},
    {"showcase", "decorate", "wait 5\ntap-node next1.png\nexpect-node @DisplayScene 3\n"},
    {"doodle", "showcase", "tap-node ui_draw_button1.png\nexpect-node @VimbleDraw::DrawScene 3\n"},
};

class StationCarTest : public LaunchFixture, public ::testing::WithParamInterface<HandOff> {
protected:
    // The car in the shared state once the station has settled: the decoration's car has
    // driven in, the others stand still.
    CarSnapshot settled() {
        const std::string station = GetParam().station;
        m_driver->runSeconds(station == "decorate" ? 5 : 0.5);
        return sharedCar(station == "autowash");
    }
};

TEST_P(StationCarTest, StationLaunchHandsOnTheCarPlayHandsOn) {
    const HandOff& c = GetParam();
    launch(480, 320, c.from);
    m_driver->step(1);
    ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript(c.play))) << c.play;
    const CarSnapshot played = settled();
    TearDown();

    launch(480, 320, c.station);
    m_driver->step(1);
    const CarSnapshot launched = settled();
    ASSERT_FALSE(launched.tree.empty()) << "the shared state holds a car";
    EXPECT_EQ(launched.tree, played.tree);
    ASSERT_EQ(launched.layers.size(), played.layers.size());
    for (std::size_t i = 0; i < launched.layers.size(); ++i)
        EXPECT_EQ(largestDifference(launched.layers[i], played.layers[i]), 0) << "layer " << i;
}

class AutoWashPassTest : public LaunchFixture {
protected:
    // Of the window pixels inside the car body's box, the share that change when the car is
    // hidden: how much of the car shows. The car is stopped where it is, so both frames hold it still.
    double carShare() {
        auto* wash = probe::onStage<AutoWashCarScene>();
        if (!wash || !wash->getCarSprite()) return 0;
        Node* car = wash->getCarNode();
        car->stopAllActions();
        m_driver->step(1);
        const std::vector<uint8_t> shown = m_driver->readWindow();
        car->setVisible(false);
        m_driver->step(1);
        const std::vector<uint8_t> hidden = m_driver->readWindow();
        car->setVisible(true);

        const engine::Size body = wash->getCarSprite()->getContentSize();
        const engine::Vec2 lo = wash->getCarSprite()->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 hi = wash->getCarSprite()->convertToWorldSpace(engine::Vec2(body.width, body.height));
        const engine::Rect window = m_driver->windowInPoints();
        const double perPoint = kWidth / window.size.width;
        const int x0 = int((lo.x - window.minX()) * perPoint), x1 = int((hi.x - window.minX()) * perPoint);
        // Window rows run top to bottom.
        const int y0 = int((window.maxY() - hi.y) * perPoint), y1 = int((window.maxY() - lo.y) * perPoint);
        long changed = 0, all = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
                const std::size_t i = (std::size_t(y) * kWidth + x) * 4;
                ++all;
                changed += shown[i] != hidden[i] || shown[i + 1] != hidden[i + 1] || shown[i + 2] != hidden[i + 2];
            }
        return all ? double(changed) / double(all) : 0;
    }
    static constexpr int kWidth = 960, kHeight = 640;
};

// Reached with --station, as by play, the body shows in the second pass as in the first (it once
// showed only the wheels and sill there, the body clipped away by the manual wash's drawing limit).
TEST_F(AutoWashPassTest, TheCarShowsWholeInBothPasses) {
    launch(kWidth, kHeight, "autowash");
    // 9 s into a pass the whole car has passed under the machine's heads, its front half in view.
    m_driver->runSeconds(9);
    const double first = carShare();
    EXPECT_GT(first, 0.3) << "the car shows over much of its box";
    // The car has left: the pass ends as when it drives out.
    probe::onStage<AutoWashCarScene>()->getCarNode()->setPositionX(kSizeDevice.width);
    ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript("expect-node @AutoWashCarScene 3\nwait 9\n")));
    auto* wash = probe::onStage<AutoWashCarScene>();
    ASSERT_NE(wash, nullptr);
    ASSERT_EQ(wash->getPhase(), 2);
    // With the body clipped away only a third as much showed.
    EXPECT_GT(carShare(), 0.9 * first);
}

INSTANTIATE_TEST_SUITE_P(Stations, StationCarTest, ::testing::ValuesIn(kHandOffs),
                         [](const ::testing::TestParamInfo<HandOff>& info) { return std::string(info.param.station); });

}  // namespace

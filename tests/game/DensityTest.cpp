// One game at every density: the same taps give the same scene in points and the same results,
// while paint keeps the screen's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "game/app/StationLaunch.h"
#include "game/draw/DrawPenCanvas.h"
#include "game/draw/DrawScene.h"
#include "hosts/desktop/driver/Script.h"

using namespace engine;

namespace {

// Launch, the big-vehicles series and its next page of cars: short, because every frame at
// 1920 × 1280 is drawn in software.
constexpr const char* kScript = R"(
wait 1
tap 240 118
wait 0.8
tap 296 90
wait 0.8
tap 470 160
wait 0.6
)";

// A trace line without the id a sound play returns (ids count on across the process).
std::string withoutId(const std::string& line) { return line.substr(0, line.find(" -> ")); }

struct Outcome {
    std::string dump;
    std::vector<std::string> trace;
    int car = 0, series = 0;
    int density = 0;
};

class DensityGameTest : public LaunchFixture {
protected:
    Outcome play(int w, int h) {
        launch(w, h);
        Outcome run;
        if (!m_driver) return run;
        // Start-up calls come before the first frame, stamped with whatever frame came last.
        const std::size_t startup = m_trace.size();
        for (std::size_t i = 0; i < startup; ++i) run.trace.push_back(withoutId(m_trace[i].substr(m_trace[i].find(' ') + 1)));
        carcare::Script script = carcare::parseScript(kScript);
        EXPECT_TRUE(script.errors.empty());
        EXPECT_TRUE(carcare::runScript(*m_driver, script));
        run.dump = m_driver->dumpJson();
        for (std::size_t i = startup; i < m_trace.size(); ++i) run.trace.push_back(withoutId(m_trace[i]));
        run.car = GameSharedService::getGameInstance()->m_nSelectedCar;
        run.series = GameSharedService::getGameInstance()->m_nCarSeries;
        run.density = Director::getInstance()->getContentScaleFactor();
        TearDown();
        return run;
    }
};

using Frames = std::vector<std::pair<int, int>>;
class DensityShapes : public DensityGameTest, public ::testing::WithParamInterface<Frames> {};

TEST_P(DensityShapes, TheSameTapsGiveTheSameSceneAndResultsAtEveryDensity) {
    Outcome first;
    for (auto [w, h] : GetParam()) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Outcome run = play(w, h);
        ASSERT_FALSE(run.dump.empty());
        EXPECT_EQ(run.density, (w + 479) / 480);
        if (first.dump.empty()) {
            first = run;
            EXPECT_NE(first.dump.find("SelectCarScene"), std::string::npos) << "the script reaches the cars";
            EXPECT_EQ(first.series, 3) << "the third series button: the big vehicles";
            continue;
        }
        EXPECT_EQ(run.dump, first.dump) << "positions, sizes and boxes in points";
        EXPECT_EQ(run.trace, first.trace) << "host and audio calls, frame for frame";
        EXPECT_EQ(run.car, first.car);
        EXPECT_EQ(run.series, first.series);
    }
}

// One 3:2 shape at 1, 2, 3 and 4 pixels a point, and one 16:9 shape at 1 and 4.
INSTANTIATE_TEST_SUITE_P(Shapes, DensityShapes,
                         ::testing::Values(Frames{{480, 320}, {960, 640}, {1440, 960}, {1920, 1280}},
                                           Frames{{480, 270}, {1920, 1080}}));

TEST_F(DensityGameTest, EveryStationAt1920x1080HoldsUnder192MBOfTextures) {
    for (const std::string& station : stationNames()) {
        SCOPED_TRACE(station);
        launch(1920, 1080, station);
        if (!m_driver) return;
        m_driver->step(10);
        ASSERT_EQ(Director::getInstance()->getContentScaleFactor(), 4);
        EXPECT_LT(Texture2D::totalBytes(), std::size_t(192) << 20);
        TearDown();
    }
}

// Shows the doodle screen over a white stage; hands nothing back.
class WhiteStage : public Layer, public DrawSceneDelegate {
public:
    static WhiteStage* create() { return makeAutoreleased<WhiteStage>(); }
    bool init() override {
        if (!Layer::init()) return false;
        m_stage = LayerColor::create(Color4B{255, 255, 255, 255}, 480, 320);
        addChild(m_stage);
        return true;
    }
    Node* backgroundNode(Layer*) override { return m_stage; }
    Node* coverDoodleNode(Layer*) override { return nullptr; }
    void didDoodleFinish(Node*, Node*) override {}
    Node* m_stage = nullptr;
};

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
    const Vec2 q = a + ab * t - p;
    return std::sqrt(q.x * q.x + q.y * q.y);
}

TEST(DensityStroke, AStrokeAt1920x1080ChangesPixelsOnlyWithinTwoScreenPixelsOfItsEdge) {
    auto driver = probe::startDesignDriver(1920, 1080);
    ASSERT_TRUE(driver) << "no offscreen GL surface";
    RefPtr<Scene> scene = Scene::create();
    RefPtr<WhiteStage> lender = WhiteStage::create();
    scene->addChild(lender.get());
    Director::getInstance()->runWithScene(scene.get());
    driver->step(1);
    Scene* doodle = VimbleDraw::DrawScene::scene(lender.get());
    auto* draw = probe::find<VimbleDraw::DrawScene>(doodle);
    ASSERT_NE(draw, nullptr);
    Director::getInstance()->pushScene(doodle);
    driver->step(2);
    VimbleDraw::DrawPenCanvas* canvas = draw->getDrawPenCanvas();
    ASSERT_NE(canvas, nullptr);
    RenderTexture* picture = canvas->getRenderTexture();
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getPixelScale(), 4.0f) << "the child's drawing is as sharp as the screen";
    Sprite* brush = canvas->getBrushSprite1();
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(brush->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(brush->getTexture()->getContentScale(), 4.0f) << "the 4x brush picture";
    const std::vector<uint8_t> before = driver->readWindow();

    // A straight stroke in the middle of the canvas; the window shows 4 pixels a point.
    const Vec2 from(120, 110), to(330, 110);
    driver->drag(from, to, 0.5);
    driver->step(2);
    const std::vector<uint8_t> after = driver->readWindow();
    const float k = 4, edge = brush->getContentSize().width * brush->getScale() / 2 * k;
    const Vec2 a = Director::getInstance()->convertToUI(from), b = Director::getInstance()->convertToUI(to);
    int changed = 0, outside = 0, onPath = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const std::size_t i = (std::size_t(y) * 1920 + std::size_t(x)) * 4;
            const bool differs = std::abs(before[i] - after[i]) > 2 || std::abs(before[i + 1] - after[i + 1]) > 2 ||
                                 std::abs(before[i + 2] - after[i + 2]) > 2;
            if (!differs) continue;
            ++changed;
            const float dist = distanceToSegment(Vec2(x + 0.5f, y + 0.5f), a, b);
            outside += dist > edge + 2;
            onPath += dist < edge / 4;
        }
    // At least half of the band a quarter brush wide each side of the path is painted.
    EXPECT_GT(onPath, int((b.x - a.x) * edge / 4)) << "the stroke shows along its path";
    EXPECT_EQ(outside, 0) << "of " << changed << " changed pixels, beyond the brush's edge by more than 2";

    // The drawing comes back at its density after the surface is lost.
    const std::vector<uint8_t> painted = picture->readPixels();
    ASSERT_TRUE(driver->recreateSurface());
    engine::reloadGLResources();  // what the game's surface entry does on a new surface
    driver->step(1);
    EXPECT_EQ(picture->readPixels(), painted);
    Director::getInstance()->popScene();
    driver->step(2);
}

}  // namespace

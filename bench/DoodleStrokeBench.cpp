// A stroke on the doodle screen at 1920 × 1080, where the drawing keeps 4 pixels a point: what
// one move event costs (the brush stamps along the segment into the picture, and the GPU
// finishing them). Goal: well under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocationCount.h"
#include "engine/render/GL.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "game/draw/DrawPenCanvas.h"
#include "game/draw/DrawScene.h"
#include "game/draw/DrawSceneDelegate.h"
#include "hosts/desktop/driver/Driver.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

class Stage : public Layer, public DrawSceneDelegate {
public:
    static Stage* create() { return makeAutoreleased<Stage>(); }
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

void BM_DoodleStrokeMove(benchmark::State& state) {
    carcare::DriverOptions options;
    options.width = 1920;
    options.height = 1080;
    options.surfaceCreated = [](int fw, int fh) {
        Director* d = Director::getInstance();
        d->setFrameSize(Size(float(fw), float(fh)));
        d->setDesignResolutionSize(480, 480.0f * fh / fw, ResolutionPolicy::NoBorder);
    };
    carcare::Driver driver(options);
    if (!driver.start()) {
        state.SkipWithError("no GL surface");
        return;
    }
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Stage> stage = Stage::create();
    scene->addChild(stage.get());
    Director::getInstance()->runWithScene(scene.get());
    driver.step(1);
    Scene* doodle = VimbleDraw::DrawScene::scene(stage.get());
    Director::getInstance()->pushScene(doodle);
    driver.step(2);
    VimbleDraw::DrawScene* draw = nullptr;
    for (Node* child : doodle->getChildren())
        if (auto* d = dynamic_cast<VimbleDraw::DrawScene*>(child)) draw = d;
    if (draw && draw->getDrawPenCanvas() && draw->getDrawPenCanvas()->getRenderTexture())
        state.counters["px_per_pt"] = draw->getDrawPenCanvas()->getRenderTexture()->getPixelScale();
    std::vector<double> us;
    unsigned k = 0;
    auto at = [](unsigned i) {
        // A zigzag over the canvas, 6 points an event.
        const float x = 40 + float(i % 66) * 6;
        return Vec2((i / 66) % 2 ? 440 - (x - 40) : x, 40 + float((i / 66) % 6) * 25);
    };
    us.reserve(1 << 20);
    driver.down(at(k++));
    driver.step(1);
    // Heap allocations of the moves and the frames between them, past the first 60 moves (the
    // first sounds, the GL driver's first shader variants): a steady stroke should need none.
    unsigned long long allocated = 0;
    unsigned counted = 0;
    for (auto _ : state) {
        const Vec2 p = at(k++);
        glFinish();
        const unsigned long long a0 = bench::allocations();
        const auto t0 = Clock::now();
        driver.move(p);
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        if (k % 2 == 0) driver.step(1);
        if (k > 60) allocated += bench::allocations() - a0, ++counted;
        us.push_back(s * 1e6);
    }
    state.counters["allocs_per_move"] = counted ? double(allocated) / counted : 0.0;
    driver.up(at(k));
    driver.step(1);
    std::nth_element(us.begin(), us.begin() + long(us.size() / 2), us.end());
    state.counters["median_us"] = us.empty() ? 0 : us[us.size() / 2];
    state.counters["max_us"] = us.empty() ? 0 : *std::max_element(us.begin(), us.end());
    Director::getInstance()->popScene();
    driver.step(2);
}

}  // namespace

BENCHMARK(BM_DoodleStrokeMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

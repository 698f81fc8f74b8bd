// The manual wash at a 1920 × 1080 frame: what one move event of each tool costs (its eraser
// passes into the car's render textures), and what the cover's re-bake at release costs.
// Goal: every move event well under 1 ms, so 120 events a second never drop a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/ManualWashCarScene.h"
#include "hosts/desktop/driver/Driver.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

struct Wash {
    std::unique_ptr<carcare::Driver> driver;
    ManualWashCarScene* scene = nullptr;
    Vec2 grabOffset;
};

Wash startWash(int tool) {
    Wash w;
    carcare::DriverOptions options;
    options.width = 1920;
    options.height = 1080;
    options.surfaceCreated = [](int fw, int fh) {
        Director* d = Director::getInstance();
        d->setFrameSize(Size(float(fw), float(fh)));
        d->setDesignResolutionSize(480, 480.0f * fh / fw, ResolutionPolicy::NoBorder);
    };
    w.driver = std::make_unique<carcare::Driver>(options);
    if (!w.driver->start()) return {};
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->reset();
    shared->m_nCarSeries = 3;
    shared->m_nSelectedCar = 1;
    Scene* scene = ManualWashCarScene::scene();
    for (Node* child : scene->getChildren())
        if (auto* s = dynamic_cast<ManualWashCarScene*>(child)) w.scene = s;
    Director::getInstance()->runWithScene(scene);
    w.driver->step(2);
    MenuItem* item = w.scene->getToolItem(tool);
    const Size is = item->getContentSize();
    w.driver->tap(item->convertToWorldSpace(Vec2(is.width / 2, is.height / 2)));
    w.driver->step(25);
    return w;
}

void endWash(Wash& w) {
    GameSharedService::getGameInstance()->reset();  // the car's textures belong to this context
    w.driver.reset();
}

// Takes hold of the tool at its middle and returns the finger's offset from the tool's tip.
void grab(Wash& w) {
    KXTouchableSprite* tool = w.scene->getTool(w.scene->getSelectedTool());
    const Size s = tool->getContentSize();
    const Vec2 finger = tool->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    w.grabOffset = finger - tool->convertToWorldSpace(tool->getAnchorPointInPoints());
    w.driver->down(finger);
}

// The finger position that puts the tool's tip on point k of a zigzag over the car (four rows
// of 80 moves, then again).
constexpr unsigned kRoundMoves = 320;
Vec2 fingerAt(const Wash& w, unsigned k) {
    const float x = 40 + float(k % 80) * 4, y = 30 + float((k / 80) % 4) * 30;
    return w.scene->getCarNode()->convertToWorldSpace(Vec2(x, y)) + w.grabOffset;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void report(benchmark::State& state, const std::vector<double>& us) {
    state.counters["median_us"] = median(us);
    state.counters["max_us"] = us.empty() ? 0 : *std::max_element(us.begin(), us.end());
}

constexpr unsigned kWarmUpMoves = 60;

const char* const kToolNames[6] = {"", "sprayer", "water_gun", "brush", "sponge", "cloth"};

// One move event: the touch dispatch, the tool's erasing and the GPU finishing it.
void BM_ManualWashMove(benchmark::State& state) {
    const int tool = int(state.range(0));
    Wash w = startWash(tool);
    if (!w.scene || !w.scene->getTool(tool)) {
        state.SkipWithError("no GL surface or no tool");
        return;
    }
    state.SetLabel(kToolNames[tool]);
    grab(w);
    std::vector<double> us, pixels;
    us.reserve(1 << 20);
    pixels.reserve(1 << 20);
    unsigned k = 0;
    // Heap allocations of the moves and the frames between them, past the first moves (the
    // first sounds, the GL driver's first shader variants): a steady drag should need none.
    unsigned long long allocated = 0;
    unsigned counted = 0;
    for (auto _ : state) {
        const Vec2 p = fingerAt(w, k++);
        glFinish();
        const unsigned long long a0 = bench::allocations();
        const double px0 = Renderer::instance().thisFrameStats().pixelsFilled;
        const auto t0 = Clock::now();
        w.driver->move(p);
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        pixels.push_back(Renderer::instance().thisFrameStats().pixelsFilled - px0);
        state.SetIterationTime(s);
        // Frames go on between events, as on a device (timers, actions, the pool).
        if (k % 2 == 0) w.driver->step(1);
        if (k > kWarmUpMoves) allocated += bench::allocations() - a0, ++counted;
        us.push_back(s * 1e6);
    }
    w.driver->up(fingerAt(w, k));
    report(state, us);
    // The first time along the zigzag: no place has been wiped before (later rounds wipe what
    // is already clean, which costs less).
    const std::size_t firstRound = std::min<std::size_t>(us.size(), kRoundMoves);
    state.counters["first_round_us"] = median(std::vector<double>(us.begin(), us.begin() + long(firstRound)));
    // Pixels the renderer fills a move (render textures' pixels): a count, the same on any machine.
    state.counters["px_per_move"] = median(pixels);
    state.counters["allocs_per_move"] = counted ? double(allocated) / counted : 0.0;
    endWash(w);
}

// The release after a whole stroke over the car (one round of the zigzag), as a child lets go:
// the cover is re-baked from the car, both dirt layers and its old self (with the foam, for the
// sponge), a band at the release and one in each frame after it. The cloth does nothing else on
// release. median_us/max_us: the release's own handling with its GL work; bake_frame_ms: the
// frames that finish the bake, against frame_ms, the frames after it. The second argument 1
// bakes everything at the release, as the station did before its bands.
void BM_ManualWashRelease(benchmark::State& state) {
    const int tool = int(state.range(0));
    Wash w = startWash(tool);
    if (!w.scene || !w.scene->getTool(tool)) {
        state.SkipWithError("no GL surface or no tool");
        return;
    }
    const bool whole = state.range(1) != 0;
    if (whole) w.scene->setBakeBandPixels(1e12f);
    state.SetLabel(std::string(kToolNames[tool]) + (whole ? " whole" : " bands"));
    std::vector<double> us, pixels, bakeFrames, bakeFrameMs, frameMs;
    auto frameCost = [&w] {
        const carcare::FrameRecord& r = w.driver->lastFrame();
        return r.updateMs + r.drawMs + r.gpuMs;
    };
    for (auto _ : state) {
        grab(w);
        for (unsigned k = 0; k < kRoundMoves; ++k) {
            w.driver->move(fingerAt(w, k));
            if (k % 2) w.driver->step(1);
        }
        w.driver->step(1);
        glFinish();
        const double px0 = Renderer::instance().thisFrameStats().pixelsFilled;
        const auto t0 = Clock::now();
        w.driver->up(fingerAt(w, kRoundMoves - 1));
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        pixels.push_back(Renderer::instance().thisFrameStats().pixelsFilled - px0);
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        unsigned frames = 0;
        for (; w.scene->isBaking() && frames < 200; ++frames) {
            w.driver->step(1);
            bakeFrameMs.push_back(frameCost());
        }
        bakeFrames.push_back(frames);
        for (int i = 0; i < 10; ++i) {
            w.driver->step(1);
            frameMs.push_back(frameCost());
        }
    }
    report(state, us);
    state.counters["px_release"] = median(pixels);
    state.counters["bake_frames"] = median(bakeFrames);
    state.counters["bake_frame_ms_p50"] = median(bakeFrameMs);
    state.counters["bake_frame_ms_max"] = bakeFrameMs.empty() ? 0 : *std::max_element(bakeFrameMs.begin(), bakeFrameMs.end());
    state.counters["frame_ms_p50"] = median(frameMs);
    endWash(w);
}

}  // namespace

BENCHMARK(BM_ManualWashMove)
    ->DenseRange(ManualWashCarScene::kSprayer, ManualWashCarScene::kCloth)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManualWashRelease)
    ->ArgsProduct({{ManualWashCarScene::kSponge, ManualWashCarScene::kCloth}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

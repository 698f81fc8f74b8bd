// Erasing paint: eraser stamps (BlendFunc::erase()) into a 480 × 320 render texture.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchSupport.h"
#include "engine/render/GL.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

void BM_EraseStamps(benchmark::State& state) {
    const int stamps = int(state.range(0));
    auto driver = bench::startScene(480, 320, [](Scene*) {});
    if (!driver) {
        state.SkipWithError("no GL surface");
        return;
    }
    // Neither the render texture nor the eraser joins a scene, so these references keep them
    // alive. Declared after the driver, they are released before it.
    RefPtr<RenderTexture> rt = RenderTexture::create(480, 320);
    rt->clear(0.8f, 0.5f, 0.2f, 1);
    RefPtr<Sprite> eraser = Sprite::createWithTexture(bench::makeTexture(32, true));
    eraser->setBlendFunc(BlendFunc::erase());
    double ns = 0;
    unsigned k = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rt->begin();
        // k runs on across iterations, so each batch lands on new places, with centres at least 20
        // points inside the edges.
        for (int i = 0; i < stamps; ++i, ++k) {
            eraser->setPosition(20 + bench::noise(k, 7) * 440, 20 + bench::noise(k, 8) * 280);
            eraser->visit();
        }
        rt->end();
        // Waits for the GPU, so the time covers the erasing itself and not just queuing it.
        glFinish();
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    // Shares begin, end and the wait among the stamps: 2,000,000 ns over 10 iterations of 200
    // stamps gives 1 us.
    state.counters["us_per_stamp"] = ns / 1000 / double(state.iterations()) / stamps;
}

}  // namespace

BENCHMARK(BM_EraseStamps)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

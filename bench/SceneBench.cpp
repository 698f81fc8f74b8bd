// A busy frame at 1920 × 1080: 3 full-screen colour layers, 3 full-screen render textures and
// 200 sprites.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchSupport.h"
#include "engine/render/GL.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1920, kH = 1080;

void BM_DemoSceneFrame(benchmark::State& state) {
    std::vector<Sprite*> sprites;
    // Children are added back to front: colour layers, render textures, then sprites. The raw
    // pointers gathered in sprites stay usable because the running scene holds the sprites while
    // the driver lives.
    auto driver = bench::startScene(kW, kH, [&](Scene* scene) {
        // The bottom layer is opaque and the two above have alpha 90, so they must be blended over
        // the whole frame.
        for (int i = 0; i < 3; ++i)
            scene->addChild(LayerColor::create(Color4B{uint8_t(60 * i), 120, 200, uint8_t(i == 0 ? 255 : 90)}, kW, kH));
        for (int i = 0; i < 3; ++i) {
            RenderTexture* rt = RenderTexture::create(kW, kH);
            rt->setPosition(kW / 2.0f, kH / 2.0f);
            rt->clear(0.1f * i, 0.2f, 0.3f, 0.4f);
            scene->addChild(rt);
        }
        Texture2D* texture = bench::makeTexture(32, true);
        for (int i = 0; i < 200; ++i) {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(bench::noise(i, 1) * kW, bench::noise(i, 2) * kH);
            scene->addChild(s);
            sprites.push_back(s);
        }
    });
    if (!driver) {
        state.SkipWithError("no GL surface");
        return;
    }
    double ns = 0;
    float spin = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        spin += 2;
        // Turning every sprite by 2 degrees a frame makes each frame differ from the last, so
        // sprite transforms have to be worked out again.
        for (Sprite* s : sprites) s->setRotation(spin);
        driver->step(1);
        // Without this wait the clock would stop while the GPU may still be filling the frame.
        glFinish();
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    // Mean time of one iteration, which is exactly one driver step.
    state.counters["us_per_frame"] = ns / 1000 / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

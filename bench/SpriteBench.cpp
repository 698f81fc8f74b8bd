// N textured, rotated sprites a frame into 960 × 640: our engine against SDL2's 2D renderer.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchSupport.h"
#include "engine/render/GL.h"
#include "engine/scene/Sprite.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kW = 960, kH = 640;

void report(benchmark::State& state, double ns, int n) {
    state.counters["ns_per_sprite"] = ns / double(state.iterations()) / n;
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_EngineSprites(benchmark::State& state) {
    const int n = int(state.range(0)), size = int(state.range(1));
    std::vector<Sprite*> sprites;
    auto driver = bench::startScene(kW, kH, [&](Scene* scene) {
        Texture2D* texture = bench::makeTexture(size);
        for (int i = 0; i < n; ++i) {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(bench::noise(i, 1) * kW, bench::noise(i, 2) * kH);
            s->setRotation(bench::noise(i, 3) * 360);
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
        // Every sprite turns every frame, as SDL is given a fresh angle for every copy.
        spin += 1;
        for (int i = 0; i < n; ++i) sprites[i]->setRotation(bench::noise(i, 3) * 360 + spin);
        driver->step(1);
        glFinish();
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    report(state, ns, n);
}

void BM_SdlSprites(benchmark::State& state) {
    const int n = int(state.range(0)), size = int(state.range(1));
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* outerWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext outerContext = SDL_GL_GetCurrentContext();
    SDL_Window* window = SDL_CreateWindow("sdl bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(std::string("SDL ") + info.name);
    // SDL samples the nearest texel unless told otherwise; ours are filtered, and at 32 px a
    // filtered sprite costs about half as much again to fill. Compare the same picture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size, size);
    std::vector<uint8_t> pixels = bench::texturePixels(size);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4);
    // The picture is opaque: ours draws it without blending on its own, so SDL is told the same.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    struct Item {
        SDL_FRect rect;
        double angle;
    };
    std::vector<Item> items(n);
    for (int i = 0; i < n; ++i)
        items[i] = {{bench::noise(i, 1) * kW - size / 2.0f, bench::noise(i, 2) * kH - size / 2.0f, float(size), float(size)},
                    bench::noise(i, 3) * 360.0};
    double ns = 0;
    double spin = 0;
    uint8_t px[4];
    SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        auto t0 = Clock::now();
        spin += 1;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Item& it : items) SDL_RenderCopyExF(renderer, texture, nullptr, &it.rect, it.angle + spin, nullptr, SDL_FLIP_NONE);
        // Reading a pixel waits for the GPU, as glFinish does for ours.
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, px, 4);
        SDL_RenderPresent(renderer);
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    report(state, ns, n);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (outerContext) SDL_GL_MakeCurrent(outerWindow, outerContext);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(BM_EngineSprites)->ArgsProduct({{1000, 10000, 50000}, {2, 4, 32}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SdlSprites)->ArgsProduct({{1000, 10000, 50000}, {2, 4, 32}})->Unit(benchmark::kMillisecond)->MinTime(0.5);

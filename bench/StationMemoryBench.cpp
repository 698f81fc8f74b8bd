// The GL memory of the textures each station holds once it is on screen, at 1 to 4 pixels a
// point (3:2 frames of 480 to 1920 pixels, and 1920 × 1080). Goal: under 192 MB at 4x.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "game/app/GameSharedService.h"
#include "game/app/NativeEntry.h"
#include "game/app/StationLaunch.h"
#include "hosts/desktop/driver/Driver.h"

namespace {

// Launches the game straight into one station, steps it, and reports the texture total and content
// scale as counters. Range 0 picks the station; ranges 1 and 2 give the frame's width and height
// in pixels.
void BM_StationTextureMemory(benchmark::State& state) {
    const std::string station = stationNames()[std::size_t(state.range(0))];
    const int w = int(state.range(1)), h = int(state.range(2));
    // The final 0 keeps a value already set in the environment, so a caller can override the
    // silent default.
    setenv("CARCARE_AUDIO", "silent", 0);
    double mb = 0;
    for (auto _ : state) {
        carcare::DriverOptions options;
        options.width = w;
        options.height = h;
        options.surfaceCreated = carcareNativeInit;
        options.startAtStation = carcare::gameStartAtStation;
        options.station = station;
        {
            carcare::Driver driver(options);
            if (!driver.start()) {
                state.SkipWithError("no GL surface");
                return;
            }
            driver.step(60);
            // Must be read while the driver is still in scope, before shutdown; bytes become
            // binary megabytes, so 201326592 gives 192.
            mb = double(engine::Texture2D::totalBytes()) / (1024.0 * 1024.0);
            state.counters["density"] = engine::Director::getInstance()->getContentScaleFactor();
        }
        carcareNativeShutdown();
        GameSharedService::getGameInstance()->reset();
    }
    state.SetLabel(station);
    state.counters["texture_MB"] = mb;
}

// Apply() calls this at registration, during static initialisation, so stationNames() has to work
// before main().
void stationsAndFrames(benchmark::internal::Benchmark* b) {
    for (int s = 0; s < int(stationNames().size()); ++s)
        for (auto [w, h] : {std::pair{480, 320}, {960, 640}, {1440, 960}, {1920, 1280}, {1920, 1080}})
            b->Args({s, w, h});
}

}  // namespace

// One iteration is enough because the result is a memory level, not an averaged time.
BENCHMARK(BM_StationTextureMemory)->Apply(stationsAndFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

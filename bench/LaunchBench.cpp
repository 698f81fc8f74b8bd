// Launch to first frame, as the program starts: the surface, the game's first screen and its
// pictures, and one frame drawn and finished by the GPU. Goal: under 300 ms (136-146 ms when
// first measured).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/app/NativeEntry.h"
#include "hosts/desktop/driver/Driver.h"

namespace {
using Clock = std::chrono::steady_clock;

void BM_LaunchToFirstFrame(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        carcare::DriverOptions options;
        options.width = int(state.range(0));
        options.height = int(state.range(1));
        options.surfaceCreated = carcareNativeInit;
        const auto t0 = Clock::now();
        {
            carcare::Driver driver(options);
            if (!driver.start()) {
                state.SkipWithError("no GL surface");
                return;
            }
            driver.step(1);  // waits for the GPU
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            state.SetIterationTime(s);
            ms.push_back(s * 1e3);
        }
    }
    if (ms.empty()) return;
    // The first launch of the process also loads the GL driver's code and compiles its shaders.
    state.counters["first_ms"] = ms.front();
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

}  // namespace

BENCHMARK(BM_LaunchToFirstFrame)
    ->Args({960, 640})
    ->Args({2400, 1080})
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ten seconds of a child's play at each busy station, as the player scripts in bench/play/
// play them, at a phone's window shapes: frame, engine-draw and GPU times (median, 99th
// percentile), draw calls, overdraw, and heap allocations a frame. One table at the end.
// scripts/bench.sh runs it on two cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/platform/RasteriserThreads.h"
#include "game/app/NativeEntry.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/Script.h"

#ifndef CARCARE_BENCH_PLAY_DIR
// The fallback is relative, so without a build-time definition the program must be started from
// the directory that holds bench/play.
#define CARCARE_BENCH_PLAY_DIR "bench/play"
#endif

namespace {

struct Activity {
    const char* name;
    const char* station;
    const char* script;  // in bench/play/
};
// Two activities share the wash station, so the script, not the station, tells them apart in the
// benchmark names.
constexpr Activity kActivities[] = {
    {"spraying", "wash", "spraying.script"},  {"scrubbing", "wash", "scrubbing.script"},
    {"painting", "decorate", "painting.script"}, {"drawing", "doodle", "drawing.script"},
    {"the ride", "showcase", "ride.script"},   {"automatic wash", "autowash", "autowash.script"},
};
struct Shape {
    int width, height;
};
constexpr Shape kShapes[] = {{960, 640}, {2400, 1080}};
// The last ten seconds of each script are measured; what comes before is the way in.
constexpr std::size_t kMeasuredFrames = 600;

// One line of the closing table: 50 and 99 are percentiles in milliseconds, while draw calls and
// overdraw keep their median and maximum.
struct Row {
    std::string activity, shape;
    double frame50 = 0, frame99 = 0, draw50 = 0, draw99 = 0, gpu50 = 0, gpu99 = 0;
    unsigned calls50 = 0, callsMax = 0;
    double overdraw50 = 0, overdrawMax = 0;
    // The counter's rise from the first to the last measured frame, divided by the steps between
    // them: 600 frames make 599 steps.
    double allocationsPerFrame = 0;
    std::size_t frames = 0;
};
// Outlives the benchmark functions, which return nothing; each finished run adds a row and
// printTable reads them after the last.
std::vector<Row> g_rows;

// Nearest-rank percentile on a sorted copy, with p from 0 to 1. For 600 values, 0.99 gives 0.99 ×
// 599 + 0.5 = 593.51, so index 593; 0.5 gives index 300; 1 gives the last, the maximum. An empty
// list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_Station(benchmark::State& state, Activity activity, Shape shape) {
    // The library's own time spans loading the script, starting the driver and the whole play, way
    // in included. The figures in the table come from the frame records instead.
    for (auto _ : state) {
        carcare::Script script = carcare::loadScript(std::string(CARCARE_BENCH_PLAY_DIR) + "/" + activity.script);
        if (!script.errors.empty()) {
            state.SkipWithError("bad play script");
            return;
        }
        // allocations is the program's running total when the frame was recorded, so only
        // differences between samples mean anything.
        struct Sample {
            carcare::FrameRecord record;
            unsigned long long allocations;
        };
        std::vector<Sample> samples;
        // Room made in advance, because a growing vector would allocate during play and be counted
        // with the game's own allocations. That holds up to 4096 frames.
        samples.reserve(4096);
        carcare::DriverOptions options;
        options.width = shape.width;
        options.height = shape.height;
        options.surfaceCreated = carcareNativeInit;
        options.station = activity.station;
        options.startAtStation = carcare::gameStartAtStation;
        // Holds samples by reference; the driver lives in the inner block below, so it is gone
        // before samples is.
        options.onFrame = [&samples](const carcare::FrameRecord& r) {
            samples.push_back({r, bench::allocations()});
        };
        {
            carcare::Driver driver(options);
            if (!driver.start()) {
                state.SkipWithError("no GL surface");
                return;
            }
            if (!carcare::runScript(driver, script)) state.SkipWithError("the play script stopped");
        }
        // Measures the tail of the play: 850 samples give n = 600 and first = 250. A shorter play
        // is measured whole.
        const std::size_t n = std::min(samples.size(), kMeasuredFrames);
        // One sample has no step to divide the allocations by, so no row is made.
        if (n < 2) return;
        const std::size_t first = samples.size() - n;
        std::vector<double> frame, draw, gpu, calls, overdraw;
        for (std::size_t i = first; i < samples.size(); ++i) {
            const carcare::FrameRecord& r = samples[i].record;
            // A frame's cost is the sum of its update, draw and GPU times, worked out per frame
            // before taking percentiles. Adding the three percentiles would give another number,
            // since their slow frames needn't coincide.
            frame.push_back(r.updateMs + r.drawMs + r.gpuMs);
            draw.push_back(r.drawMs);
            gpu.push_back(r.gpuMs);
            calls.push_back(r.drawCalls);
            overdraw.push_back(r.overdraw);
        }
        Row row;
        row.activity = activity.name;
        row.shape = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        row.frames = n;
        row.frame50 = percentile(frame, 0.5);
        row.frame99 = percentile(frame, 0.99);
        row.draw50 = percentile(draw, 0.5);
        row.draw99 = percentile(draw, 0.99);
        row.gpu50 = percentile(gpu, 0.5);
        row.gpu99 = percentile(gpu, 0.99);
        row.calls50 = unsigned(percentile(calls, 0.5));
        row.callsMax = unsigned(percentile(calls, 1));
        row.overdraw50 = percentile(overdraw, 0.5);
        row.overdrawMax = percentile(overdraw, 1);
        // Between the first and the last measured frame: steady play only.
        row.allocationsPerFrame =
            double(samples.back().allocations - samples[first].allocations) / double(samples.size() - 1 - first);
        state.counters["frame_ms_p50"] = row.frame50;
        state.counters["overdraw_max"] = row.overdrawMax;
        g_rows.push_back(row);
    }
}

// Registers every activity at every shape, 6 × 2 = 12 runs, with names such as
// Station/wash/spraying.script/960x640 that a filter can select. It must come before
// RunSpecifiedBenchmarks, which runs only what is registered.
void registerAll() {
    for (const Shape& shape : kShapes)
        for (const Activity& a : kActivities) {
            const std::string name =
                std::string("Station/") + a.station + "/" + a.script + "/" + std::to_string(shape.width) + "x" +
                std::to_string(shape.height);
            // A single iteration, as one run is a whole scripted play and adds one row to the
            // table.
            benchmark::RegisterBenchmark(name.c_str(), BM_Station, a, shape)->Iterations(1)->Unit(benchmark::kMillisecond);
        }
}

void printTable() {
    // Nothing to print when the filter chose no station or no run got as far as its row.
    if (g_rows.empty()) return;
    std::printf("\nsoftware rasteriser: %s\n", engine::rasteriserThreadsSetting());
    std::printf("\n%-15s %-10s %15s %15s %15s %11s %13s %12s\n", "activity", "window", "frame ms p50/99",
                "draw ms p50/99", "gpu ms p50/99", "calls p50/max", "overdraw p50/max", "allocs/frame");
    for (const Row& r : g_rows)
        std::printf("%-15s %-10s %7.2f/%-7.2f %7.3f/%-7.3f %7.2f/%-7.2f %5u/%-5u %7.2f/%-6.2f %12.2f\n", r.activity.c_str(),
                    r.shape.c_str(), r.frame50, r.frame99, r.draw50, r.draw99, r.gpu50, r.gpu99, r.calls50, r.callsMax,
                    r.overdraw50, r.overdrawMax, r.allocationsPerFrame);
}

}  // namespace

int main(int argc, char** argv) {
    // Both are set before any driver starts, and 0 leaves a value from the environment in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("CARCARE_AUDIO", "silent", 0);
    engine::settleRasteriserThreads();
    engine::setLogQuiet(true);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Comes after all the runs, so the table stands in one piece below the library's own output.
    printTable();
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks headless and adds a table comparing our sprites with SDL's renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/RasteriserThreads.h"

namespace {

// Collects ns_per_sprite of every run (each repetition), keyed by its name, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps what the closing table needs, then hands the runs to the base class, which still
    // prints the usual console lines.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("ns_per_sprite");
            // With repetitions the library also reports aggregates (mean, median, deviation) as
            // runs. Only plain iteration runs are kept, so that an aggregate isn't counted as one
            // more sample.
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration) values[r.benchmark_name()].push_back(it->second.value);
            if (!r.report_label.empty() && r.benchmark_name().rfind("BM_SdlSprites/", 0) == 0) sdlLabel = r.report_label;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> values;
    std::string sdlLabel;  // names SDL's render driver
};

struct Spread {
    double median, low, high;
};
// Takes a copy because sorting reorders it. An even count averages the two middle values: {1, 2,
// 4, 9} gives median 3, low 1, high 9. The list must not be empty; those in values never are,
// since a key is created by its first push.
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a value already set in the environment, so a run can still choose
    // another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("CARCARE_AUDIO", "silent", 0);
    engine::settleRasteriserThreads();
    std::printf("software rasteriser: %s\n", engine::rasteriserThreadsSetting());
    engine::setLogQuiet(true);
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; whatever is left is a mistake and ends the
    // run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Medians of the repetitions, with the range each side ran in.
    bool header = false;
    for (const auto& [name, ours] : reporter.values) {
        const std::string prefix = "BM_EngineSprites/";
        if (name.rfind(prefix, 0) != 0) continue;
        // Pairs runs by what follows the prefix: BM_EngineSprites/1000/32 looks for
        // BM_SdlSprites/1000/32. A side filtered out of the run leaves no row.
        auto sdl = reporter.values.find("BM_SdlSprites/" + name.substr(prefix.size()));
        if (sdl == reporter.values.end()) continue;
        if (!header && !reporter.sdlLabel.empty()) std::printf("\n%s's renderer against ours\n", reporter.sdlLabel.c_str());
        if (!header)
            std::printf("\n%-22s %22s %22s %10s %4s\n", "sprites/size", "engine ns/spr (range)", "SDL ns/spr (range)",
                        "SDL/ours", "runs");
        header = true;
        const Spread e = spread(ours), s = spread(sdl->second);
        // The ratio divides SDL's median by ours, so 2.00x means that a sprite costs us half the
        // time.
        std::printf("%-22s %7.0f (%5.0f-%5.0f) %7.0f (%5.0f-%5.0f) %9.2fx %4zu\n", name.substr(prefix.size()).c_str(),
                    e.median, e.low, e.high, s.median, s.low, s.high, s.median / e.median,
                    std::min(ours.size(), sdl->second.size()));
    }
    benchmark::Shutdown();
    return 0;
}

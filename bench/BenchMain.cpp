// Runs the benchmarks headless and adds a table comparing our sprites with SDL's renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace {

// Collects ns_per_sprite of every run, keyed by its name, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("ns_per_sprite");
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration) values[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> values;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("CARCARE_AUDIO", "silent", 0);
    engine::setLogQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool header = false;
    for (const auto& [name, ours] : reporter.values) {
        const std::string prefix = "BM_EngineSprites/";
        if (name.rfind(prefix, 0) != 0) continue;
        auto sdl = reporter.values.find("BM_SdlSprites/" + name.substr(prefix.size()));
        if (sdl == reporter.values.end()) continue;
        if (!header) std::printf("\n%-22s %14s %14s %10s\n", "sprites/size", "engine ns/spr", "SDL ns/spr", "SDL/ours");
        header = true;
        std::printf("%-22s %14.1f %14.1f %9.2fx\n", name.substr(prefix.size()).c_str(), ours, sdl->second,
                    sdl->second / ours);
    }
    benchmark::Shutdown();
    return 0;
}

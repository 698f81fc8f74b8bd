// assetgen [--densities N] OUTDIR          writes the whole asset pack into OUTDIR: pictures at
//                                          1 pixel per point there, at 2..N (default 4) in 2x/ ...
// assetgen --contact-sheet OUT.png PACKDIR [DENSITY]
//                                          tiles every picture of a pack (at one density) into a PNG
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "art.h"
#include "cars.h"
#include "contact.h"

using namespace assetgen;

namespace {

// Every picture job once per density, the rest once; the costly ones (high densities, cars,
// music) first so they overlap the many small ones.
void runAll(const Jobs& jobs, int densities) {
    struct Task {
        const Job* job;
        int density;
        bool heavy;
    };
    std::vector<Task> tasks;
    for (int d = densities; d >= 1; --d)
        for (const Job& j : jobs)
            if (j.pictures || d == 1)
                tasks.push_back({&j, d, j.name == "game.mp3" || (j.name.rfind("car ", 0) == 0 && d > 1)});
    std::stable_partition(tasks.begin(), tasks.end(), [](const Task& t) { return t.heavy; });
    std::atomic<size_t> next{0};
    unsigned n = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < tasks.size();) {
                setDensity(tasks[i].density);
                tasks[i].job->run();
            }
        });
    for (auto& t : pool) t.join();
}

void writeManifest(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).generic_string());
    files.push_back("manifest.txt");
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    std::ofstream out(root + "/manifest.txt");
    for (auto& f : files) out << f << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--contact-sheet") == 0) {
        int d = argc == 5 ? std::atoi(argv[4]) : 1;
        if (d < 1 || d > kMaxDensity) return 2;
        return writeContactSheet(argv[2], argv[3], d) ? 0 : 1;
    }
    int densities = kMaxDensity;
    if (argc == 4 && std::strcmp(argv[1], "--densities") == 0) {
        densities = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 || densities < 1 || densities > kMaxDensity) {
        std::fprintf(stderr, "usage: assetgen [--densities 1-4] OUTDIR | assetgen --contact-sheet OUT.png PACKDIR [1-4]\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    setPackRoot(argv[1]);
    Jobs jobs;
    addCarJobs(jobs);
    addStationJobs(jobs);
    addWashJobs(jobs);
    addUiJobs(jobs);
    addDecorJobs(jobs);
    addSheetJobs(jobs);
    addParticleJobs(jobs);
    addSoundJobs(jobs);
    addTextJobs(jobs);
    runAll(jobs, densities);
    writeManifest(argv[1]);
    // A child on a Japanese device must not meet English words drawn into a picture.
    const std::vector<std::string> faults = wordFaults();
    for (const std::string& fault : faults) std::fprintf(stderr, "assetgen: %s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}

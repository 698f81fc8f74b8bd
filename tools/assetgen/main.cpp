// assetgen OUTDIR                          writes the whole asset pack into OUTDIR
// assetgen --contact-sheet OUT.png PACKDIR  tiles every picture of a pack into one PNG
#include <algorithm>
#include <atomic>
#include <cstdio>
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

void runAll(Jobs& jobs) {
    std::atomic<size_t> next{0};
    unsigned n = std::max(2u, std::thread::hardware_concurrency());
    // The long jobs go first so they overlap the many small ones.
    std::stable_partition(jobs.begin(), jobs.end(), [](const Job& j) { return j.name == "game.mp3" || j.name.rfind("car ", 0) == 0; });
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();) jobs[i].run();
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
    if (argc == 4 && std::strcmp(argv[1], "--contact-sheet") == 0)
        return writeContactSheet(argv[2], argv[3]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen OUTDIR | assetgen --contact-sheet OUT.png PACKDIR\n");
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
    runAll(jobs);
    writeManifest(argv[1]);
    return 0;
}

#pragma once
// A temporary copy of the asset pack (links to its files) that lacks some of them: how station
// tests show that a missing picture is logged and survived. Remove it with fs::remove_all.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// "" when CARCARE_ASSETS is not set.
inline std::filesystem::path packWithout(const std::vector<std::string>& removed, const std::string& name) {
    namespace fs = std::filesystem;
    const char* assets = std::getenv("CARCARE_ASSETS");
    if (!assets) return {};
    const fs::path pack = fs::temp_directory_path() / ("carcare-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(pack);
    fs::create_directories(pack);
    const std::set<std::string> missing(removed.begin(), removed.end());
    // The denser copies of the pictures ("2x/" ... "4x/") lack them too.
    const std::set<std::string> densityFolders{"2x", "3x", "4x"};
    auto linkAll = [&](const fs::path& from, const fs::path& to, auto& self) -> void {
        for (const auto& entry : fs::directory_iterator(from)) {
            const std::string file = entry.path().filename().string();
            if (missing.count(file)) continue;
            if (from == fs::path(assets) && densityFolders.count(file) && entry.is_directory()) {
                fs::create_directories(to / file);
                self(entry.path(), to / file, self);
            } else {
                fs::create_symlink(fs::absolute(entry.path()), to / file);
            }
        }
    };
    linkAll(fs::path(assets), pack, linkAll);
    return pack;
}

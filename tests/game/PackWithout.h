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
    for (const auto& entry : fs::directory_iterator(assets))
        if (!missing.count(entry.path().filename().string()))
            fs::create_symlink(fs::absolute(entry.path()), pack / entry.path().filename());
    return pack;
}

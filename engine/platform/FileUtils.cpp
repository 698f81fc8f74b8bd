/*
 * Turns relative names into full paths, reads whole files and manages the writable directory.
 * Reads go through fullPathForFilename(), which searches with resolve() and hands a miss to
 * reportMissing(). One non-recursive mutex guards the search list, the writable path and the popup
 * state, so a method that holds it must not call another that locks it. Saving and clean-up are
 * static and take no lock; they are tied together by the temporary name, which one writes and the
 * other parses.
 */
#include "engine/platform/FileUtils.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/MessageBox.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// An empty string stays empty, since adding a slash would turn it into the root directory.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// The error_code overload makes a missing or unreachable path plain false instead of an exception.
// Directories don't count as files.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A variable that is set but empty counts as unset, and the next one is tried.
std::string defaultWritablePath() {
    if (const char* w = std::getenv("CARCARE_WRITABLE"); w && *w) return withSlash(w);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return withSlash(x) + "carcare/";
    if (const char* h = std::getenv("HOME"); h && *h) return withSlash(h) + ".local/share/carcare/";
    // No home at all (some CI sandboxes): stay inside the temp dir rather than the cwd.
    std::error_code ec;
    return withSlash(fs::temp_directory_path(ec).string()) + "carcare/";
}

// The process id in a name of our temporary pattern, NAME.tmpPID-N or NAME.partPID-N; 0 when
// the name is not one of ours.
long temporaryOwner(const std::string& name) {
    // For "save.json.tmp4321-7" the kind is found at 9, the digits start at 13 and the dash is at
    // 17, so the owner is 4321. Searching from the right lets NAME itself contain ".tmp".
    for (const char* kind : {".tmp", ".part"}) {
        const std::size_t at = name.rfind(kind);
        if (at == std::string::npos || at == 0) continue;
        const std::size_t digits = at + std::char_traits<char>::length(kind), dash = name.find('-', digits);
        auto allDigits = [&name](std::size_t from, std::size_t to) {
            if (from >= to) return false;
            for (std::size_t i = from; i < to; ++i)
                if (name[i] < '0' || name[i] > '9') return false;
            return true;
        };
        // At most nine digits, so atol() cannot overflow. The npos test must come first, as the
        // subtraction relies on a dash having been found.
        if (dash == std::string::npos || dash - digits > 9 || !allDigits(digits, dash) || !allDigits(dash + 1, name.size()))
            continue;
        return std::atol(name.c_str() + digits);
    }
    return 0;
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
// belongs to another user. Zero and negative ids are refused because kill() takes them as process
// groups.
bool processRuns(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

}  // namespace

int FileUtils::removeLeftTemporaries(const std::string& dir) {
    // A writer that is alive finishes in seconds; ten minutes is safely past any of them.
    constexpr auto kStale = std::chrono::minutes(10);
    std::error_code ec;
    int removed = 0;
    // A directory that cannot be opened sets ec, so the loop is skipped and the result is 0. An
    // error on a single entry doesn't end the scan, because increment() overwrites ec.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long owner = temporaryOwner(name);
        if (!owner || !it->is_regular_file(ec)) continue;
        const auto written = fs::last_write_time(it->path(), ec);
        if (ec) continue;
        const bool stale = fs::file_time_type::clock::now() - written > kStale;
        // Age overrides a running owner, since the system may have given a dead writer's id to
        // another process.
        if (!stale && processRuns(owner)) continue;
        if (fs::remove(it->path(), ec)) {
            ++removed;
            log("removed %s, left by a run that was stopped while saving", it->path().c_str());
        }
    }
    return removed;
}

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() {
    if (const char* assets = std::getenv("CARCARE_ASSETS"); assets && *assets)
        m_searchPaths.push_back(withSlash(assets));
}

void FileUtils::addSearchPath(const std::string& dir) {
    std::lock_guard lock(m_mutex);
    m_searchPaths.push_back(withSlash(dir));
    ++m_searchPathsVersion;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    std::lock_guard lock(m_mutex);
    m_searchPaths.clear();
    for (const auto& d : dirs) m_searchPaths.push_back(withSlash(d));
    ++m_searchPathsVersion;
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard lock(m_mutex);
    return m_searchPaths;
}

// Takes the lock itself, so callers must not hold it. The first match wins: with "a/" before "b/",
// a file in both comes from "a/".
std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    std::lock_guard lock(m_mutex);
    for (const auto& dir : m_searchPaths) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

void FileUtils::reportMissing(const std::string& name) {
    logOnce("file not found: " + name, "file not found: %s", name.empty() ? "(empty name)" : name.c_str());
    bool popup = false;
    {
        std::lock_guard lock(m_mutex);
        // The name is recorded only while popups are on, so one that went missing earlier can
        // still pop up after they are enabled.
        popup = m_popupNotify && m_popupShown.insert(name).second;
    }
    // Outside the lock: a host's message box handler may call back into FileUtils.
    if (popup) messageBox("file not found: " + name, "Notice");
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    std::string path = resolve(name);
    if (path.empty()) reportMissing(name);
    return path;
}

bool FileUtils::isFileExist(const std::string& name) const { return !resolve(name).empty(); }

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    // Unique per process and call, so two writers of one file never share a temporary.
    static std::atomic<unsigned> counter{0};
    // temporaryOwner() parses this pattern, so change both together. Keeping the temporary beside
    // the target puts both on one file system, which rename() needs.
    const std::string tmp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Each call stands before "&& ok" so that it runs even after an earlier failure; otherwise the
    // file might never be closed.
    ok = std::fflush(f) == 0 && ok;
    // The data must be on disk before the rename makes it the file.
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

template <class Container>
std::optional<Container> FileUtils::readWhole(const std::string& name) {
    std::string path = fullPathForFilename(name);
    // The miss has already been reported by fullPathForFilename().
    if (path.empty()) return std::nullopt;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        logOnce("cannot read file: " + name, "cannot read file: %s", name.c_str());
        return std::nullopt;
    }
    Container out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread() returns 0 both at the end and on an error, so only ferror() tells them apart, and it
    // must be asked before the close. An empty file gives an empty container, not nullopt.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        logOnce("cannot read file: " + name, "cannot read file: %s", name.c_str());
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) {
    return readWhole<std::string>(name);
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) {
    return readWhole<std::vector<uint8_t>>(name);
}

std::string FileUtils::getWritablePath() {
    std::lock_guard lock(m_mutex);
    if (m_writablePath.empty()) m_writablePath = defaultWritablePath();
    if (!m_writableReady) {
        std::error_code ec;
        fs::create_directories(m_writablePath, ec);
        // On failure m_writableReady stays false, so the next call tries again; the path is
        // returned regardless.
        if (ec) {
            logOnce("writable:" + m_writablePath, "cannot create writable directory %s: %s",
                    m_writablePath.c_str(), ec.message().c_str());
        } else {
            m_writableReady = true;
            removeLeftTemporaries(m_writablePath);
        }
    }
    return m_writablePath;
}

// Clearing the flag makes the next getWritablePath() create and sweep the new directory. An empty
// dir brings back the default.
void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard lock(m_mutex);
    m_writablePath = withSlash(dir);
    m_writableReady = false;
}

void FileUtils::setPopupNotify(bool on) {
    std::lock_guard lock(m_mutex);
    m_popupNotify = on;
}

bool FileUtils::isPopupNotify() const {
    std::lock_guard lock(m_mutex);
    return m_popupNotify;
}

}  // namespace engine

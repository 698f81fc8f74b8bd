#pragma once
// Finding and reading packaged files, and the one directory the game may write to.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    // The process-wide instance; its first search path is $CARCARE_ASSETS when that is set.
    static FileUtils& instance();

    // Appends a directory that relative names are looked up in, after the ones already there.
    void addSearchPath(const std::string& dir);
    // Replaces the whole search list; earlier entries win.
    void setSearchPaths(const std::vector<std::string>& dirs);
    std::vector<std::string> searchPaths() const;
    // Changes whenever the search list does: lets a cache of found paths know it is stale.
    unsigned searchPathsVersion() const { return m_searchPathsVersion.load(std::memory_order_relaxed); }

    // The absolute path of a file: an existing absolute path as it is, otherwise the first search
    // path that holds it. "" when not found (logged once per name).
    std::string fullPathForFilename(const std::string& name);
    // Like fullPathForFilename() but silent: use it to probe for optional files.
    bool isFileExist(const std::string& name) const;

    // The whole file as text (bytes kept as they are, NULs included); nullopt when missing.
    std::optional<std::string> getStringFromFile(const std::string& name);
    // The whole file as bytes; nullopt when missing or unreadable.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name);

    // The writable directory, ending in '/', created on first use. Default: $CARCARE_WRITABLE,
    // else $XDG_DATA_HOME/carcare/, else ~/.local/share/carcare/.
    std::string getWritablePath();
    // Moves the writable directory (tests point it at a temp dir); created on next use.
    void setWritablePath(const std::string& dir);

    // Writes `size` bytes to a temporary name beside `path`, flushes them to disk and renames
    // the file over `path`: a process killed mid-write leaves the old file or the new one,
    // never half of one. False when any step fails (the temporary file is removed).
    static bool writeFileAtomically(const std::string& path, const void* data, std::size_t size);

    // Removes the temporary files of writeFileAtomically and of downloads that a killed run left
    // in dir: those of a process that no longer runs or older than ten minutes, nothing else.
    // Runs on the writable directory's first use. Returns how many went.
    static int removeLeftTemporaries(const std::string& dir);

    // When on, a missing file also pops up a message box (once per name). Off by default.
    void setPopupNotify(bool on);
    bool isPopupNotify() const;

private:
    FileUtils();
    std::string resolve(const std::string& name) const;
    void reportMissing(const std::string& name);
    template <class Container>
    std::optional<Container> readWhole(const std::string& name);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_searchPaths;
    std::atomic<unsigned> m_searchPathsVersion{0};
    std::string m_writablePath;
    bool m_writableReady = false;
    bool m_popupNotify = false;
    std::set<std::string> m_popupShown;
};

}  // namespace engine

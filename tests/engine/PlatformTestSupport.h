#pragma once
// Fixtures for the platform tests: a scratch directory, a log recorder and tiny sound files.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the temp dir, removed with everything in it at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    // Writes `bytes` to path()/name (creating subfolders) and returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// Records engine log lines while alive.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    // How many recorded lines contain `text`.
    int count(const std::string& text) const;
    std::vector<std::string> lines() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Records trace lines while alive.
class TraceRecorder {
public:
    TraceRecorder();
    ~TraceRecorder();
    int count(const std::string& text) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A PCM WAV file of silence: `seconds` long at `rate` Hz, 16-bit, `channels` channels.
std::string wavBytes(double seconds, int rate = 8000, int channels = 1);

}  // namespace testsupport

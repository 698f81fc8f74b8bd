/*
 * Helpers for engine tests: a temporary directory, recorders for log and trace lines, and a
 * generator for silent WAV data. Each recorder installs a callback in its constructor and clears
 * it in its destructor, so one of each kind should be alive at a time.
 */
#include "engine/PlatformTestSupport.h"

#include <stdlib.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace testsupport {

TempDir::TempDir() {
    // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer.
    std::string templ = (std::filesystem::temp_directory_path() / "carcare-test-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    m_path = made ? std::filesystem::path(made) : std::filesystem::path(templ);
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = m_path / name;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

LogRecorder::LogRecorder() {
    engine::resetLogOnce();
    engine::setLogTap([this](const std::string& line) {
        // Guards the list against lines logged from other threads while a test reads it.
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    });
}

LogRecorder::~LogRecorder() { engine::setLogTap(nullptr); }

int LogRecorder::count(const std::string& text) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    // Counts lines that contain the text, not occurrences; two matches in one line add one.
    for (const auto& l : m_lines) n += l.find(text) != std::string::npos;
    return n;
}

std::vector<std::string> LogRecorder::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

TraceRecorder::TraceRecorder() {
    engine::setTraceSink([this](const std::string& line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    });
}

TraceRecorder::~TraceRecorder() { engine::setTraceSink(nullptr); }

int TraceRecorder::count(const std::string& text) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& l : m_lines) n += l.find(text) != std::string::npos;
    return n;
}

namespace {
// Appends the low byte first, as RIFF requires, whatever the byte order of the host.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
}  // namespace

// Builds 16-bit PCM, so one frame takes channels * 2 bytes. For 0.5 s at 8000 Hz in stereo that is
// 4000 * 4 = 16000 data bytes. A fractional frame is cut off.
std::string wavBytes(double seconds, int rate, int channels) {
    uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    uint32_t dataBytes = static_cast<uint32_t>(seconds * rate) * blockAlign;
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8 byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, static_cast<uint16_t>(channels));
    put32(s, static_cast<uint32_t>(rate));
    put32(s, static_cast<uint32_t>(rate) * blockAlign);
    put16(s, static_cast<uint16_t>(blockAlign));
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    s.append(dataBytes, '\0');
    return s;
}

}  // namespace testsupport

/*
 * Builds trace lines and hands them to one process-wide sink, with a single mutex guarding both
 * the sink and the frame number.
 */
#include "engine/core/Trace.h"

#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;
uint64_t g_frame = 0;
}  // namespace

void setTraceSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

bool traceEnabled() {
    std::lock_guard lock(g_mutex);
    return static_cast<bool>(g_sink);
}

void trace(const char* category, const std::string& text) {
    std::lock_guard lock(g_mutex);
    if (!g_sink) return;
    // The sink runs with g_mutex held, and that mutex is not recursive, so it must not call these
    // functions.
    g_sink(std::to_string(g_frame) + " " + category + " " + text);
}

void setTraceFrame(uint64_t frame) {
    std::lock_guard lock(g_mutex);
    g_frame = frame;
}

uint64_t traceFrame() {
    std::lock_guard lock(g_mutex);
    return g_frame;
}

}  // namespace engine

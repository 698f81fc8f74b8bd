/*
 * Formats a line, then writes it to stderr and the tap under one mutex, which also guards the seen
 * keys and settings.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace engine {
namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_tap;
std::unordered_set<std::string> g_seen;
bool g_quiet = false;

void emit(const char* fmt, va_list args) {
    // Longer lines are cut to 2047 characters.
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, args);
    std::lock_guard lock(g_mutex);
    if (!g_quiet) std::fprintf(stderr, "%s\n", buf);
    // The tap runs with g_mutex held, so it must not call back into this log.
    if (g_tap) g_tap(buf);
}
}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(fmt, args);
    va_end(args);
}

void logOnce(const std::string& key, const char* fmt, ...) {
    {
        // The inner scope frees the mutex before emit() locks it again; std::mutex is not
        // recursive.
        std::lock_guard lock(g_mutex);
        if (!g_seen.insert(key).second) return;
    }
    va_list args;
    va_start(args, fmt);
    emit(fmt, args);
    va_end(args);
}

void setLogTap(std::function<void(const std::string&)> tap) {
    std::lock_guard lock(g_mutex);
    g_tap = std::move(tap);
}

void setLogQuiet(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quiet = quiet;
}

void resetLogOnce() {
    std::lock_guard lock(g_mutex);
    g_seen.clear();
}

}  // namespace engine

#pragma once
// Engine log: printf-style, one line per call, to stderr and to an optional in-memory tap
// that tests read.
#include <functional>
#include <string>

namespace engine {

// Writes one line (a newline is added). Safe from any thread.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Like log(), but only the first time `key` is seen: use it for a bad file met every frame.
void logOnce(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Receives every line after it is written; pass nullptr to stop. Tests use it to assert on logs.
void setLogTap(std::function<void(const std::string&)> tap);

// Silences stderr output (the tap still receives lines). Benchmarks use it.
void setLogQuiet(bool quiet);

// Forgets the keys of logOnce(), so a test can see a message again.
void resetLogOnce();

}  // namespace engine

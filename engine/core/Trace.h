#pragma once
// The call trace: one line per host call and per audio call, stamped with the frame number,
// e.g. "120 audio playEffect sub_button.wav -> 7". Off unless a sink is set.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Receives each finished line (frame number already prefixed); nullptr turns tracing off.
void setTraceSink(std::function<void(const std::string&)> sink);
bool traceEnabled();
// Writes "<frame> <category> <text>". Cheap when tracing is off.
void trace(const char* category, const std::string& text);
// The director advances this once per frame.
void setTraceFrame(uint64_t frame);
uint64_t traceFrame();

}  // namespace engine

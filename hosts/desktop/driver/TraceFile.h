#pragma once
// Sends the engine's call trace ("120 audio playEffect sub_button.wav -> 7") to a file.
#include <string>

namespace carcare {

// Truncates the file and writes every trace line to it, flushed per line so a crash keeps
// what came before. False (logged) when the file cannot be opened; tracing stays off then.
bool openTraceFile(const std::string& path);
// Stops tracing and closes the file.
void closeTraceFile();

}  // namespace carcare

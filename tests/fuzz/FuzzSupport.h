#pragma once
// Shared by the fuzz targets: a quiet log, a scratch directory and, for parsers that end in
// textures or nodes, an offscreen GL surface with a director.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Silences the engine log (a bad input is logged every run) and forgets logOnce keys so the
// logging paths stay exercised. Call at the top of every input.
void quietLog();
// A directory for this process's scratch files, created on first use, ending in '/'.
const std::string& scratchDir();
// Writes bytes to scratchDir()/name and returns the full path.
std::string writeScratch(const std::string& name, const uint8_t* data, std::size_t size);
// An offscreen surface and a running empty scene, made once.
void ensureEngine();

}  // namespace fuzzsupport

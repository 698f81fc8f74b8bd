#pragma once
// Shared set-up for the benchmarks: a headless driver running a scene built in code.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/driver/Driver.h"

namespace bench {

// A started headless driver whose design size equals its frame; build fills the running scene.
std::unique_ptr<carcare::Driver> startScene(int width, int height, std::function<void(engine::Scene*)> build);
// A size × size picture made in code (a soft disc on a coloured square), cached under its key.
engine::Texture2D* makeTexture(int size, bool disc = false);
// The same pixels, straight alpha, rows top to bottom (for SDL's renderer).
std::vector<uint8_t> texturePixels(int size, bool disc = false);
// Deterministic positions and angles for a run.
float noise(unsigned i, unsigned salt);

}  // namespace bench

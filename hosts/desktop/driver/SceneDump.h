#pragma once
// The running scene as JSON, for scripts and tests to look at.
#include <string>

namespace engine {
class Node;
}

namespace carcare {

// One object per node: class, tag, z, position, anchor, size, scale, rotation, visible,
// opacity, world (bounding box in design points), texture (sprites only; its file name), frame
// (sprites showing a named sheet frame), children in draw order.
std::string dumpNodeJson(const engine::Node* node);
// The director's running scene, or "null" when none runs.
std::string dumpRunningSceneJson();

// JSON string literal with quotes and escapes.
std::string jsonString(const std::string& text);

}  // namespace carcare

#pragma once
// What a node draws, for placing it by its looks rather than its box.
#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

namespace VimbleDraw {

// The box a visible node draws, in its parent's space: its own box, or for layers and empty
// nodes (which are as big as the window or nothing) the union of their children's. False when
// it draws nothing.
bool drawnBounds(const engine::Node* node, engine::Rect* out);

}  // namespace VimbleDraw

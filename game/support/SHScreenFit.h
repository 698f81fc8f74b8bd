#pragma once
// Fit and fill scales and corner anchoring: how a box of controls designed for 480 × 320 sits in
// a window that is always 480 points wide but whose height follows the device.
#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

namespace SHScreenFit {

// The largest scale at which `size` fits wholly in the window.
float fitScale(const engine::Size& size);
// The smallest scale at which `size` covers the whole window (backgrounds use it).
float fillScale(const engine::Size& size);

// Where a fitted box sits flush in the window.
enum class Corner { LeftBottom, LeftTop, RightTop, MiddleTop, MiddleBottom };
// Sets the layer's anchor to (0, 0), its scale to the fit scale of `size`, and moves that box
// flush with the corner or edge. Null does nothing.
void anchor(engine::Node* layer, const engine::Size& size, Corner corner);

// The least a button is drawn on its short side, in window points: a child's fingertip.
constexpr float kFingerSide = 44;
// Scales a control up (never down) so that, in a layer drawn at `layerScale`, its picture is at
// least kFingerSide on its short side. Returns its size in the layer (scaled).
engine::Size growToFinger(engine::Node* control, float layerScale);

// The middle of a node's picture in the space of `space`, wherever the node's anchor is: where a
// finger or a hint's hand aims at it.
engine::Vec2 middleIn(const engine::Node* node, const engine::Node* space);

}  // namespace SHScreenFit

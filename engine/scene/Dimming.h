#pragma once
// Dimmers: black colour layers over the whole window (a pop-up's dark backdrop) that darken
// what lies beneath them in their scene by tinting it as it is drawn to the window, instead of
// being drawn over it: the same pixels, and no window-full of blended pixels for the dark.
// Beneath means drawn before it: its earlier siblings, and those of each of its ancestors.
// The director brackets each frame's drawing with beginFrame and endFrame.
#include "engine/core/Geometry.h"

namespace engine {

class Node;

namespace dimming {

// A dimmer on the stage: a node whose own drawing is a layer of its colour and displayed
// opacity over its content size (LayerColor::setDimsBeneath).
void add(Node* dimmer);
void remove(Node* dimmer);
// True while this frame's dark is laid on what lies beneath the dimmer instead of drawn.
bool isTinting(const Node* dimmer);
// Lays the darkening of each shown dimmer over the whole window (its rectangle in world
// points) on the nodes beneath it for the frame about to be drawn (after the renderer has
// begun it); endFrame takes it off again.
void beginFrame(const Rect& window);
void endFrame();

}  // namespace dimming
}  // namespace engine

#pragma once
// Dimmers: black colour layers over the whole window (a pop-up's dark backdrop) that darken
// what lies beneath them in their scene by tinting it as it is drawn to the window, instead of
// being drawn over it: the same pixels, and no window-full of blended pixels for the dark.
// Beneath means drawn before it: its earlier siblings, and those of each of its ancestors.
// The director brackets each frame's drawing with beginFrame and endFrame.
namespace engine {

class LayerColor;

namespace dimming {

// A dimming layer on the stage (LayerColor::setDimsBeneath).
void add(LayerColor* dimmer);
void remove(LayerColor* dimmer);
// Lays each shown dimmer's darkening on the nodes beneath it for the frame about to be drawn
// (after the renderer has begun it); endFrame takes it off again.
void beginFrame();
void endFrame();

}  // namespace dimming
}  // namespace engine

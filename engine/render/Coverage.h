#pragma once
// What a picture drawn as quads leaves in the current target, handed to the renderer with the
// quads (Renderer::drawPicture). From it the renderer leaves out earlier draws the picture
// hides and keeps a render target's cells right. Boxes are in the target's points and are read
// only when the picture lies upright in the target.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/BlendFunc.h"

namespace engine {

struct Coverage {
    BlendFunc blend;            // the picture's own blend function
    bool fullStrength = false;  // drawn at full opacity
    bool upright = false;       // its sides run along the target's axes
    Rect drawn;                 // the part of its quad drawn
    const std::vector<Rect>* opaque = nullptr;   // where it is fully opaque
    const std::vector<Rect>* content = nullptr;  // where it is not fully transparent; null: unknown
    // Where it is solid (opaque, and so are its neighbours), within `drawn`; empty when nowhere.
    // Asked only when needed: finding it may read the picture back.
    Rect (*solid)(const void* picture) = nullptr;
    const void* picture = nullptr;
};

}  // namespace engine

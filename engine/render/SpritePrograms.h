#pragma once
// The renderer's two GL programs: texture times vertex colour, and the texture alone (runs in
// opaque white, most sprites: a software rasteriser fills those faster). Both take a position
// in target points and a projection uniform "u_projection" (2 / target size), and sample
// "u_texture".
#include "engine/render/GL.h"

namespace engine {

// Attribute locations, the same in both programs (the plain one has no colour).
inline constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;

// Compiles and links one of the two in the current context (a failure is logged).
GLuint linkSpriteProgram(bool modulate);

}  // namespace engine

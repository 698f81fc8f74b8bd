#pragma once
#include "engine/render/GL.h"

namespace engine {

// Source and destination factors of glBlendFunc.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc&) const = default;

    // Textures hold premultiplied alpha, so this is the default for everything.
    static constexpr BlendFunc premultiplied() { return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }
    // Clears what lies under the opaque pixels of the source (an eraser).
    static constexpr BlendFunc erase() { return {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}; }
    // Keeps only what lies under the opaque pixels of the source (a mask).
    static constexpr BlendFunc mask() { return {GL_ZERO, GL_SRC_ALPHA}; }
    static constexpr BlendFunc additive() { return {GL_SRC_ALPHA, GL_ONE}; }
    static constexpr BlendFunc disabled() { return {GL_ONE, GL_ZERO}; }
};

}  // namespace engine

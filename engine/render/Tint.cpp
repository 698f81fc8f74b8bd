#include "engine/render/Tint.h"

namespace engine {
namespace {

// Factors that read no colour of the source or the window (alphas and constants).
bool readsNoColour(GLenum f) {
    switch (f) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_CONSTANT_COLOR:
        case GL_ONE_MINUS_CONSTANT_COLOR:
        case GL_CONSTANT_ALPHA:
        case GL_ONE_MINUS_CONSTANT_ALPHA:
        case GL_SRC_ALPHA_SATURATE:
            return true;
        default:
            return false;
    }
}

uint8_t scaled(uint8_t c, uint8_t by) { return uint8_t((unsigned(c) * by + 127) / 255); }

}  // namespace

TintUse tintUseFor(BlendFunc blend) {
    const bool dstNoColour = readsNoColour(blend.dst) && blend.dst != GL_SRC_ALPHA_SATURATE;
    // The source colour only scales the window's (or is not read): F_dst(S) × tint × D.
    const bool dstReadsSource = blend.dst == GL_SRC_COLOR || blend.dst == GL_ONE_MINUS_SRC_COLOR;
    if (blend.src == GL_ZERO || blend.src == GL_DST_COLOR)
        return dstNoColour || dstReadsSource ? TintUse::kNone : TintUse::kInexact;
    if (readsNoColour(blend.src) && dstNoColour) return TintUse::kColour;
    return TintUse::kInexact;
}

void tintVertices(Vertex* v, std::size_t count, Color3B tint) {
    for (std::size_t i = 0; i < count; ++i) {
        v[i].r = scaled(v[i].r, tint.r);
        v[i].g = scaled(v[i].g, tint.g);
        v[i].b = scaled(v[i].b, tint.b);
    }
}

Color3B multiplyTints(Color3B a, Color3B b) { return {scaled(a.r, b.r), scaled(a.g, b.g), scaled(a.b, b.b)}; }

}  // namespace engine

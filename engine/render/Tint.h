#pragma once
// A tint multiplies the colour of what is drawn to the window. Over a window that holds
// tint × D, a draw leaves F_src·S + F_dst·(tint × D); it leaves tint × (what it would have
// left over D) — exactly what a black layer of opacity 255 − tint drawn over the finished
// pixels shows — when its source colour is tinted and neither factor reads a colour, or when
// its source factor is the window's colour and its colour is left alone. Otherwise no source
// colour gives that result, and a dark layer has to stay.
#include <cstddef>

#include "engine/core/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/DrawQueue.h"

namespace engine {

enum class TintUse {
    kColour,   // the source colour is tinted (opaque, premultiplied, straight alpha, additive)
    kNone,     // left as it is: the window brings the tint (erasing, masking, multiplying)
    kInexact,  // no tint of the source gives the darkened result (a screen blend, D × D)
};
TintUse tintUseFor(BlendFunc blend);

// Multiplies the colour of count vertices (premultiplied) by tint, their alpha kept.
void tintVertices(Vertex* vertices, std::size_t count, Color3B tint);

// Tint a × b, channel by channel.
Color3B multiplyTints(Color3B a, Color3B b);

}  // namespace engine

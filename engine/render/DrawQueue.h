#pragma once
// What the renderer queues before it sends a batch: vertices, the draws that use them, and how
// the current target's points map onto its pixels.
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/GL.h"

namespace engine {

struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;  // premultiplied colour
};

// One queued draw, with its box (current target's points) and the pixels it fills.
struct DrawCommand {
    uint32_t firstVertex, vertexCount, firstIndex, indexCount;
    GLuint texture;
    BlendFunc blend;
    float box[4];  // x0, y0, x1, y1
    float pixels;
    bool quad;
    bool hidden;
    bool white;  // every vertex opaque white: the texture alone is the colour
};

// A target's points to its pixels (pixel = origin + point × scale) and the pixels drawing can
// reach there (its clip: x0, y0, x1, y1).
struct PixelSpace {
    float sx = 1, sy = 1, ox = 0, oy = 0;
    float clip[4] = {0, 0, 0, 0};
    // The pixels a convex polygon of points covers inside the clip.
    float pixelsOf(const Vec2* points, int count) const;
    // The clip in points.
    void visiblePoints(float out[4]) const;
};

// A quad whose sides run along the axes, v[0]-v[1] and v[2]-v[3] horizontal.
inline bool axisAligned(const Vertex* v) {
    return v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
}

// Every vertex of a quad has the same colour: it can be cut anywhere and shows the same.
bool sameColour(const Vertex* v);
// The vertex of an upright quad at point (x, y) of its rectangle: texture coordinates and
// colours as the whole quad has them there.
Vertex uprightVertexAt(const Vertex* v, float x, float y);
// The part of an upright quad inside box (x0, y0, x1, y1), its corners in the quad's own order.
void cutUpright(const Vertex* v, const float box[4], Vertex out[4]);

}  // namespace engine

/*
 * Works out how queued quads meet the pixels they can reach. PixelSpace maps points to pixels and
 * measures how much of a polygon survives the clip, by cutting it against the four clip sides in
 * turn and taking the area of what is left. The upright-quad helpers cut a rectangle down to a box
 * and give each new corner the texture coordinates and colour the whole quad has there.
 */
#include "engine/render/DrawQueue.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Clips a convex polygon to one side of an axis-aligned line (keep coordinate axis >= edge
// when keepAbove, else <= edge). Returns the new vertex count.
int clipSide(const Vec2* in, int n, Vec2* out, int axis, float edge, bool keepAbove) {
    // A convex polygon gains at most one vertex per cut, so out needs room for n + 1. The division
    // below is sound because a and b lie on different sides, hence ca != cb.
    int m = 0;
    auto inside = [&](const Vec2& p) {
        const float c = axis == 0 ? p.x : p.y;
        return keepAbove ? c >= edge : c <= edge;
    };
    for (int i = 0; i < n; ++i) {
        const Vec2& a = in[i];
        const Vec2& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            const float ca = axis == 0 ? a.x : a.y, cb = axis == 0 ? b.x : b.y;
            const float t = (edge - ca) / (cb - ca);
            out[m++] = a + (b - a) * t;
        }
    }
    return m;
}

// Shoelace sum; fabs makes the winding irrelevant, so mirrored quads count too.
float polygonArea(const Vec2* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

}  // namespace

bool sameColour(const Vertex* v) {
    for (int i = 1; i < 4; ++i)
        if (v[i].r != v[0].r || v[i].g != v[0].g || v[i].b != v[0].b || v[i].a != v[0].a) return false;
    return true;
}

Vertex uprightVertexAt(const Vertex* v, float x, float y) {
    // A quad without width or height gets fraction 0 instead of a division by zero. From x 10 to
    // 30, x = 15 gives tx 0.25.
    const float tx = v[1].x != v[0].x ? (x - v[0].x) / (v[1].x - v[0].x) : 0;
    const float ty = v[2].y != v[0].y ? (y - v[0].y) / (v[2].y - v[0].y) : 0;
    auto mix = [&](float a, float b, float c, float d) { return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty; };
    auto mix8 = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        return uint8_t(std::clamp(std::lround(mix(a, b, c, d)), 0L, 255L));
    };
    return Vertex{x, y, mix(v[0].u, v[1].u, v[2].u, v[3].u), mix(v[0].v, v[1].v, v[2].v, v[3].v),
                  mix8(v[0].r, v[1].r, v[2].r, v[3].r), mix8(v[0].g, v[1].g, v[2].g, v[3].g),
                  mix8(v[0].b, v[1].b, v[2].b, v[3].b), mix8(v[0].a, v[1].a, v[2].a, v[3].a)};
}

void cutUpright(const Vertex* v, const float box[4], Vertex out[4]) {
    // Copied first, so out may be the same array as v.
    const Vertex whole[4] = {v[0], v[1], v[2], v[3]};
    const bool flipX = whole[1].x < whole[0].x, flipY = whole[2].y < whole[0].y;
    const float xa = flipX ? box[2] : box[0], xb = flipX ? box[0] : box[2];
    const float ya = flipY ? box[3] : box[1], yb = flipY ? box[1] : box[3];
    out[0] = uprightVertexAt(whole, xa, ya), out[1] = uprightVertexAt(whole, xb, ya);
    out[2] = uprightVertexAt(whole, xa, yb), out[3] = uprightVertexAt(whole, xb, yb);
}

float PixelSpace::pixelsOf(const Vec2* points, int count) const {
    const float cx0 = clip[0], cy0 = clip[1], cx1 = clip[2], cy1 = clip[3];
    // Four cuts can add four vertices, so 8 slots allow count up to 4.
    Vec2 a[8], b[8];
    bool inside = true;
    for (int i = 0; i < count; ++i) {
        a[i] = Vec2(ox + points[i].x * sx, oy + points[i].y * sy);
        inside = inside && a[i].x >= cx0 && a[i].x <= cx1 && a[i].y >= cy0 && a[i].y <= cy1;
    }
    if (inside) return polygonArea(a, count);
    int n = clipSide(a, count, b, 0, cx0, true);
    n = clipSide(b, n, a, 0, cx1, false);
    n = clipSide(a, n, b, 1, cy0, true);
    n = clipSide(b, n, a, 1, cy1, false);
    return n >= 3 ? polygonArea(a, n) : 0;
}

// Inverse of the mapping in pixelsOf(), so sx and sy must not be zero.
void PixelSpace::visiblePoints(float out[4]) const {
    out[0] = (clip[0] - ox) / sx, out[1] = (clip[1] - oy) / sy;
    out[2] = (clip[2] - ox) / sx, out[3] = (clip[3] - oy) / sy;
}

}  // namespace engine

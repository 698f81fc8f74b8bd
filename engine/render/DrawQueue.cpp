#include "engine/render/DrawQueue.h"

#include <cmath>

namespace engine {
namespace {

// Clips a convex polygon to one side of an axis-aligned line (keep coordinate axis >= edge
// when keepAbove, else <= edge). Returns the new vertex count.
int clipSide(const Vec2* in, int n, Vec2* out, int axis, float edge, bool keepAbove) {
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

float PixelSpace::pixelsOf(const Vec2* points, int count) const {
    const float cx0 = clip[0], cy0 = clip[1], cx1 = clip[2], cy1 = clip[3];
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

void PixelSpace::visiblePoints(float out[4]) const {
    out[0] = (clip[0] - ox) / sx, out[1] = (clip[1] - oy) / sy;
    out[2] = (clip[2] - ox) / sx, out[3] = (clip[3] - oy) / sy;
}

}  // namespace engine

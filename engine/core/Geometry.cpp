/*
 * Computes the parts of AffineTransform that are not inline: the bounding box of a mapped
 * rectangle, and the inverse map.
 */
#include "engine/core/Geometry.h"

#include <algorithm>

namespace engine {

// All four corners are needed, since rotation or a negative scale can make any of them the extreme
// one.
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(r.origin), apply(Vec2(r.maxX(), r.minY())), apply(Vec2(r.minX(), r.maxY())),
                 apply(Vec2(r.maxX(), r.maxY()))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A map that flattens the plane, such as a zero scale, has no inverse; the caller gets the
    // identity.
    if (det == 0) return {};
    float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

}  // namespace engine

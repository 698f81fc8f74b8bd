/*
 * Measures by recursion: each call turns a box in the node's own space into one in its parent's,
 * so a box deep in the tree passes through one transform per level on its way up. The caller's
 * rectangle is written only when the result is true.
 */
#include "game/draw/DrawnBounds.h"

#include <algorithm>

#include "engine/scene/Layer.h"

namespace VimbleDraw {

bool drawnBounds(const engine::Node* node, engine::Rect* out) {
    if (!node->isVisible()) return false;
    const engine::Size size = node->getContentSize();
    const engine::AffineTransform& toParent = node->nodeToParentTransform();
    if (!dynamic_cast<const engine::Layer*>(node) && size.width > 0 && size.height > 0) {
        *out = toParent.apply(engine::Rect(0, 0, size.width, size.height));
        return true;
    }
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const engine::Node* child : node->getChildren()) {
        engine::Rect r;
        if (!drawnBounds(child, &r)) continue;
        r = toParent.apply(r);
        // The first child that draws seeds the box. Merging it with the initial zeros would pull
        // in the origin: a lone child spanning 40 to 60 would come out as 0 to 60.
        x0 = any ? std::min(x0, r.minX()) : r.minX();
        y0 = any ? std::min(y0, r.minY()) : r.minY();
        x1 = any ? std::max(x1, r.maxX()) : r.maxX();
        y1 = any ? std::max(y1, r.maxY()) : r.maxY();
        any = true;
    }
    if (any) *out = engine::Rect(x0, y0, x1 - x0, y1 - y0);
    return any;
}

}  // namespace VimbleDraw

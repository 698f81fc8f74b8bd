/*
 * Tests hits in node space, dividing the shared on-screen minimum by the node's world scale to
 * size the grown box.
 */
#include "engine/scene/TouchBox.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {
float g_minimum = 44.0f;
}  // namespace

void setMinimumTouchSize(float points) { g_minimum = std::max(0.0f, points); }
float minimumTouchSize() { return g_minimum; }

Rect touchBox(const Node* node) {
    const Size s = node->getContentSize();
    const AffineTransform t = node->nodeToWorldTransform();
    // How many screen points one unit of the node's own space is, along each of its axes.
    const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    // Width 20 at scale 0.5 becomes 44 / 0.5 = 88, centred from -34 to 54; a zero scale keeps the
    // plain size.
    const float w = sx > 0 ? std::max(s.width, g_minimum / sx) : s.width;
    const float h = sy > 0 ? std::max(s.height, g_minimum / sy) : s.height;
    return Rect(s.width / 2 - w / 2, s.height / 2 - h / 2, w, h);
}

bool touchHits(const Node* node, Vec2 world, bool grown) {
    const Vec2 local = node->convertToNodeSpace(world);
    if (Rect(Vec2(), node->getContentSize()).containsPoint(local)) return true;
    // Without the size check an empty node would catch touches in a minimum-size box around its
    // origin.
    return grown && node->getContentSize().width > 0 && node->getContentSize().height > 0 &&
           touchBox(node).containsPoint(local);
}

}  // namespace engine

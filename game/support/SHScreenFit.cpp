/*
 * Every scale here comes from the window size at the moment of the call, and nothing is
 * remembered, so callers must ask again after the window changes. anchor() builds on fitScale();
 * the other helpers work on single nodes.
 */
#include "game/support/SHScreenFit.h"

#include <algorithm>

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace SHScreenFit {
namespace {
Size windowSize() { return Director::getInstance()->getWinSize(); }
}  // namespace

float fitScale(const Size& size) {
    const Size w = windowSize();
    // The tighter side decides: 480 × 320 in a 480 × 360 window gives min(1, 1.125) = 1, while
    // fillScale() gives 1.125. Neither side of size may be zero.
    return std::min(w.width / size.width, w.height / size.height);
}

float fillScale(const Size& size) {
    const Size w = windowSize();
    return std::max(w.width / size.width, w.height / size.height);
}

void anchor(Node* layer, const Size& size, Corner corner) {
    if (!layer) return;
    const Size w = windowSize();
    const float s = fitScale(size);
    // Only the origin differs between corners.
    Vec2 origin;
    switch (corner) {
        case Corner::LeftBottom: origin = Vec2(0, 0); break;
        case Corner::LeftTop: origin = Vec2(0, w.height - s * size.height); break;
        case Corner::RightTop: origin = Vec2(w.width - s * size.width, w.height - s * size.height); break;
        case Corner::MiddleTop: origin = Vec2(w.width * 0.5f - s * size.width * 0.5f, w.height - s * size.height); break;
        case Corner::MiddleBottom: origin = Vec2(w.width * 0.5f - s * size.width * 0.5f, 0); break;
    }
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setScale(s);
    layer->setPosition(origin.x, origin.y);
}

Size growToFinger(Node* control, float layerScale) {
    if (!control) return Size();
    const Size size = control->getContentSize();
    const float drawn = std::min(size.width, size.height) * control->getScale() * layerScale;
    // A 40 × 60 control at scale 1 in a layer at 0.8 is drawn 32 wide, so its scale becomes 44 /
    // 32 = 1.375. An empty picture is left alone, which avoids dividing by zero.
    if (drawn > 0 && drawn < kFingerSide) control->setScale(control->getScale() * kFingerSide / drawn);
    return Size(size.width * control->getScale(), size.height * control->getScale());
}

Vec2 middleIn(const Node* node, const Node* space) {
    const Size s = node->getContentSize();
    return space->convertToNodeSpace(node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
}

}  // namespace SHScreenFit

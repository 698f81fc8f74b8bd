/*
 * Saves drawing by clipping the body and dirt layers to the area where the cover has changed. The
 * clip stays on each layer until it is replaced or cleared, so limitUnderCover() has to run again
 * after the cover changes.
 */
#include "game/scenes/CarNode.h"

#include "engine/scene/RenderTexture.h"

using engine::Node;
using engine::Rect;
using engine::RenderTexture;

namespace {
constexpr int kUnderCover[] = {CarNodeTag::kBody, CarNodeTag::kDirtA, CarNodeTag::kDirtB};
}

void limitUnderCover(Node* carNode) {
    if (!carNode) return;
    auto* cover = dynamic_cast<RenderTexture*>(carNode->getChildByTag(CarNodeTag::kCover));
    if (!cover || !cover->isVisible()) {
        unlimitUnderCover(carNode);
        return;
    }
    // The cover's points are the car node's points.
    const Rect opened = cover->getChangedRect();
    const bool none = opened.size.width <= 0 || opened.size.height <= 0;
    for (int tag : kUnderCover) {
        Node* under = carNode->getChildByTag(tag);
        if (!under) continue;
        if (none) {
            under->setVisitClip(Rect());
            continue;
        }
        // The changed area is in the car node's space but a clip is in the layer's own. A local x
        // of 40 and width of 100 become 39 and 102.
        const Rect local = under->parentToNodeTransform().apply(opened);
        // A point more on each side: linear sampling reaches a little past the changed pixels.
        under->setVisitClip(Rect(local.minX() - 1, local.minY() - 1, local.size.width + 2, local.size.height + 2));
    }
}

void unlimitUnderCover(Node* carNode) {
    if (!carNode) return;
    for (int tag : kUnderCover)
        if (Node* under = carNode->getChildByTag(tag)) under->clearVisitClip();
}

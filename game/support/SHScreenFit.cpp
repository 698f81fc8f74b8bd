#include "game/support/SHScreenFit.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace SHScreenFit {
namespace {
Size windowSize() { return Director::getInstance()->getWinSize(); }
}  // namespace

float fitScale(const Size& size) {
    const Size w = windowSize();
    return std::min(w.width / size.width, w.height / size.height);
}

float fillScale(const Size& size) {
    const Size w = windowSize();
    return std::max(w.width / size.width, w.height / size.height);
}

namespace {
void place(Node* layer, const Size& size, Corner corner) {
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
}  // namespace

// A control grown again past the window's edge that it kept inside before moves back in, as
// its station placed it against that edge for the size it had then.
static void keepInside(Node* control, const Rect& before, const Rect& after, float parentScale) {
    Director* d = Director::getInstance();
    const Rect win(d->getVisibleOrigin(), d->getVisibleSize());
    const float slack = 0.5f;
    float dx = 0, dy = 0;
    if (after.minX() < win.minX() && before.minX() >= win.minX() - slack) dx = win.minX() - after.minX();
    else if (after.maxX() > win.maxX() && before.maxX() <= win.maxX() + slack) dx = win.maxX() - after.maxX();
    if (after.minY() < win.minY() && before.minY() >= win.minY() - slack) dy = win.minY() - after.minY();
    else if (after.maxY() > win.maxY() && before.maxY() <= win.maxY() + slack) dy = win.maxY() - after.maxY();
    if ((dx != 0 || dy != 0) && parentScale > 0)
        control->setPosition(control->getPosition() + Vec2(dx / parentScale, dy / parentScale));
}

void anchor(Node* layer, const Size& size, Corner corner) {
    if (!layer) return;
    place(layer, size, corner);
    // The layer keeps its corner when the window changes shape.
    layer->setLayoutHandler([layer, size, corner] { place(layer, size, corner); });
}

Size growToFinger(Node* control, float layerScale) {
    if (!control) return Size();
    if (!control->hasLayoutHandler()) {
        // Grown again from its own scale when the window changes, at the scale its parent is
        // drawn at then.
        const float base = control->getScale();
        control->setLayoutHandler([control, base] {
            const Node* parent = control->getParent();
            if (!parent) return;
            const AffineTransform m = parent->nodeToWorldTransform();
            const float parentScale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
            const Rect before = m.apply(control->boundingBox());
            control->setScale(base);
            growToFinger(control, parentScale);
            keepInside(control, before, m.apply(control->boundingBox()), parentScale);
        });
    }
    const Size size = control->getContentSize();
    const float drawn = std::min(size.width, size.height) * control->getScale() * layerScale;
    if (drawn > 0 && drawn < kFingerSide) control->setScale(control->getScale() * kFingerSide / drawn);
    return Size(size.width * control->getScale(), size.height * control->getScale());
}

}  // namespace SHScreenFit

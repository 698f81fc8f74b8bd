#include "engine/scene/Flattened.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {
// Cells of this many pixels are looked at for what they hold.
constexpr int kCell = 8;

void unite(Rect& into, const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    const float x0 = std::min(into.minX(), r.minX()), y0 = std::min(into.minY(), r.minY());
    const float x1 = std::max(into.maxX(), r.maxX()), y1 = std::max(into.maxY(), r.maxY());
    into = Rect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

Flattened::~Flattened() { releaseStandIns(); }

void Flattened::releaseStandIns() {
    *m_showing = false;
    // Only where this picture still stands in: another may have taken a node over.
    for (RefPtr<Node>& part : m_parts)
        if (part->getStandIn() == m_showing) part->setStandIn(nullptr);
    if (m_standingFor && m_standingFor->getStandIn() == m_showing) m_standingFor->setStandIn(nullptr);
    m_parts.clear();
    m_standingFor = nullptr;
}

void Flattened::layoutAgain() {
    Node::layoutAgain();
    m_needsBake = true;
}

void Flattened::cleanup() {
    // Cleanup also comes with a move to another parent and back (a hand-off): the picture stays
    // with the node, which draws the parts itself until it is visited again.
    *m_showing = false;
    Node::cleanup();
}

void Flattened::onEnter() {
    Node::onEnter();
    // Where the node rests: it may bounce from there later.
    if (!m_restKnown && getParent()) {
        m_rest = getParent()->getPosition();
        m_restKnown = true;
    }
    // Stood in from the first frame: the picture is drawn before it is shown, so the parts
    // are never drawn twice in one frame.
    if (m_visible && getParent()) standIn(getParent(), true);
}

void Flattened::onExit() {
    *m_showing = false;
    Node::onExit();
}

bool Flattened::partsChanged(const Node* parent) const {
    if (parent != m_standingFor) return true;
    const std::vector<Node*>& children = parent->getChildren();
    std::size_t k = 0;
    for (Node* child : children) {
        if (child == this) continue;
        if (k >= m_parts.size() || m_parts[k].get() != child) return true;
        ++k;
    }
    return k != m_parts.size();
}

void Flattened::standIn(Node* parent, bool on) {
    if (!on) {
        *m_showing = false;
        return;
    }
    if (partsChanged(parent)) {
        releaseStandIns();
        m_standingFor = parent;
        for (Node* child : parent->getChildren())
            if (child != this) {
                child->setStandIn(m_showing);
                m_parts.emplace_back(child);
            }
        // Its children above zero, this one among them, still draw: only its own picture is held.
        parent->setStandIn(m_showing, true);
    }
    *m_showing = true;
}

void Flattened::drawParts(Node* parent) const {
    const std::vector<Node*>& children = parent->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) children[i]->visit();
    parent->draw();
    for (; i < children.size(); ++i)
        if (children[i] != this) children[i]->visit();
}

void Flattened::visit() {
    Node* parent = getParent();
    Renderer& renderer = Renderer::instance();
    // Into other pictures the parts draw themselves (they are stood in only on the window).
    if (!parent || renderer.targetDepth() != 1) return;
    const bool wasShowing = *m_showing;
    if (!m_visible) {
        standIn(parent, false);
        if (wasShowing) drawParts(parent);
        return;
    }
    const Rect unit = renderer.targetPixelRect(Rect(0, 0, 1, 1));
    const AffineTransform pointsToPixels{unit.size.width, 0, 0, unit.size.height, unit.origin.x, unit.origin.y};
    // The parent's space to the window's pixels.
    const AffineTransform toPixels = pointsToPixels * renderer.currentTransform();
    bool ok = toPixels.b == 0 && toPixels.c == 0 && toPixels.a > 0 && toPixels.d > 0 && parent->displayedOpacity() >= 1;
    if (ok && (m_needsBake || !m_picture || m_picture->wasLost() || toPixels.a != m_scaleX || toPixels.d != m_scaleY ||
               partsChanged(parent)))
        ok = bake(parent, toPixels);
    if (!ok) {
        standIn(parent, false);
        // The parts were left to this frame's picture: they draw as they are.
        if (wasShowing) drawParts(parent);
        return;
    }
    standIn(parent, true);
    // The parts drew themselves this frame (shown again after a change); from the next one the
    // picture shows them.
    if (!wasShowing) return;
    const Vec2 at = toPixels.apply(m_boxOrigin) - m_phase;
    renderer.pushTransform(pointsToPixels.inverse() * AffineTransform::translation(at.x, at.y));
    Texture2D* texture = m_picture->getTexture();
    texture->swapContentRects(m_content);
    m_sprite->visit();
    texture->swapContentRects(m_content);
    renderer.popTransform();
}

bool Flattened::bake(Node* parent, const AffineTransform& toPixels) {
    // The parent's box and its children's, in its points.
    Rect box(Vec2(), parent->getContentSize());
    for (Node* child : parent->getChildren())
        if (child != this) unite(box, child->boundingBox());
    if (box.size.width <= 0 || box.size.height <= 0) return false;
    const Vec2 p0 = toPixels.apply(box.origin);
    // Drawn as it lies at rest, to the fraction of a pixel, whenever it is drawn: shown at rest
    // the picture's pixels are the window's, and a picture drawn again mid-bounce is the same.
    const Vec2 shift = m_restKnown ? (toPixels * parent->nodeToParentTransform().inverse())
                                         .applyVector(parent->getPosition() - m_rest)
                                   : Vec2();
    const Vec2 atRest = p0 - shift;
    // A pixel more on each side: the picture lies between pixels as the node moves.
    const Vec2 phase(1 + atRest.x - std::floor(atRest.x), 1 + atRest.y - std::floor(atRest.y));
    const float x0 = p0.x - phase.x, y0 = p0.y - phase.y;
    const int wide = int(std::ceil(p0.x + box.size.width * toPixels.a - x0)) + 1;
    const int high = int(std::ceil(p0.y + box.size.height * toPixels.d - y0)) + 1;
    if (wide > Texture2D::maxSize() || high > Texture2D::maxSize()) return false;
    if (!m_picture || m_picture->getPixelsWide() != wide || m_picture->getPixelsHigh() != high) {
        // One point a pixel: the picture's grid is the window's.
        m_picture = RenderTexture::create(wide, high, 1);
        if (!m_picture) {
            logOnce("flattened-picture", "flattened: no %d x %d picture; its parts draw one by one", wide, high);
            return false;
        }
        m_picture->setRedrawnByOwner(true);
        m_sprite = Sprite::createWithTexture(m_picture->getTexture());
        m_sprite->setFlipY(true);
        m_sprite->setAnchorPoint(Vec2(0, 0));
        m_sprite->setPosition(0, 0);
    }
    Renderer& renderer = Renderer::instance();
    m_picture->beginWithClear(0, 0, 0, 0);
    renderer.pushTransform(AffineTransform::translation(-x0, -y0) * toPixels);
    drawParts(parent);
    renderer.popTransform();
    m_picture->end();
    m_picture->setRedrawn();
    m_boxOrigin = box.origin;
    m_phase = phase;
    m_scaleX = toPixels.a, m_scaleY = toPixels.d;
    m_needsBake = false;
    ++m_bakes;
    findRects();
    return true;
}

void Flattened::findRects() {
    // Read once a bake: only the parts that hold something are drawn, and where every pixel is
    // opaque what lies behind the picture is not drawn either.
    const int w = m_picture->getPixelsWide(), h = m_picture->getPixelsHigh();
    const std::vector<uint8_t> rgba = m_picture->readPixels();
    std::vector<Rect> opaque;
    Texture2D::findCellRects(rgba, w, h, kCell, m_content, opaque);
    // Cells to the picture's points, which are its pixels (rows from the bottom, as the sprite
    // shows them).
    auto inPoints = [&](Rect& r) {
        const float x = r.minX() * kCell, y = r.minY() * kCell;
        r = Rect(x, y, std::min(r.maxX() * kCell, float(w)) - x, std::min(r.maxY() * kCell, float(h)) - y);
    };
    for (Rect& r : m_content) inPoints(r);
    for (Rect& r : opaque) inPoints(r);
    m_picture->setOpaqueRects(opaque);
}

}  // namespace engine

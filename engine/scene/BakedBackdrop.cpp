#include "engine/scene/BakedBackdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {
bool invertible(const AffineTransform& m) { return std::abs(m.a * m.d - m.b * m.c) > 1e-12f; }
bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }
// r to whole pixels round it, inside a picture of wide × high.
Rect wholePixels(const Rect& r, int wide, int high) {
    const float x0 = std::max(0.f, std::floor(r.minX())), y0 = std::max(0.f, std::floor(r.minY()));
    const float x1 = std::min(float(wide), std::ceil(r.maxX())), y1 = std::min(float(high), std::ceil(r.maxY()));
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
Rect overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
Rect bounds(const Rect& a, const Rect& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
bool holds(const Rect& outer, const Rect& inner) {
    return !isEmpty(outer) && outer.minX() <= inner.minX() && outer.minY() <= inner.minY() &&
           outer.maxX() >= inner.maxX() && outer.maxY() >= inner.maxY();
}
// What growing `had` to `grown` adds: the strip on one side, or all of `grown`.
Rect added(const Rect& had, const Rect& grown) {
    if (isEmpty(had)) return grown;
    auto strip = [](float lo, float hi, float haveLo, float haveHi, float& from, float& to) {
        if (lo < haveLo && hi > haveHi) return false;  // grew both ways
        from = lo < haveLo ? lo : haveHi;
        to = lo < haveLo ? haveLo : hi;
        return true;
    };
    float from = 0, to = 0;
    if (had.minY() == grown.minY() && had.maxY() == grown.maxY() &&
        strip(grown.minX(), grown.maxX(), had.minX(), had.maxX(), from, to))
        return Rect(from, grown.minY(), to - from, grown.size.height);
    if (had.minX() == grown.minX() && had.maxX() == grown.maxX() &&
        strip(grown.minY(), grown.maxY(), had.minY(), had.maxY(), from, to))
        return Rect(grown.minX(), from, grown.size.width, to - from);
    return grown;
}
}  // namespace

BakedBackdrop::~BakedBackdrop() {
    auto& all = onStage();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    releaseStandIns();
}

void BakedBackdrop::releaseStandIns() {
    // Only where this picture still stands in: a newer one may have taken a node over.
    for (StandIn& s : m_standIns)
        if (s.node->getStandIn() == m_showing) s.node->setStandIn(nullptr);
    m_standIns.clear();
}

void BakedBackdrop::setBaking(bool on) {
    m_baking = on;
    if (!on) letGo();
}

void BakedBackdrop::addChild(Node* child, int z, int tag) {
    Node::addChild(child, z, tag);
    m_needsBake = true;
}

void BakedBackdrop::removeChild(Node* child, bool doCleanup) {
    Node::removeChild(child, doCleanup);
    m_needsBake = true;
}

void BakedBackdrop::layoutAgain() {
    Node::layoutAgain();
    m_needsBake = true;
}

void BakedBackdrop::cleanup() {
    letGo();
    Node::cleanup();
}

void BakedBackdrop::letGo() {
    show(false);
    m_picture = nullptr;
    m_sprite = nullptr;
    m_baked = Rect();
    m_needsBake = true;
}

void BakedBackdrop::setVisible(bool visible) {
    Node::setVisible(visible);
    if (!visible) show(false);
}

void BakedBackdrop::onExit() {
    show(false);
    auto& all = onStage();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    Node::onExit();
}

void BakedBackdrop::setShownArea(const Rect& world) {
    if (world == m_shown) return;
    m_shown = world;
    m_needsBake = true;
}

void BakedBackdrop::standIn(const std::vector<Node*>& nodes) {
    releaseStandIns();
    addStandIns(nodes, false);
}

void BakedBackdrop::standInForOwnDrawing(const std::vector<Node*>& nodes) { addStandIns(nodes, true); }

void BakedBackdrop::addStandIns(const std::vector<Node*>& nodes, bool ownOnly) {
    for (Node* node : nodes)
        if (node && node != this) {
            node->setStandIn(m_showing, ownOnly);
            m_standIns.push_back({RefPtr<Node>(node), {}, false, ownOnly});
        }
    m_needsBake = true;
}

AffineTransform BakedBackdrop::toSceneOf(const Node* node) {
    AffineTransform t = node->nodeToParentTransform();
    for (const Node* p = node->getParent(); p && p->getParent(); p = p->getParent()) t = p->nodeToParentTransform() * t;
    return t;
}

AffineTransform BakedBackdrop::nodeToScene() const { return toSceneOf(this); }

void BakedBackdrop::dropStrayStandIns() {
    auto root = [](const Node* n) {
        while (n->getParent()) n = n->getParent();
        return n;
    };
    const Node* ours = root(this);
    for (auto it = m_standIns.begin(); it != m_standIns.end();)
        if (root(it->node.get()) != ours) {
            // Handed to another scene (a picture lent to the doodle screen and given back): it
            // draws itself there.
            if (it->node->getStandIn() == m_showing) it->node->setStandIn(nullptr);
            it = m_standIns.erase(it);
            m_needsBake = true;
        } else {
            ++it;
        }
}

bool BakedBackdrop::standInsMoved() const {
    for (const StandIn& s : m_standIns)
        if (s.node->isVisible() != s.visible || !(toSceneOf(s.node.get()) == s.toScene)) return true;
    return false;
}

void BakedBackdrop::visit() {
    if (!m_visible) return;
    // Held itself by a larger picture (the whole screen under an open pop-up).
    if (isStoodIn()) return;
    Renderer& renderer = Renderer::instance();
    // Drawn into another picture (a node's snapshot, a hand-off), the layers draw as they are:
    // a picture of the window means nothing there.
    if (!m_baking || renderer.targetDepth() != 1 || m_hasVisitClip) {
        if (renderer.targetDepth() == 1) show(false);
        Node::visit();
        return;
    }
    const AffineTransform toTarget = renderer.currentTransform() * nodeToParentTransform();
    AffineTransform nodeToPicture;
    Rect part;
    switch (bringUpToDate(toTarget, nodeToPicture, part)) {
        case Ready::nothing: return;
        case Ready::layers: Node::visit(); return;
        case Ready::picture: break;
    }
    // The picture's pixels land on the window's, moved with the scene when it slides.
    renderer.pushTransform(toTarget * nodeToPicture.inverse());
    const float opacity = displayedOpacity();
    m_sprite->setOpacity(uint8_t(std::lround(opacity * 255)));
    m_sprite->setBlendFunc(opacity >= 1 ? BlendFunc::disabled() : BlendFunc::premultiplied());
    // Only the shown part: the picture's pixels are the window's, so its quad is cut to it.
    m_sprite->setDrawRegion(part);
    const bool tinted = beginTint();
    m_sprite->visit();
    endTint(tinted);
    renderer.popTransform();
}

std::vector<BakedBackdrop*>& BakedBackdrop::onStage() {
    static std::vector<BakedBackdrop*> all;
    return all;
}

void BakedBackdrop::onEnter() {
    Node::onEnter();
    onStage().push_back(this);
}

void BakedBackdrop::bakeAheadIn(const Node* scene) {
    Renderer& renderer = Renderer::instance();
    if (renderer.targetDepth() != 1) return;
    const AffineTransform windowBase = renderer.currentTransform();
    for (BakedBackdrop* b : onStage()) {
        if (!b->m_baking || b->m_hasVisitClip || b->isStoodIn()) continue;
        const Node* n = b;
        bool shown = true;
        for (; n->getParent(); n = n->getParent()) shown = shown && n->isVisible();
        if (n != scene || !shown || !n->isVisible()) continue;
        AffineTransform nodeToPicture;
        Rect part;
        b->bringUpToDate(windowBase * b->nodeToWorldTransform(), nodeToPicture, part);
    }
}

BakedBackdrop::Ready BakedBackdrop::bringUpToDate(const AffineTransform& toTarget, AffineTransform& nodeToPicture, Rect& part) {
    Renderer& renderer = Renderer::instance();
    if (!m_standIns.empty()) dropStrayStandIns();
    const AffineTransform toWorld = nodeToWorldTransform(), toScene = nodeToScene();
    if (!invertible(toTarget) || !invertible(toWorld) || !invertible(toScene)) {
        show(false);
        return Ready::nothing;
    }
    // The screen's points to its pixels, as the renderer maps them.
    const Rect unit = renderer.targetPixelRect(Rect(0, 0, 1, 1));
    const AffineTransform pointsToPixels{unit.size.width, 0, 0, unit.size.height, unit.origin.x, unit.origin.y};
    // What the frame puts under the scene (the room around a letterboxed design box), without
    // the scene's own placement.
    const AffineTransform base = toTarget * toWorld.inverse();
    nodeToPicture = pointsToPixels * base * toScene;
    const Size frame = Director::getInstance()->getFrameSize();
    const int wide = int(std::lround(frame.width)), high = int(std::lround(frame.height));
    if (wide <= 0 || high <= 0) return Ready::nothing;
    const bool partly = m_shown.size.width > 0 && m_shown.size.height > 0;
    // The shown part in the picture's pixels, to whole pixels round it.
    part = Rect();
    if (partly) {
        part = wholePixels((nodeToPicture * toWorld.inverse()).apply(m_shown), wide, high);
        if (isEmpty(part)) {
            show(true);  // nothing of it can be seen
            return Ready::nothing;
        }
    }
    if (m_needsBake || !m_picture || m_picture->wasLost() || !(nodeToPicture == m_bakedNodeToPicture) || standInsMoved() ||
        m_picture->getPixelsWide() != wide || m_picture->getPixelsHigh() != high || !(part == m_bakedPart))
        m_baked = Rect();
    // Only the picture's pixels that land on the window this frame are needed: a slide reveals
    // the scene a strip at a time, and baking it whole on the first frame doubles that frame.
    // A pixel round them, for sampling between pixels.
    const AffineTransform pictureToWindow = pointsToPixels * toTarget * nodeToPicture.inverse();
    Rect needed = wholePixels(pictureToWindow.inverse().apply(Rect(-1, -1, float(wide) + 2, float(high) + 2)), wide, high);
    if (partly) needed = wholePixels(overlap(needed, part), wide, high);
    if (isEmpty(needed)) {
        show(true);  // off the window this frame
        return Ready::nothing;
    }
    if (!holds(m_baked, needed)) bake(nodeToPicture, wide, high, part, needed);
    show(m_picture != nullptr);
    return m_picture ? Ready::picture : Ready::layers;
}

void BakedBackdrop::bake(const AffineTransform& nodeToPicture, int wide, int high, const Rect& part, const Rect& needed) {
    if (!m_picture || m_picture->getPixelsWide() != wide || m_picture->getPixelsHigh() != high) {
        letGo();
        // One point a pixel: the picture's grid is the window's.
        m_picture = RenderTexture::create(wide, high, 1);
        if (!m_picture) {
            logOnce("backdrop-picture", "backdrop: no %d x %d picture; drawing its layers one by one", wide, high);
            return;
        }
        m_picture->setRedrawnByOwner(true);
        m_sprite = Sprite::createWithTexture(m_picture->getTexture());
        m_sprite->setFlipY(true);
        m_sprite->setAnchorPoint(Vec2(0, 0));
        m_sprite->setPosition(0, 0);
    }
    // Under the layers, what the window shows where nothing is drawn.
    const Color4F clear = Director::getInstance()->getClearColor();
    const Rect grown = bounds(m_baked, needed);
    const Rect region = added(m_baked, grown);
    // The whole window at once (at rest, a fade's black frame) clears as before.
    const bool whole = region == Rect(0, 0, float(wide), float(high));
    if (whole) m_picture->beginWithClear(clear.r, clear.g, clear.b, clear.a);
    else m_picture->beginWithClear(clear.r, clear.g, clear.b, clear.a, region);
    Renderer& renderer = Renderer::instance();
    renderer.pushTransform(nodeToPicture);
    for (Node* child : getChildren()) child->visit();
    renderer.popTransform();
    // The scene's points to the picture's, for nodes placed in the scene elsewhere.
    const AffineTransform sceneToPicture = nodeToPicture * nodeToScene().inverse();
    for (StandIn& s : m_standIns) {
        s.visible = s.node->isVisible();
        s.toScene = toSceneOf(s.node.get());
        if (!s.node->getParent()) continue;
        const Node* parent = s.node->getParent();
        const AffineTransform parentToScene = parent->getParent() ? toSceneOf(parent) : AffineTransform::identity();
        renderer.pushTransform(sceneToPicture * parentToScene);
        if (!s.ownOnly) {
            s.node->visit();
        } else if (s.node->isVisible()) {
            renderer.pushTransform(renderer.currentTransform() * s.node->nodeToParentTransform());
            s.node->draw();
            renderer.popTransform();
        }
        renderer.popTransform();
    }
    m_picture->end();
    m_picture->setRedrawn();
    m_baked = grown;
    m_bakedPart = part;
    m_bakedNodeToPicture = nodeToPicture;
    m_needsBake = false;
    ++m_bakes;
}

}  // namespace engine

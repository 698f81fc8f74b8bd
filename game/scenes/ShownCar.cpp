#include "game/scenes/ShownCar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/sprites/ToeSprite.h"

using engine::Node;
using engine::Rect;
using engine::RenderTexture;
using engine::Size;

namespace {
// The cover's z in the car node: the picture is added after it, so it draws where it did.
constexpr int kCoverZ = 17;
}  // namespace

ShownCar* ShownCar::showing(const CarParts& car) {
    if (!car.node || !car.cover) return nullptr;
    auto* shown = new ShownCar();
    if (!shown->init(car)) {
        delete shown;
        return nullptr;
    }
    shown->autorelease();
    return shown;
}

ShownCar::~ShownCar() { standIn(false); }

bool ShownCar::init(const CarParts& car) {
    if (!Node::init()) return false;
    m_car = car;
    // The cover's size and density, on the cover's own grid.
    const Size size = car.cover->getSprite()->getContentSize();
    RenderTexture* picture = RenderTexture::create(int(size.width), int(size.height));
    if (!picture) {
        engine::logOnce("shown-car", "wash: no picture of the car; its layers draw themselves");
        return false;
    }
    m_picture = picture;
    m_picture->setPosition(car.cover->getPosition());
    car.node->addChild(this, kCoverZ);
    coverComposed();
    takeInPending();
    standIn(true);
    // Before the frame is drawn: drawing into the picture between the screen's pictures would
    // send them off before the car's picture could say what it hides of them.
    schedule([this](float) { takeInPending(); }, "take-in");
    return true;
}

void ShownCar::standIn(bool on) {
    *m_showing = on;
    for (Node* layer : {static_cast<Node*>(m_car.body), static_cast<Node*>(m_car.dirtA), static_cast<Node*>(m_car.dirtB),
                        static_cast<Node*>(m_car.foam), static_cast<Node*>(m_car.cover)})
        if (layer && (on || layer->getStandIn() == m_showing)) layer->setStandIn(on ? m_showing : nullptr);
}

void ShownCar::remove() {
    standIn(false);
    m_picture = nullptr;
    m_pending.clear();
    if (getParent()) removeFromParentAndCleanup(true);
}

namespace {
Rect united(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}
}  // namespace

void ShownCar::add(bool fromCover, const Rect& region) {
    if (!m_picture) return;
    if (!m_pending.empty() && m_pending.back().fromCover == fromCover) {
        Rect& last = m_pending.back().region;
        // An empty region is the whole picture.
        const bool whole = last.size.width <= 0 || region.size.width <= 0;
        last = whole ? Rect() : united(last, region);
        return;
    }
    // Moves and bakes in turn more often than a frame has (a grab, a stroke and a release in
    // one): what came first is taken in now.
    if (m_pending.size() >= 3) takeInPending();
    m_pending.push_back({fromCover, region});
}

void ShownCar::changed(const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    // Whole points, and one more round: linear sampling of the tool reaches past its box.
    const float x0 = std::floor(r.minX()) - 1, y0 = std::floor(r.minY()) - 1;
    const float x1 = std::ceil(r.maxX()) + 1, y1 = std::ceil(r.maxY()) + 1;
    add(false, Rect(x0, y0, x1 - x0, y1 - y0));
}

void ShownCar::coverComposed(const Rect& region) { add(true, region); }

void ShownCar::takeIn(const Pending& p) {
    const bool whole = p.region.size.width <= 0 || p.region.size.height <= 0;
    if (whole) m_picture->beginWithClear(0, 0, 0, 0);
    else m_picture->beginWithClear(0, 0, 0, 0, p.region);
    if (p.fromCover) {
        if (m_car.cover) m_car.cover->visit();
        m_picture->end();
        return;
    }
    // As the screen stacks them; a layer's own clip (the part the cover opened) is left out
    // here, where the picture's region already limits them.
    for (Node* layer : {static_cast<Node*>(m_car.body), static_cast<Node*>(m_car.dirtA), static_cast<Node*>(m_car.dirtB),
                        static_cast<Node*>(m_car.foam), static_cast<Node*>(m_car.cover)}) {
        if (!layer) continue;
        const bool clipped = layer->hasVisitClip();
        const Rect clip = layer->getVisitClip();
        layer->clearVisitClip();
        layer->visit();
        if (clipped) layer->setVisitClip(clip);
    }
    m_picture->end();
}

void ShownCar::takeInPending() {
    if (!m_picture) return;
    for (const Pending& p : m_pending) takeIn(p);
    m_pending.clear();
}

void ShownCar::visit() {
    if (!m_visible || !m_picture) return;
    engine::Renderer& renderer = engine::Renderer::instance();
    if (renderer.targetDepth() != 1) return;
    // The picture holds the body with the car's silhouette under it wherever the tools went,
    // and the composed cover elsewhere: opaque where the car's pictures are.
    m_picture->setOpaqueRects(carOpaqueRects(m_car.node));
    renderer.pushTransform(renderer.currentTransform() * nodeToParentTransform());
    m_picture->visit();
    renderer.popTransform();
}

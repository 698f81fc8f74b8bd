#include "game/scenes/ShownCar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/render/Texture2D.h"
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

namespace {
// Every pixel the car's layers can hold lies on the body's pictures (the dirt and the foam are
// kept to the body's mask): those pictures' visible parts, on a grid of 8 points, as rectangles
// that do not overlap (runs along each row, joined with the row above when they are alike).
// Empty when not known, or in too many pieces to be worth it.
std::vector<Rect> partsOnThePictures(const CarParts& car, Size size) {
    std::vector<Rect> parts;
    if (!car.body || !car.body->getTexture()) return parts;
    constexpr float kCell = 8;
    const int cols = int(std::ceil(size.width / kCell)), rows = int(std::ceil(size.height / kCell));
    std::vector<uint8_t> on(std::size_t(cols) * std::size_t(rows), 0);
    auto mark = [&](float x0, float y0, float x1, float y1) {
        const int c0 = std::max(0, int(std::floor(x0 / kCell))), c1 = std::min(cols, int(std::ceil(x1 / kCell)));
        const int r0 = std::max(0, int(std::floor(y0 / kCell))), r1 = std::min(rows, int(std::ceil(y1 / kCell)));
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) on[std::size_t(r) * cols + c] = 1;
    };
    // A picture's lower-left corner in the car node's points, from its parent's.
    auto corner = [](const engine::Sprite* s, engine::Vec2 parent) {
        const Size z = s->getContentSize();
        return parent + s->getPosition() - engine::Vec2(s->getAnchorPoint().x * z.width, s->getAnchorPoint().y * z.height);
    };
    auto add = [&](const engine::Sprite* s, engine::Vec2 origin) {
        if (!s->isVisible() || s->getScaleX() != 1 || s->getScaleY() != 1 || s->getRotation() != 0) return false;
        const Size z = s->getContentSize();
        if (!s->getTexture()) return true;  // draws nothing
        const std::vector<Rect>& content = s->getTexture()->contentRects();
        if (content.empty()) mark(origin.x, origin.y, origin.x + z.width, origin.y + z.height);
        // The picture's rectangles run from its top.
        for (const Rect& t : content)
            mark(origin.x + t.minX(), origin.y + z.height - t.maxY(), origin.x + t.maxX(), origin.y + z.height - t.minY());
        return true;
    };
    const engine::Vec2 bodyOrigin = corner(car.body, engine::Vec2(0, 0));
    if (!add(car.body, bodyOrigin)) return parts;
    for (Node* child : car.body->getChildren()) {
        if (child == car.paint) {
            if (car.paint && !car.paint->isBlank()) return parts;  // paint could lie anywhere on it
            continue;
        }
        auto* picture = dynamic_cast<engine::Sprite*>(child);
        if (!picture || !add(picture, corner(picture, bodyOrigin))) return parts;
    }
    // Runs along each row; a run alike in the row below grows down instead.
    std::vector<std::pair<int, int>> open;  // indices into parts of the last row's runs, by start column
    for (int r = 0; r < rows; ++r) {
        std::vector<std::pair<int, int>> now;
        for (int c = 0; c < cols;) {
            if (!on[std::size_t(r) * cols + c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < cols && on[std::size_t(r) * cols + c]) ++c;
            const float x0 = start * kCell, x1 = std::min(size.width, c * kCell);
            const float y0 = r * kCell, y1 = std::min(size.height, (r + 1) * kCell);
            int index = -1;
            for (const auto& [col, i] : open)
                if (col == start && parts[std::size_t(i)].maxX() == x1) index = i;
            if (index >= 0) {
                Rect& grown = parts[std::size_t(index)];
                grown.size.height = y1 - grown.minY();
            } else {
                index = int(parts.size());
                parts.emplace_back(x0, y0, x1 - x0, y1 - y0);
            }
            now.emplace_back(start, index);
        }
        open.swap(now);
    }
    if (parts.size() > 96) parts.clear();
    return parts;
}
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
    // Only the car's own shape, not the box round it.
    m_picture->setShownParts(partsOnThePictures(car, size));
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

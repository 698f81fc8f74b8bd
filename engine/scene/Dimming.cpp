#include "engine/scene/Dimming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine::dimming {
namespace {

struct Dimmer {
    Node* node;
    bool tinting = false;
    bool byLayer = false;  // met a draw the tint cannot darken: a layer for good
};
std::vector<Dimmer> g_dimmers;
std::vector<RefPtr<Node>> g_dimmed;  // the nodes darkened this frame

bool shown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Its quad lies upright over the whole window: a tint of everything beneath it darkens the
// same pixels.
bool coversWindow(const Node* dimmer, const Rect& window) {
    const AffineTransform m = dimmer->nodeToWorldTransform();
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) return false;
    const Size size = dimmer->getContentSize();
    const Rect box = m.apply(Rect(0, 0, size.width, size.height));
    constexpr float kSlack = 0.5f;
    return box.minX() <= window.minX() + kSlack && box.minY() <= window.minY() + kSlack &&
           box.maxX() >= window.maxX() - kSlack && box.maxY() >= window.maxY() - kSlack;
}

uint8_t times(uint8_t level, uint8_t by) { return uint8_t((unsigned(level) * by + 127) / 255); }

Dimmer* entryOf(const Node* node) {
    for (Dimmer& d : g_dimmers)
        if (d.node == node) return &d;
    return nullptr;
}

}  // namespace

void add(Node* dimmer) {
    if (!entryOf(dimmer)) g_dimmers.push_back({dimmer});
}

void remove(Node* dimmer) {
    g_dimmers.erase(std::remove_if(g_dimmers.begin(), g_dimmers.end(), [dimmer](const Dimmer& d) { return d.node == dimmer; }),
                    g_dimmers.end());
}

bool isTinting(const Node* dimmer) {
    const Dimmer* d = entryOf(dimmer);
    return d && d->tinting;
}

void beginFrame(const Rect& window) {
    const bool untintable = Renderer::instance().lastFrameStats().untintableDraws > 0;
    for (Dimmer& d : g_dimmers) {
        const bool wasTinting = d.tinting;
        d.tinting = false;
        const Node* dimmer = d.node;
        if (d.byLayer || !dimmer->isRunning() || !shown(dimmer)) continue;
        const uint8_t dark = uint8_t(dimmer->displayedOpacity() * 255 + 0.5f);
        if (dark == 0 || !(dimmer->getColor() == colors::black) || !coversWindow(dimmer, window)) continue;
        if (wasTinting && untintable) {
            // Something beneath blends with the window's colour: the tint cannot stand in for
            // the dark layer there, so the layer is drawn from now on.
            logOnce("dimmer-layer", "dimmer: a draw beneath it blends with the window's colour; drawn as a layer");
            d.byLayer = true;
            continue;
        }
        const uint8_t level = uint8_t(255 - dark);
        for (const Node* node = dimmer; Node* parent = node->getParent(); node = parent)
            for (Node* sibling : parent->getChildren()) {
                if (sibling == node) break;
                sibling->setDimmedTo(times(sibling->getDimmedTo(), level));
                g_dimmed.emplace_back(sibling);
            }
        d.tinting = true;
    }
}

void endFrame() {
    for (const RefPtr<Node>& node : g_dimmed) node->setDimmedTo(255);
    g_dimmed.clear();
}

}  // namespace engine::dimming

/*
 * Answers questions about what shows on a screen by drawing parts of the scene off-screen and
 * comparing pixels. Everything drawn goes through drawInWindow, which renders either the whole
 * tree or one node in its place; laying the two over each other tells what is covered. Two small
 * guard objects change visibility and clips during a drawing and put them back when they go, so
 * the scene is left as it was found. The fault finders at the end start from visibleControls and
 * report what breaks their limit; unreachableControls needs only boxes, the others also look at
 * pixels.
 */
#include "hosts/desktop/driver/Looks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/Control.h"

namespace carcare {
namespace {
using engine::Node;
using engine::Rect;

// Colour steps that still count as the same colour: blending rounds differently in places.
constexpr int kSameColour = 24;

// A default-made Rect counts as empty too, which is how shownPixels tells that no `within` was
// given.
bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

// Rectangles that do not meet give a size of zero, never a negative one. Callers multiply width by
// height, and gaps of -3 and -4 would otherwise pass for an overlap of 12.
Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Hides nodes for the life of the object and shows them again.
class HiddenWhile {
public:
    explicit HiddenWhile(const std::vector<Node*>& nodes) {
        for (Node* n : nodes)
            if (n && n->isVisible()) {
                // Only nodes that were visible are hidden and remembered, so one already hidden
                // stays hidden afterwards. A node listed twice is remembered once, since it is
                // invisible by the second time.
                n->setVisible(false);
                m_hidden.push_back(n);
            }
    }
    ~HiddenWhile() {
        for (Node* n : m_hidden) n->setVisible(true);
    }
    // A copy would show the nodes again when it went, while the first object still needs them
    // hidden.
    HiddenWhile(const HiddenWhile&) = delete;
    HiddenWhile& operator=(const HiddenWhile&) = delete;

private:
    std::vector<Node*> m_hidden;
};

// Lifts the visit clips of a subtree for the life of the object: what an owner leaves undrawn
// because it knows it hidden is part of the thing's own picture.
class UnclippedWhile {
public:
    explicit UnclippedWhile(Node* root) { collect(root); }
    ~UnclippedWhile() {
        for (const auto& [n, clip] : m_clipped) n->setVisitClip(clip);
    }
    UnclippedWhile(const UnclippedWhile&) = delete;
    UnclippedWhile& operator=(const UnclippedWhile&) = delete;

private:
    void collect(Node* n) {
        // The clip is saved before it is cleared, because the destructor puts back exactly this
        // value. The walk takes in invisible children as well, and the nodes must outlive this
        // object.
        if (n->hasVisitClip()) {
            m_clipped.emplace_back(n, n->getVisitClip());
            n->clearVisitClip();
        }
        for (Node* child : n->getChildren()) collect(child);
    }
    std::vector<std::pair<Node*, Rect>> m_clipped;
};

}  // namespace

Picture drawInWindow(Node* root, const Rect& window, const Node* only, const std::vector<Node*>& hidden) {
    Picture p;
    p.window = window;
    p.w = int(std::ceil(window.size.width));
    p.h = int(std::ceil(window.size.height));
    if (!root || p.w <= 0 || p.h <= 0) return p;
    // Made before any drawing, so each later return, also the one without a texture, shows the
    // nodes again.
    const HiddenWhile hide(hidden);
    engine::RefPtr<engine::RenderTexture> rt(engine::RenderTexture::create(p.w, p.h, 1));
    if (!rt) return p;
    Node* drawn = const_cast<Node*>(only ? only : root);
    const Node* parent = drawn->getParent();
    // Takes the parents' placement and moves the window's lower corner to pixel 0,0: with a window
    // starting at (100, 50), world point (130, 70) lands on pixel (30, 20). The node's own
    // transform is left out here because visiting the node applies it.
    const engine::AffineTransform placed = engine::AffineTransform::translation(-window.minX(), -window.minY()) *
                                           (parent ? parent->nodeToWorldTransform() : engine::AffineTransform());
    // Cleared to fully transparent, so that alpha later tells where the node drew something and
    // where it did not.
    rt->beginWithClear(0, 0, 0, 0);
    engine::Renderer& renderer = engine::Renderer::instance();
    renderer.pushTransform(placed);
    // A node hidden itself is still drawn when asked for alone: what it would show.
    std::optional<UnclippedWhile> whole;
    // Clips are lifted only for a node drawn alone. The whole screen keeps them, as it must look
    // the way it does in play.
    if (only) whole.emplace(drawn);
    // Read after `hide` has done its work: a node that is also in `hidden` goes back to hidden
    // here, and `hide` shows it again at the end. Reading it earlier would mix up the two
    // restores.
    const bool wasVisible = drawn->isVisible();
    drawn->setVisible(true);
    drawn->visit();
    drawn->setVisible(wasVisible);
    renderer.popTransform();
    rt->end();
    p.px = rt->readPixels();
    // Makes the buffer fit w × h whatever was read back; added bytes are zero, thus transparent,
    // and at() stays in range for every pixel.
    p.px.resize(std::size_t(p.w) * std::size_t(p.h) * 4);
    return p;
}

Shown shownPixels(Node* root, const Picture& screen, const Node* node, const std::vector<Node*>& hidden,
                  const Rect& within) {
    Shown s;
    if (!node) return s;
    // The node alone over a rectangle holding all of it, so that what the edge cuts is counted.
    const Rect box = isEmpty(within) ? drawnBounds(node) : within;
    if (isEmpty(box)) return s;
    // Grown to whole points with a spare one around. A box from 10.4 to 30.6 becomes 9 to 32, so
    // rounding cuts off none of the picture.
    const Rect all(std::floor(box.minX()) - 1, std::floor(box.minY()) - 1, std::ceil(box.size.width) + 2,
                   std::ceil(box.size.height) + 2);
    const Picture alone = drawInWindow(root, all, node, hidden);
    for (int y = 0; y < alone.h; ++y)
        for (int x = 0; x < alone.w; ++x) {
            const uint8_t* a = alone.at(x, y);
            // Only fully opaque pixels are compared. A half-clear one takes on the colour behind
            // it and would seem covered when nothing lies over it.
            if (a[3] < 255) continue;
            const float wx = all.minX() + float(x) + 0.5f, wy = all.minY() + float(y) + 0.5f;
            // Goes from the pixel's centre in world points to the screen's pixel. The floor
            // matters left of and below the window: a plain cast turns -0.3 into 0 and would count
            // that pixel as inside.
            const int sx = int(std::floor(wx - screen.window.minX())), sy = int(std::floor(wy - screen.window.minY()));
            if (sx < 0 || sy < 0 || sx >= screen.w || sy >= screen.h) {
                ++s.outside;
                continue;
            }
            ++s.own;
            const uint8_t* b = screen.at(sx, sy);
            // Adds 1 when red, green and blue are each within the tolerance. Something lying on
            // top in nearly the same colour therefore still counts as the node being seen.
            s.seen += std::abs(a[0] - b[0]) <= kSameColour && std::abs(a[1] - b[1]) <= kSameColour &&
                      std::abs(a[2] - b[2]) <= kSameColour;
        }
    return s;
}

int sharedPixels(Node* root, const Node* a, const Node* b, const Rect& area) {
    if (!a || !b || isEmpty(area)) return 0;
    const Rect over(std::floor(area.minX()), std::floor(area.minY()), std::ceil(area.size.width) + 1,
                    std::ceil(area.size.height) + 1);
    // Both are drawn over the same rectangle, so equal x and y mean the same world point. Half
    // opacity is the limit below, which leaves out shadows and soft edges fainter than that.
    const Picture pa = drawInWindow(root, over, a), pb = drawInWindow(root, over, b);
    int shared = 0;
    for (int y = 0; y < pa.h && y < pb.h; ++y)
        for (int x = 0; x < pa.w && x < pb.w; ++x) shared += pa.at(x, y)[3] >= 128 && pb.at(x, y)[3] >= 128;
    return shared;
}

bool showsAt(Node* root, const Node* node, engine::Vec2 world, const std::vector<Node*>& hidden) {
    if (!root || !node) return false;
    // One point around it, drawn twice: the node alone and the whole screen.
    const Rect point(std::floor(world.x), std::floor(world.y), 1, 1);
    const Picture alone = drawInWindow(root, point, node, hidden), screen = drawInWindow(root, point, nullptr, hidden);
    // The pixel buffers are empty when no texture could be made, so their size is checked before
    // at() is used.
    if (alone.px.size() < 4 || screen.px.size() < 4 || alone.at(0, 0)[3] < 255) return false;
    const uint8_t *a = alone.at(0, 0), *b = screen.at(0, 0);
    return std::abs(a[0] - b[0]) <= kSameColour && std::abs(a[1] - b[1]) <= kSameColour &&
           std::abs(a[2] - b[2]) <= kSameColour;
}

std::vector<ControlFault> overlappingControls(Node* root, float area, const Node* panel) {
    std::vector<ControlFault> faults;
    const std::vector<ControlFault> controls = visibleControls(root);
    const auto onPanel = [panel](const Node* n) {
        for (; n && panel; n = n->getParent())
            if (n == panel) return true;
        // Without a panel the loop does not run and every control counts as on it, so all pairs
        // are looked at and besidePanel, which needs a panel to draw, is not called.
        return !panel;
    };
    // A button of the screen wholly under an opaque panel is out of sight: no one sees two there.
    const auto besidePanel = [&](const Node* n) {
        const Rect box = drawnBounds(n);
        if (isEmpty(box)) return false;
        const Rect all(std::floor(box.minX()), std::floor(box.minY()), std::ceil(box.size.width) + 1,
                       std::ceil(box.size.height) + 1);
        const Picture own = drawInWindow(root, all, n), over = drawInWindow(root, all, panel);
        int opaque = 0, seen = 0;
        for (int y = 0; y < own.h; ++y)
            for (int x = 0; x < own.w; ++x)
                if (own.at(x, y)[3] >= 128) ++opaque, seen += over.at(x, y)[3] < 128;
        // A quarter must stay free: of 400 opaque pixels, 100 outside the panel are enough and 99
        // are not. A control with no opaque pixels is taken as out of sight.
        return opaque > 0 && seen * 4 >= opaque;
    };
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const bool first = onPanel(controls[i].node), second = onPanel(controls[j].node);
            if (!first && !second) continue;
            if (!first && !besidePanel(controls[i].node)) continue;
            if (!second && !besidePanel(controls[j].node)) continue;
            const Rect both = intersection(controls[i].bounds, controls[j].bounds);
            // The boxes are compared first because it is cheap; sharedPixels draws two pictures
            // for each pair that gets past here.
            if (both.size.width * both.size.height <= area) continue;
            // One control inside another (a button's own picture item) is one piece.
            const Node* a = controls[i].node;
            const Node* b = controls[j].node;
            bool nested = false;
            // Either of the two may be the ancestor, so the parents are walked from both sides.
            for (const Node* n = b; n && !nested; n = n->getParent()) nested = n == a;
            for (const Node* n = a; n && !nested; n = n->getParent()) nested = n == b;
            if (nested) continue;
            // Where both pictures show, not their boxes: art has clear margins a finger never sees.
            const int shared = sharedPixels(root, a, b, both);
            if (float(shared) <= area) continue;
            char what[64];
            std::snprintf(what, sizeof what, "overlaps by %d square points: ", shared);
            std::string other = controls[j].describe();
            other.resize(other.size() - 2);  // its empty problem's ": "
            // The fault is filed under the first control, with its box; the second appears only in
            // the text.
            faults.push_back({a, controls[i].bounds, what + other});
        }
    return faults;
}

namespace {

// The nodes under root in drawing order, visible ones only.
void inDrawingOrder(Node* n, std::vector<Node*>& out) {
    // Leaves out the whole subtree, as children of an invisible node are not drawn either.
    if (!n->isVisible()) return;
    const auto& children = n->getChildren();
    std::size_t i = 0;
    // Children with a negative z-order come before the node, the rest after it: z-orders -1, 0, 2
    // give child, node, child, child. The loop stops at the first that is not negative, so it
    // counts on the children being sorted.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) inDrawingOrder(children[i], out);
    out.push_back(n);
    for (; i < children.size(); ++i) inDrawingOrder(children[i], out);
}

// Half a point of slack on each side lets through boxes that differ by rounding: an inner edge at
// 9.6 still fits an outer one at 10.
bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() - 0.5f && inner.minY() >= outer.minY() - 0.5f &&
           inner.maxX() <= outer.maxX() + 0.5f && inner.maxY() <= outer.maxY() + 0.5f;
}

}  // namespace

std::vector<ControlFault> coveredControls(Node* root, const Picture& screen, float least, const Node* only) {
    std::vector<ControlFault> faults;
    std::vector<Node*> order;
    if (root) inDrawingOrder(root, order);
    for (const ControlFault& c : visibleControls(root)) {
        if (only) {
            bool under = false;
            for (const Node* n = c.node; n && !under; n = n->getParent()) under = n == only;
            if (!under) continue;
        }
        Shown s = shownPixels(root, screen, c.node);
        // With no opaque pixel on the window the fraction would be 0 and look fully covered, so
        // such controls are passed over first.
        if (s.own == 0 || s.fraction() >= least) continue;
        // What is drawn after it wholly inside its box (its icon, its label) belongs to it.
        const Rect box = drawnBounds(c.node);
        std::vector<Node*> own;
        const auto at = std::find(order.begin(), order.end(), c.node);
        // Starts after the control, since what was drawn before it cannot cover it. If the control
        // is not in the list, the loop does not run.
        for (auto it = at == order.end() ? at : at + 1; it != order.end(); ++it) {
            bool inside = false;
            for (const Node* n = *it; n && !inside; n = n->getParent()) inside = n == c.node;
            if (inside) continue;
            const Rect drawn = drawnBounds(*it);
            // Only nodes without children are taken, so hiding one for the second look removes
            // nothing but its own picture.
            if (drawn.size.width > 0 && drawn.size.height > 0 && contains(box, drawn) && (*it)->getChildren().empty())
                own.push_back(*it);
        }
        // The second look needs a new screen without these nodes. The one passed in still has
        // them, and they would go on counting as cover.
        if (!own.empty()) s = shownPixels(root, drawInWindow(root, screen.window, nullptr, own), c.node, own);
        if (s.fraction() >= least) continue;
        char what[64];
        std::snprintf(what, sizeof what, "under another piece (%.0f %% shows)", s.fraction() * 100);
        faults.push_back({c.node, c.bounds, what});
    }
    return faults;
}

std::vector<ControlFault> edgeTouchingPieces(Node* root, const Rect& window, float ring) {
    std::vector<ControlFault> faults;
    const Rect inner(window.minX() + ring, window.minY() + ring, window.size.width - 2 * ring,
                     window.size.height - 2 * ring);
    for (const ControlFault& c : visibleControls(root)) {
        if (dynamic_cast<const engine::MenuItem*>(c.node) || dynamic_cast<const engine::Control*>(c.node)) continue;
        const Rect box = drawnBounds(c.node);
        // Skips pieces wholly off the window, and those whose box is already clear of the ring,
        // before anything is drawn.
        if (isEmpty(intersection(box, window)) || contains(inner, box)) continue;
        // By its pixels: a picture's clear margin may reach the edge where its art does not.
        const Rect all(std::floor(box.minX()) - 1, std::floor(box.minY()) - 1, std::ceil(box.size.width) + 2,
                       std::ceil(box.size.height) + 2);
        const Picture alone = drawInWindow(root, all, c.node);
        int pressed = 0;
        for (int y = 0; y < alone.h; ++y)
            for (int x = 0; x < alone.w; ++x) {
                if (alone.at(x, y)[3] < 128) continue;
                const float wx = all.minX() + float(x) + 0.5f, wy = all.minY() + float(y) + 0.5f;
                // Tested at the pixel's centre: with a window from 0 and a ring of 1, column 0 has
                // its centre at 0.5 and counts, column 1 at 1.5 does not. The drawing covers the
                // piece's whole box, so pixels past the window's edge count as well.
                pressed += !inner.containsPoint(engine::Vec2(wx, wy));
            }
        if (pressed == 0) continue;
        char what[96];
        std::snprintf(what, sizeof what, "touches the window's edge (%d points within %.0f of it or past it)", pressed, ring);
        faults.push_back({c.node, c.bounds, what});
    }
    return faults;
}

std::vector<ControlFault> unreachableControls(Node* root, const Rect& window, float band, float side) {
    std::vector<ControlFault> faults;
    // World y grows upwards, so the band lies at the bottom: a window 640 high from 0 with a band
    // of 0.1 is reachable from 64 up.
    const float floor = window.minY() + window.size.height * band;
    const Rect reach(window.minX(), floor, window.size.width, window.maxY() - floor);
    for (const ControlFault& c : visibleControls(root)) {
        const Rect onWindow = intersection(c.bounds, window);
        if (isEmpty(onWindow)) continue;  // parked off the window: not a piece in play
        const Rect above = intersection(onWindow, reach);
        // A control smaller than `side` needs only its own visible size. With the floor at 64, one
        // standing from 30 to 90 keeps 26 points of the 44 needed and is reported; from 50 to 110
        // it keeps 46 and passes. The 0.01 below absorbs float rounding.
        const float needW = std::min(side, onWindow.size.width), needH = std::min(side, onWindow.size.height);
        if (above.size.width >= needW - 0.01f && above.size.height >= needH - 0.01f) continue;
        char what[96];
        std::snprintf(what, sizeof what, "only %.1f x %.1f points above the bottom %.0f %%", above.size.width,
                      above.size.height, band * 100);
        faults.push_back({c.node, c.bounds, what});
    }
    return faults;
}

}  // namespace carcare

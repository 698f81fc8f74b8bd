#include "hosts/desktop/driver/SceneQuery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Control.h"
#include "engine/ui/Scale9Sprite.h"
#include "game/sprites/KXTouchableSprite.h"

namespace carcare {
namespace {
using engine::Node;
using engine::Rect;

// Rect has no empty state of its own: a zero or negative size means "nothing".
bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

// Rectangles that lie apart give a size of zero, not a negative one, so isEmpty recognises them.
// Spans 0 to 10 and 20 to 30 give an origin of 20 and a width of 0; the origin means nothing then.
Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// A little slack for float error in transformed corners, far below a pixel.
constexpr float kSlack = 0.01f;

bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
           inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// What a clip leaves of a node: a sliver thinner than the slack (a row resting on a scroll
// view's edge, one float step inside) shows nothing.
bool shows(const Rect& seen) { return seen.size.width > kSlack && seen.size.height > kSlack; }

// Boxes that merely share an edge do not overlap: the common part must exceed the slack along both
// axes.
bool overlaps(const Rect& a, const Rect& b) {
    const Rect i = intersection(a, b);
    return i.size.width > kSlack && i.size.height > kSlack;
}

std::string textureName(const Node* n) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(n);
    const engine::Texture2D* t = sprite ? sprite->getTexture() : nullptr;
    // Anything that is not a sprite, or is a sprite without a texture, has the empty name.
    if (!t) return "";
    const std::string& path = t->getPath();
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A sprite answers to its texture's file name and, for a sheet's frame, to the frame's name.
bool namedBy(const Node* n, const std::string& name) {
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(n); sprite && sprite->getFrameName() == name) return true;
    return textureName(n) == name;
}

std::string displayName(const Node* n) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(n);
    if (sprite && !sprite->getFrameName().empty()) return sprite->getFrameName();
    return textureName(n);
}

// Depth first, the node's own name before its children's, and hidden children are passed over. The
// first name found wins, which gives a button the name of the picture inside it.
std::string firstName(const Node* n) {
    if (std::string name = displayName(n); !name.empty()) return name;
    for (const Node* child : n->getChildren())
        if (child->isVisible())
            if (std::string name = firstName(child); !name.empty()) return name;
    return "";
}

// The clip rectangle every node under a clipping scroll view is drawn through; an "infinite"
// rectangle stands for no clipping.
constexpr Rect kNoClip(-1e9f, -1e9f, 2e9f, 2e9f);

// Visits the visible nodes under root in drawing order, with the clip each is drawn through.
void walkVisible(Node* node, const Rect& clip, const std::function<void(Node*, const Rect&)>& fn) {
    // A hidden node hides everything below it, so the whole branch is left out.
    if (!node->isVisible()) return;
    Rect inner = clip;
    // A node's clip rectangle applies to its children, not to itself. That is why fn gets the
    // incoming clip while the children get the narrowed one.
    if (Rect r; node->getChildClipRect(&r)) {
        inner = intersection(clip, r);
        if (isEmpty(inner)) return;
    }
    const auto& children = node->getChildren();
    std::size_t i = 0;
    // Children with a negative z are drawn behind their parent, so they are visited before it.
    // With z of -1, 0 and 2 the order is the first child, the node, then the other two. The split
    // relies on the children being sorted by z.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) walkVisible(children[i], inner, fn);
    fn(node, clip);
    for (; i < children.size(); ++i) walkVisible(children[i], inner, fn);
}

Rect clipOf(const Node* target) {
    Rect clip = kNoClip;
    // The climb starts at the parent because a node's own clip does not cut the node itself, the
    // same rule as in walkVisible.
    for (const Node* n = target->getParent(); n; n = n->getParent())
        if (Rect r; n->getChildClipRect(&r)) clip = intersection(clip, r);
    return clip;
}

bool registered(const engine::Node* n) {
    auto* delegate = dynamic_cast<const engine::TouchDelegate*>(n);
    engine::Director* d = engine::Director::peekInstance();
    // A node that is no touch delegate fails the cast and counts as not registered. The const is
    // cast away only to match the dispatcher's parameter; the call is a lookup.
    return delegate && d && d->getTouchDispatcher()->hasDelegate(const_cast<engine::TouchDelegate*>(delegate));
}

// Whether a finger on this node would do something now.
bool touchable(const Node* n) {
    if (auto* item = dynamic_cast<const engine::MenuItem*>(n)) {
        if (!item->isEnabled()) return false;
        for (const Node* p = n->getParent(); p; p = p->getParent())
            if (auto* menu = dynamic_cast<const engine::Menu*>(p)) return menu->isEnabled() && registered(menu);
        return false;
    }
    if (auto* control = dynamic_cast<const engine::Control*>(n)) return control->isEnabled() && registered(n);
    // Whole layers (a station's touch layer, a scroll view) are the surface, not a control on it.
    if (dynamic_cast<const engine::Layer*>(n)) return false;
    // A draggable piece that has been put in its place (its touch turned off) is done with.
    if (auto* piece = dynamic_cast<const KXTouchableSprite*>(n); piece && !piece->isTouchEnabled()) return false;
    return registered(n);
}

Rect unite(const Rect& a, const Rect& b) {
    // An empty rectangle must not take part: one at the origin would stretch a box at 100,100 all
    // the way back to 0,0.
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

bool drawsPicture(const Node* n) {
    // A sprite or nine-slice without a texture shows nothing, so its box does not count as a
    // picture.
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(n)) return sprite->getTexture() != nullptr;
    if (auto* nine = dynamic_cast<const engine::Scale9Sprite*>(n)) return nine->getTexture() != nullptr;
    return dynamic_cast<const engine::RenderTexture*>(n) != nullptr;
}

// The union of the pictures under n (n included), world points, without clipping.
Rect picturesUnder(const Node* n) {
    // The whole branch is dropped when its top is hidden. Parents of the starting node are not
    // looked at here.
    if (!n->isVisible()) return Rect();
    Rect all = drawsPicture(n) ? worldBounds(n) : Rect();
    // A render texture's own sprite is what it draws; it is counted with the texture.
    if (dynamic_cast<const engine::RenderTexture*>(n)) return all;
    for (const Node* child : n->getChildren()) all = unite(all, picturesUnder(child));
    return all;
}

}  // namespace

Rect drawnBounds(const Node* node) {
    if (!node) return Rect();
    const Rect all = picturesUnder(node);
    return isEmpty(all) ? Rect() : intersection(all, clipOf(node));
}

std::vector<ControlFault> smallControls(Node* root, float side) {
    std::vector<ControlFault> faults;
    if (!root) return faults;
    walkVisible(root, kNoClip, [&](Node* n, const Rect& clip) {
        if (!touchable(n)) return;
        const Rect seen = intersection(worldBounds(n), clip);
        if (!shows(seen)) return;
        const Rect drawn = intersection(picturesUnder(n), clip);
        if (std::min(drawn.size.width, drawn.size.height) >= side - kSlack) return;
        char what[96];
        std::snprintf(what, sizeof what, "drawn %.1f x %.1f, under %.0f points", drawn.size.width,
                      drawn.size.height, side);
        faults.push_back({n, isEmpty(drawn) ? seen : drawn, what});
    });
    return faults;
}

Rect worldBounds(const Node* n) {
    engine::Size size = n->getContentSize();
    if (auto* rt = dynamic_cast<const engine::RenderTexture*>(n); rt && rt->getSprite()) {
        const engine::Sprite* s = rt->getSprite();
        size = s->getContentSize();
        // The sprite's step to its parent is applied first, then the render texture's step to the
        // world, so the box follows the picture and not the node's own content size.
        return (n->nodeToWorldTransform() * s->nodeToParentTransform()).apply(Rect(0, 0, size.width, size.height));
    }
    return n->nodeToWorldTransform().apply(Rect(0, 0, size.width, size.height));
}

Node* findTopmostNode(Node* root, const std::string& selector) {
    if (!root || selector.empty()) return nullptr;
    bool byTag = selector[0] == '#';
    int tag = 0;
    if (byTag) {
        char* end = nullptr;
        const long v = std::strtol(selector.c_str() + 1, &end, 10);
        if (end == selector.c_str() + 1 || *end) return nullptr;
        tag = int(v);
    }
    const bool byClass = selector[0] == '@';
    Node* hit = nullptr;
    walkVisible(root, kNoClip, [&](Node* n, const Rect& clip) {
        if (byTag ? n->getTag() != tag : byClass ? n->className() != selector.substr(1) : !namedBy(n, selector)) return;
        if (!shows(intersection(worldBounds(n), clip)) && !isEmpty(worldBounds(n))) return;
        hit = n;  // later in drawing order is on top
    });
    return hit;
}

Rect visibleBounds(const Node* node) {
    const Rect all = worldBounds(node);
    const Rect r = intersection(all, clipOf(node));
    // Falling back to the whole box gives touchPoint a place to aim at even when the clip hides
    // everything. The window edge plays no part here.
    return isEmpty(r) ? all : r;
}

engine::Vec2 touchPoint(const Node* node) {
    const Rect r = visibleBounds(node);
    // A box from x 400 to 460 clipped at 430 is touched at 415, not at its own middle of 430.
    return engine::Vec2(r.midX(), r.midY());
}

engine::Vec2 grabPoint(const Node* node) {
    const engine::Vec2 tip = node->nodeToWorldTransform().apply(node->getAnchorPointInPoints());
    // An anchor point that is clipped away, or that lies outside the box, cannot be grabbed, so
    // the middle of the visible part is used.
    return visibleBounds(node).containsPoint(tip) ? tip : touchPoint(node);
}

std::string ControlFault::describe() const {
    std::string out = node ? node->className() : "node";
    if (node) {
        // A menu item or button shows its picture through a sprite below it.
        if (const std::string name = firstName(node); !name.empty()) out += " " + name;
        // Nodes that were never given a tag leave it out of the text.
        if (node->getTag() != engine::kNodeTagInvalid) out += " #" + std::to_string(node->getTag());
    }
    char where[96];
    std::snprintf(where, sizeof where, " at [%.1f,%.1f %.1fx%.1f]: ", bounds.origin.x, bounds.origin.y,
                  bounds.size.width, bounds.size.height);
    return out + where + problem;
}

std::vector<ControlFault> misplacedControls(Node* root, const Rect& window, const Rect& banner) {
    std::vector<ControlFault> faults;
    if (!root) return faults;
    walkVisible(root, kNoClip, [&](Node* n, const Rect& clip) {
        if (!touchable(n)) return;
        const Rect all = worldBounds(n);
        if (isEmpty(all)) return;
        // Only what a clipping view lets show can be seen or touched.
        const Rect seen = intersection(all, clip);
        if (!shows(seen)) return;
        if (!inside(seen, window)) faults.push_back({n, seen, "outside the window"});
        else if (!isEmpty(banner) && overlaps(seen, banner)) faults.push_back({n, seen, "under the banner"});
    });
    return faults;
}

std::vector<ControlFault> visibleControls(Node* root) {
    std::vector<ControlFault> out;
    if (!root) return out;
    walkVisible(root, kNoClip, [&](Node* n, const Rect& clip) {
        if (!touchable(n)) return;
        const Rect seen = intersection(worldBounds(n), clip);
        if (shows(seen)) out.push_back({n, seen, ""});
    });
    return out;
}

std::vector<ControlFault> cutControls(Node* root, const Rect& window) {
    // As much as the game's dragged sprites keep on the screen when a finger pulls them off.
    constexpr float kGrab = 44;
    std::vector<ControlFault> faults;
    if (!root) return faults;
    walkVisible(root, kNoClip, [&](Node* n, const Rect& clip) {
        if (!touchable(n)) return;
        const Rect seen = intersection(worldBounds(n), clip);
        const Rect onWindow = intersection(seen, window);
        if (!shows(seen) || isEmpty(onWindow)) return;
        const bool dragged = !dynamic_cast<const engine::MenuItem*>(n) && !dynamic_cast<const engine::Control*>(n);
        if (!dragged) {
            if (!inside(seen, window)) faults.push_back({n, seen, "outside the window"});
        } else if (onWindow.size.width < std::min(kGrab, seen.size.width / 2) - kSlack ||
                   onWindow.size.height < std::min(kGrab, seen.size.height / 2) - kSlack) {
            faults.push_back({n, seen, "too little left to grab"});
        }
    });
    return faults;
}

}  // namespace carcare

#pragma once
// Looks into the running scene the way a child's eye and finger meet it: which node a name
// points at (for script commands that aim at a node), and which controls a child cannot fully
// see or reach (cut by the window edge, or under the advertising banner).
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

namespace carcare {

// A node's content box in world points (design points, origin bottom-left); a render texture
// by the picture it shows.
engine::Rect worldBounds(const engine::Node* node);

// The topmost visible node under root that `selector` names: "#TAG" by tag, "@CLASS" by its class
// (e.g. "@engine::Menu" or a screen's own layer), anything else by the file name of its texture
// or the name of its sheet frame, as the scene dump shows them (e.g. "play1.png"). Visible means the node
// and all its parents are, and a scroll view's clipping leaves some of it showing. Null if none.
engine::Node* findTopmostNode(engine::Node* root, const std::string& selector);
// Where a finger touches that node: the centre of its part that is not clipped away.
engine::Vec2 touchPoint(const engine::Node* node);
// The part of that node a scroll view's clipping leaves showing, world points (its whole box
// when none of it shows).
engine::Rect visibleBounds(const engine::Node* node);
// Where a finger takes hold of a node to work with it: its anchor point (a tool's working tip)
// when that lies on its visible part, else its touch point.
engine::Vec2 grabPoint(const engine::Node* node);

// A control that is in the child's way of seeing or reaching it.
struct ControlFault {
    const engine::Node* node;
    engine::Rect bounds;  // its visible part, world points
    std::string problem;  // "outside the window" or "under the banner"
    // e.g. "MenuItemImage play1.png #5000 at [400,290 60x40]: outside the window"
    std::string describe() const;
};

// The visible controls a child can touch now (enabled menu items of an active menu, enabled
// controls, touch-registered sprites and nodes; not whole layers) that lie even partly outside
// `window`, or overlap `banner` when it is non-empty. Rectangles in world points. One walk of
// the tree: cheap enough to call every frame.
std::vector<ControlFault> misplacedControls(engine::Node* root, const engine::Rect& window,
                                            const engine::Rect& banner = engine::Rect());

// What a node draws, in world points: the union of the pictures it and its visible children
// show (sprites, nine-slices, labels, render textures), cut to the clip it is drawn through.
// Empty when it shows none. Not its touch box: a button's picture may be smaller or larger.
engine::Rect drawnBounds(const engine::Node* node);

// The visible controls a child can touch now (as above) whose drawn picture is shorter than
// `side` points on its short side ("drawn W x H, under N points").
std::vector<ControlFault> smallControls(engine::Node* root, float side);

// The visible controls a child can touch now (as above) in drawing order, each with its visible
// box in world points and no problem named.
std::vector<ControlFault> visibleControls(engine::Node* root);

// What play may leave wrong, as opposed to how a screen is laid out: a button or control whose
// picture the window edge cuts ("outside the window"), or a dragged thing of which less than
// 44 points (or half of it) along either axis is left on the window to grab again ("too little
// left to grab"). A child drags tools to the edge and beyond on purpose, and tools parked or
// panels slid wholly off the window show nothing and take no touch: neither is a fault here.
std::vector<ControlFault> cutControls(engine::Node* root, const engine::Rect& window);

}  // namespace carcare

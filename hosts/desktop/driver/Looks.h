#pragma once
// Looks at a screen the way a person does, by its pixels: whether a thing (the car, a panel, a
// button) shows as it would drawn alone at the same place, or lies under something drawn after
// it; which controls overlap; and which a finger can reach above the phone's gesture bar.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "hosts/desktop/driver/SceneQuery.h"

namespace engine {
class Node;
}

namespace carcare {

// RGBA8 premultiplied, one pixel a point over a window rectangle, rows bottom to top.
struct Picture {
    engine::Rect window;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4]; }
};

// Draws root's tree over `window` (world points) into a picture; with `only`, draws only that
// node and its subtree, where it stands in the tree (its parents' transforms, nothing else),
// whole: without the visit clips its owner put on parts it knows to be hidden.
// Nodes in `hidden` are left out of both. Call between frames.
Picture drawInWindow(engine::Node* root, const engine::Rect& window, const engine::Node* only = nullptr,
                     const std::vector<engine::Node*>& hidden = {});

// How much of a node shows, compared with the node drawn alone at the same place.
struct Shown {
    int own = 0;      // the node's opaque pixels inside the window
    int outside = 0;  // its opaque pixels the window's edge cuts off
    int seen = 0;     // of `own`, those whose colour on screen is its own
    float fraction() const { return own > 0 ? float(seen) / float(own) : 0.0f; }
};
// `screen` is the whole tree drawn by drawInWindow with the same window and hidden nodes. With
// `within` (world points), only the node's pixels there count: a part of a larger picture, or
// a node whose picture the scene's queries do not know (a progress bar).
Shown shownPixels(engine::Node* root, const Picture& screen, const engine::Node* node,
                  const std::vector<engine::Node*>& hidden = {}, const engine::Rect& within = {});

// Square points of `area` (world points) where the pictures of a and b both show, each drawn
// alone where it stands: how much of one lies over the other, whatever their clear margins.
int sharedPixels(engine::Node* root, const engine::Node* a, const engine::Node* b, const engine::Rect& area);

// Whether a person sees the node at a world point: its own picture (drawn alone) is opaque
// there and the screen, drawn with `hidden` left out, shows that colour. Where a hint's hand
// presses, for example, must be on the piece and not on what lies over it.
bool showsAt(engine::Node* root, const engine::Node* node, engine::Vec2 world,
             const std::vector<engine::Node*>& hidden = {});

// Pairs of visible controls whose visible boxes share more than `area` square points; the
// fault names both ("... overlaps ..."). With `panel`, only pairs with a control under it: a
// panel's buttons against each other and against the screen's that still show beside it (a
// quarter of their picture or more not under the panel's own), dimmed or not.
std::vector<ControlFault> overlappingControls(engine::Node* root, float area = 4, const engine::Node* panel = nullptr);

// Visible controls of which less than `least` of the picture shows on `screen` (something
// drawn after them lies over them). Controls under `except` (a modal panel's own) and nodes
// drawing no picture are not looked at; with `only`, only controls under it are.
std::vector<ControlFault> coveredControls(engine::Node* root, const Picture& screen, float least = 0.9f,
                                          const engine::Node* only = nullptr);

// Visible pieces a child drags (not buttons, which may stand along the frame on purpose) whose
// picture reaches into the window's outermost `ring` points or past the edge: pressed against
// the frame, or cut by it ("touches the window's edge"). Pieces wholly off the window (parked
// away) are not looked at.
std::vector<ControlFault> edgeTouchingPieces(engine::Node* root, const engine::Rect& window, float ring = 1);

// Controls whose touch area (visible box inside the window) above the window's bottom band
// (`band` of its height) is less than `side` × `side` points, or the whole control where it is
// smaller: a child holding the phone cannot reach them past its gesture bar.
std::vector<ControlFault> unreachableControls(engine::Node* root, const engine::Rect& window, float band = 0.1f,
                                              float side = 44);

}  // namespace carcare

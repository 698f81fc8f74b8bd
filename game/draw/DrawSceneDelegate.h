#pragma once
// What the doodle scene asks of whoever opens it: the picture to draw over, the drawing of the
// previous visit, and somewhere to hand both back when the child leaves.
#include "engine/scene/Layer.h"

class DrawSceneDelegate {
public:
    // Once while the doodle scene initialises (layer = the scene): the picture to draw over,
    // or null. The scene re-parents it into itself.
    virtual engine::Node* backgroundNode(engine::Layer* layer) = 0;
    // Once while the scene initialises: the drawing handed back last time, or null.
    virtual engine::Node* coverDoodleNode(engine::Layer* layer) = 0;
    // Once when the child leaves: take both nodes back (re-parent them) before the scene pops.
    virtual void didDoodleFinish(engine::Node* backgroundNode, engine::Node* doodleCoverNode) = 0;
    // Once after backgroundNode: the part of that picture the child draws on (a car), in the
    // picture's own points, which the scene keeps whole in view below its top bar at any window
    // shape. Empty (the default): the picture keeps its place at its own size.
    virtual engine::Rect backgroundFocus(engine::Layer* layer) { return {}; }

protected:
    // Never deleted through this interface.
    ~DrawSceneDelegate() = default;
};

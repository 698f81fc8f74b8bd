#pragma once
// Where a finger presses a control. A control's picture may be smaller than a fingertip; its
// touch box is then grown about its centre to the minimum touch size (in points on screen),
// so small buttons stay easy to hit. Where grown boxes overlap a neighbour's picture, the
// picture wins: ask with grown = false first, then with grown = true.
#include "engine/core/Geometry.h"

namespace engine {

class Node;

// 44 points unless changed; 0 turns growing off.
void setMinimumTouchSize(float points);
float minimumTouchSize();

// True when the world point lies in node's content box, or (grown) in the box grown to the
// minimum touch size on screen.
bool touchHits(const Node* node, Vec2 world, bool grown);
// The box touchHits(grown = true) uses, in node space.
Rect touchBox(const Node* node);

}  // namespace engine

#pragma once
// Where the doodle screen's pieces go in a window: the band kept for the banner at the top, the
// top bar under it, and the picture board (the lent picture with the canvas over it) scaled and
// placed so that the part of the picture the child draws on (the car) lies whole between the bar
// and the window's bottom. Pure layout: the window in, a plan out; a fresh start and a change of
// window give the same plan.
#include "engine/core/Geometry.h"

namespace VimbleDraw {

// The top bar's height on a window 320 points high; shorter windows take a share of it.
constexpr float kTopBarHeight = 97;
// Room kept between the focus of the picture and the bar or the window's edges.
constexpr float kFocusMargin = 4;

struct DoodlePlan {
    float barHeight = 0;  // the top bar's height
    float barBottom = 0;  // the bar's lower edge, window points (the drawable top)
    engine::Rect band;    // the banner's band above the bar (empty where no banner shows)
    float boardScale = 1;     // the board's scale (never above 1)
    engine::Vec2 boardCentre; // where the board's centre lands, window points
};

// window: the scene's size in points; band: the banner band's height (0 for none); box: the
// board's size (the lent picture's box); focus: the part of the box to keep clear of the bar
// (box points; empty: no focus, the board keeps its place under the bar at scale 1).
DoodlePlan planDoodle(engine::Size window, float band, engine::Size box, const engine::Rect& focus);

// The canvas, board points: the box widened to cover the window at the smallest board scale any
// window shape takes (the widest, 20:9), so strokes kept through a change of shape find room.
engine::Size doodleCanvasSize(float band, engine::Size box, const engine::Rect& focus);

}  // namespace VimbleDraw

#pragma once
// The window as a station lays itself out in it: one small object asked by every screen, so no
// screen reads the window size or repeats 480 or 320 (see shared/DESIGN.md, every shape).
#include "engine/core/Geometry.h"
#include "game/support/SHScreenFit.h"

// Where a station has the host put its banner.
enum class BannerEdge { kNone, kTop, kBottom };

struct StationFrame {
    // The banner's band in window points, at the edge the station chose.
    static constexpr float kBannerBand = 50;

    engine::Rect visible;     // the window, in points (origin bottom-left)
    engine::Size designSize;  // the box every layout number lives in (kSizeDevice)
    float fitScale = 1;       // the scale at which the design box fits wholly in the window
    engine::Rect banner;      // the banner's band; empty without one (or a host without banners)
    int density = 1;          // pixels a point of the picture set in use

    // The share of the window's height at its bottom that a phone keeps for its gesture bar: a
    // piece a child must touch stands above it.
    static constexpr float kGestureBand = 0.1f;
    // The lowest a finger goes in window points: the top of the gesture band.
    float reachBottom() const { return visible.minY() + kGestureBand * visible.size.height; }

    // The window now, for a station whose banner stands at `edge`.
    static StationFrame current(BannerEdge edge);
    // Where the fitted design box lies when flush with `corner` of the window, window points.
    engine::Rect designBox(SHScreenFit::Corner corner) const;
};

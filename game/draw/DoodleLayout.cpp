#include "game/draw/DoodleLayout.h"

#include <algorithm>
#include <cmath>

#include "game/support/Constants.h"

namespace VimbleDraw {

DoodlePlan planDoodle(engine::Size window, float band, engine::Size box, const engine::Rect& focus) {
    DoodlePlan plan;
    const float W = window.width, H = window.height;
    // The bar is made for a screen 320 points high; on a shorter one (16:9 to 20:9) it is lower
    // (its buttons keep their size), so the canvas keeps its share of the screen. The band stays
    // the banner's own height.
    const float fit = std::clamp(H / kSizeDevice.height, 0.5f, 1.0f);
    plan.barHeight = kTopBarHeight * DDConstant::s_scale * fit;
    plan.barBottom = H - band - plan.barHeight;
    if (band > 0) plan.band = engine::Rect(0, H - band, W, band);
    // Where the picture always stood: its centre in the middle of the window below the bar's
    // own height.
    engine::Vec2 centre(W / 2, (H - plan.barHeight) / 2);
    if (focus.size.width <= 0 || focus.size.height <= 0) {
        plan.boardCentre = centre;
        return plan;
    }
    // The focus whole between the bar and the bottom edge: smaller where it does not fit, moved
    // only as far as it must.
    const float lo = kFocusMargin, hi = plan.barBottom - kFocusMargin;
    const float s = std::clamp(std::min((hi - lo) / focus.size.height, (W - 2 * kFocusMargin) / focus.size.width), 0.1f, 1.0f);
    const engine::Vec2 half(box.width / 2, box.height / 2);
    const float top = centre.y + (focus.maxY() - half.y) * s;
    if (top > hi) centre.y -= top - hi;
    const float bottom = centre.y + (focus.minY() - half.y) * s;
    if (bottom < lo) centre.y += lo - bottom;
    const float right = centre.x + (focus.maxX() - half.x) * s;
    if (right > W - kFocusMargin) centre.x -= right - (W - kFocusMargin);
    const float left = centre.x + (focus.minX() - half.x) * s;
    if (left < kFocusMargin) centre.x += kFocusMargin - left;
    plan.boardScale = s;
    plan.boardCentre = centre;
    return plan;
}

engine::Size doodleCanvasSize(float band, engine::Size box, const engine::Rect& focus) {
    // The shapes a window is laid out as, from the tallest to the widest.
    constexpr float kShapes[] = {4.f / 3, 3.f / 2, 16.f / 10, 16.f / 9, 19.5f / 9, 20.f / 9};
    float halfW = box.width / 2, halfH = box.height / 2;
    for (const float aspect : kShapes) {
        const engine::Size window(kSizeDevice.width, kSizeDevice.width / aspect);
        const DoodlePlan plan = planDoodle(window, band, box, focus);
        const float s = plan.boardScale;
        // The window below the bar, as the board's points see it around its centre.
        halfW = std::max({halfW, plan.boardCentre.x / s, (window.width - plan.boardCentre.x) / s});
        halfH = std::max({halfH, plan.boardCentre.y / s, (plan.barBottom - plan.boardCentre.y) / s});
    }
    return engine::Size(2 * std::ceil(halfW), 2 * std::ceil(halfH));
}

}  // namespace VimbleDraw

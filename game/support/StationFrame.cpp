/*
 * Takes a snapshot of the window's size, fit scale, picture density and banner band, and works out
 * where the fitted design box lies in it. current returns a plain value, so a frame kept across a
 * window resize still holds the old numbers and has to be fetched again. designBox uses only the
 * frame's own fields.
 */
#include "game/support/StationFrame.h"

#include "engine/runtime/Director.h"
#include "game/bridge/DDAD.h"
#include "game/support/Constants.h"

using engine::Rect;
using engine::Size;

StationFrame StationFrame::current(BannerEdge edge) {
    engine::Director* director = engine::Director::getInstance();
    StationFrame frame;
    const Size window = director->getWinSize();
    frame.visible = Rect(0, 0, window.width, window.height);
    frame.designSize = kSizeDevice;
    frame.fitScale = SHScreenFit::fitScale(kSizeDevice);
    frame.density = director->getContentScaleFactor();
    // A host that shows no banner leaves no band: the station's pieces take the room.
    if (!DDAD::hasBanner()) edge = BannerEdge::kNone;
    // y grows upwards, so in a window 320 high the top band runs from 270 to 320. With kNone
    // neither branch runs and the band keeps its default.
    if (edge == BannerEdge::kTop)
        frame.banner = Rect(0, window.height - kBannerBand, window.width, kBannerBand);
    else if (edge == BannerEdge::kBottom)
        frame.banner = Rect(0, 0, window.width, kBannerBand);
    return frame;
}

Rect StationFrame::designBox(SHScreenFit::Corner corner) const {
    using SHScreenFit::Corner;
    const float w = fitScale * designSize.width, h = fitScale * designSize.height;
    // A 480 × 320 box in a 960 × 540 window is 810 × 540 once fitted: left is 0 for a left corner,
    // 150 for the right and 75 for the middle.
    const float left = corner == Corner::LeftBottom || corner == Corner::LeftTop ? visible.minX()
                       : corner == Corner::RightTop                              ? visible.maxX() - w
                                                                                 : visible.midX() - w / 2;
    // Every corner but the two bottom ones hangs from the top. In a 480 × 640 window that puts the
    // box's lower edge at 320.
    const float bottom = corner == Corner::LeftBottom || corner == Corner::MiddleBottom ? visible.minY()
                                                                                          : visible.maxY() - h;
    return Rect(left, bottom, w, h);
}

#pragma once
// Where the car's cover is fully opaque while it drives through the automatic wash. The cover
// holds a picture of the body under its dirt, so wherever the machine has not opened it yet it
// hides the dirt, the foam, the body's own pictures and the hall behind the car; the renderer
// leaves those out there once the cover says so. The cover forgets what it was told each time
// it is drawn into, so the station tells it again after every pass of the erasers.
//
// Read from the cover's pixels once (at a pass's start), then kept cell by cell: a cell an
// eraser reaches is open from then on. Exact: a cell counts only when every pixel it samples,
// a pixel beyond its edges included, is fully opaque.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class RenderTexture;
}

class AutoWashCover {
public:
    // Reads the cover's opaque cells now (null: none). The cover must outlive this.
    void start(engine::RenderTexture* cover);
    // Something was drawn or erased inside this rectangle of the cover's points.
    void opened(const engine::Rect& points);
    // Tells the cover where it is opaque (again, after it was drawn into); reads it again first
    // when its pixels were made anew at another density.
    void tell();
    // The rectangles told, in the cover's points (origin bottom-left).
    const std::vector<engine::Rect>& rects() const { return m_rects; }

    // Side of a cell, in the cover's points.
    static constexpr int kCellPoints = 4;
    // Rectangles handed to the renderer at most: each is a cover it cuts quads round.
    static constexpr int kMostRects = 12;

private:
    void findRects();

    engine::RenderTexture* m_cover = nullptr;
    float m_pixelScale = 0;
    int m_cols = 0, m_rows = 0;
    std::vector<uint8_t> m_opaque;
    std::vector<engine::Rect> m_rects;
    bool m_dirty = false;
};

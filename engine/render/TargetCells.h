#pragma once
// Which cells of a render target may hold pixels other than (0, 0, 0, 0). Drawing marks the
// cells it reaches, clearing to transparent unmarks those it covers wholly, and a draw whose
// source factor is zero (erasing, masking: it only scales what is there) skips cells that hold
// nothing, since zero stays zero. The owner of the target keeps it; the renderer updates it.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

struct TargetCells {
    int size = 1;  // side of a cell in the target's pixels
    int width = 0, height = 0;  // the target's pixels
    int cols = 0, rows = 0;
    std::vector<uint8_t> used;
    unsigned version = 0;  // grows with every change, so what is worked out from the cells can be kept
    void reset(int pixelsWide, int pixelsHigh, int cellPixels);
    // Cells a pixel rectangle reaches (wholly = only those it covers completely).
    void mark(float x0, float y0, float x1, float y1, bool isUsed, bool wholly);
    // The cells [c0, c1) x [r0, r1) a pixel rectangle reaches, even partly.
    void reaching(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const;
    // The cells [c0, c1) x [r0, r1) a pixel rectangle covers completely (the last ones may be
    // cut short by the target's edge).
    void whollyIn(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const;
    // Unmarks the cells a pixel rectangle covers wholly, except those within a pixel of one of
    // `kept` (pixel rectangles whose content stays).
    void clearOutside(float x0, float y0, float x1, float y1, const std::vector<Rect>& kept);
    // Where an erasing draw over a pixel rectangle (inside the target) needs to go: a few pixel
    // rectangles round the used cells it reaches, into `parts` (none: nothing to erase). False
    // when it is as cheap to draw it whole.
    bool erasingParts(float x0, float y0, float x1, float y1, std::vector<Rect>& parts) const;
};

}  // namespace engine

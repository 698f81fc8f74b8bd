#pragma once
// How much dirt a render texture holds: its pixels with alpha above a threshold. The count is
// kept per cell, so after a stroke only the cells the tools went over are read back (reading a
// whole texture at four pixels a point takes milliseconds).
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class RenderTexture;
}

class DirtCount {
public:
    // Counts the whole texture now; null counts nothing. The texture must outlive the count.
    // `countable`, when given, holds one byte a point of the texture (rows bottom to top, as
    // readPixels gives them): only pixels whose point's byte is not 0 count, e.g. the dirt that
    // shows through a window. A point, not a pixel: at four pixels a point a mask of pixels would
    // be sixteen times the size for the same edge.
    void start(const engine::RenderTexture* texture, int alphaAbove, std::vector<uint8_t> countable = {});
    bool started() const { return m_texture != nullptr; }
    // Something may have changed inside this rectangle of the texture's points.
    void touched(const engine::Rect& points);
    // The count, with the touched cells read again.
    long count();

private:
    void recount(int col0, int col1, int row);

    const engine::RenderTexture* m_texture = nullptr;
    int m_alphaAbove = 0;
    int m_cellPixels = 1, m_cols = 0, m_rows = 0;
    std::vector<long> m_cellCounts;
    std::vector<uint8_t> m_touched;
    std::vector<uint8_t> m_countable;
    int m_countableWide = 0, m_countableHigh = 0;  // the mask's size in points
    long m_total = 0;
};

/*
 * Counts the pixels of a render texture whose alpha is above a threshold, without reading the
 * whole texture back each time. The texture is split into square cells, each with its last count
 * and a touched flag. touched() flags the cells under a drawing, and count() rereads just those
 * and corrects a running total. start() comes first, and later drawing has to be reported through
 * touched(), or the total goes stale.
 */
#include "game/scenes/DirtCount.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/RenderTexture.h"

using engine::Rect;

namespace {
constexpr int kCellPoints = 16;
}

// The mask holds one byte a point, row by row, and 0 leaves that point out; an empty mask counts
// everywhere.
void DirtCount::start(const engine::RenderTexture* texture, int alphaAbove, std::vector<uint8_t> countable) {
    m_texture = texture;
    m_countable = std::move(countable);
    m_alphaAbove = alphaAbove;
    m_total = 0;
    m_cellCounts.clear();
    m_touched.clear();
    if (!texture) return;
    const float scale = texture->getPixelScale();
    m_countableWide = int(std::lround(texture->getPixelsWide() / scale));
    m_countableHigh = int(std::lround(texture->getPixelsHigh() / scale));
    if (!m_countable.empty() && m_countable.size() != std::size_t(m_countableWide) * m_countableHigh)
        m_countable.clear();  // a mask of another size says nothing about this texture
    m_cellPixels = std::max(1, int(std::lround(kCellPoints * scale)));
    // Rounded up, so a partial cell covers the remainder: 100 pixels in cells of 32 give 4
    // columns, the last 4 pixels wide.
    m_cols = (texture->getPixelsWide() + m_cellPixels - 1) / m_cellPixels;
    m_rows = (texture->getPixelsHigh() + m_cellPixels - 1) / m_cellPixels;
    m_cellCounts.assign(std::size_t(m_cols) * m_rows, 0);
    // Every cell starts touched, so the count() below reads the whole texture once and builds the
    // total from zero.
    m_touched.assign(m_cellCounts.size(), 1);
    count();
}

void DirtCount::touched(const Rect& points) {
    if (!m_texture || points.size.width <= 0 || points.size.height <= 0) return;
    const float s = m_texture->getPixelScale();
    // A pixel more on each side: the drawing's edge pixels are partly covered.
    const int x0 = std::max(0, int(std::floor(points.minX() * s)) - 1) / m_cellPixels;
    const int y0 = std::max(0, int(std::floor(points.minY() * s)) - 1) / m_cellPixels;
    // At scale 2, points 10 to 20 become pixels 19 to 41, so columns 0 and 1 are flagged.
    const int x1 = std::min(m_cols - 1, (int(std::ceil(points.maxX() * s)) + 1) / m_cellPixels);
    const int y1 = std::min(m_rows - 1, (int(std::ceil(points.maxY() * s)) + 1) / m_cellPixels);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m_touched[std::size_t(y) * m_cols + x] = 1;
}

long DirtCount::count() {
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols;) {
            if (!m_touched[std::size_t(row) * m_cols + col]) {
                ++col;
                continue;
            }
            // Neighbouring touched cells are joined into one read, since each readback has to wait
            // for the graphics card.
            int end = col;
            while (end < m_cols && m_touched[std::size_t(row) * m_cols + end]) ++end;
            recount(col, end, row);
            col = end;
        }
    return m_total;
}

// Reads cells col0..col1-1 of one row back in one piece and counts them again.
void DirtCount::recount(int col0, int col1, int row) {
    const int x = col0 * m_cellPixels, y = row * m_cellPixels;
    const int w = std::min(m_texture->getPixelsWide(), col1 * m_cellPixels) - x;
    const int h = std::min(m_texture->getPixelsHigh(), y + m_cellPixels) - y;
    const std::vector<uint8_t> px = m_texture->readPixels(x, y, w, h);
    const float toPoints = 1 / m_texture->getPixelScale();
    for (int col = col0; col < col1; ++col) {
        const std::size_t cell = std::size_t(row) * m_cols + col;
        const int cx0 = col * m_cellPixels - x, cx1 = std::min(w, cx0 + m_cellPixels);
        long n = 0;
        for (int py = 0; py < h; ++py) {
            const uint8_t* p = &px[(std::size_t(py) * w + cx0) * 4 + 3];
            if (m_countable.empty()) {
                for (int px_ = cx0; px_ < cx1; ++px_, p += 4) n += *p > m_alphaAbove;
                continue;
            }
            // Several pixels can share one mask point. The clamp matters when sizes don't divide
            // evenly: 100 pixels at scale 3 make 33 points, yet pixel 99 maps to point 33, one
            // past the end.
            const int pointRow = std::min(m_countableHigh - 1, int(float(y + py) * toPoints));
            const uint8_t* c = &m_countable[std::size_t(pointRow) * m_countableWide];
            for (int px_ = cx0; px_ < cx1; ++px_, p += 4)
                n += *p > m_alphaAbove && c[std::min(m_countableWide - 1, int(float(x + px_) * toPoints))];
        }
        // A cell going from 200 to 150 lowers the total by 50; the other cells' counts stand.
        m_total += n - m_cellCounts[cell];
        m_cellCounts[cell] = n;
        m_touched[cell] = 0;
    }
}

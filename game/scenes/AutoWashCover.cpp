#include "game/scenes/AutoWashCover.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture2D.h"
#include "engine/scene/RenderTexture.h"

using engine::Rect;

void AutoWashCover::start(engine::RenderTexture* cover) {
    m_cover = cover;
    m_opaque.clear();
    m_rects.clear();
    m_cols = m_rows = 0;
    m_dirty = false;
    if (!cover) return;
    m_pixelScale = cover->getPixelScale();
    const int w = cover->getPixelsWide(), h = cover->getPixelsHigh();
    const float cell = kCellPoints * m_pixelScale;
    // Only whole cells inside the picture: past its edge there is nothing to hide with.
    m_cols = int(float(w) / cell), m_rows = int(float(h) / cell);
    if (m_cols <= 0 || m_rows <= 0) return;
    m_opaque.assign(std::size_t(m_cols) * m_rows, 1);
    const std::vector<uint8_t> pixels = cover->readPixels();  // rows bottom to top, as the points run
    if (pixels.size() < std::size_t(w) * h * 4) {
        m_opaque.assign(m_opaque.size(), 0);
        return;
    }
    // Each cell's pixels and one more all round: linear sampling reads the neighbours.
    auto span = [&](int c, int limit, int& p0, int& p1) {
        p0 = std::max(0, int(std::floor(float(c) * cell)) - 1);
        p1 = std::min(limit, int(std::ceil(float(c + 1) * cell)) + 1);
    };
    std::vector<int> x0(m_cols), x1(m_cols);
    for (int c = 0; c < m_cols; ++c) span(c, w, x0[c], x1[c]);
    for (int r = 0; r < m_rows; ++r) {
        int y0, y1;
        span(r, h, y0, y1);
        uint8_t* row = &m_opaque[std::size_t(r) * m_cols];
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = &pixels[std::size_t(y) * w * 4 + 3];
            for (int c = 0; c < m_cols; ++c) {
                if (!row[c]) continue;
                for (int x = x0[c]; x < x1[c]; ++x)
                    if (line[std::size_t(x) * 4] != 255) {
                        row[c] = 0;
                        break;
                    }
            }
        }
    }
    m_dirty = true;
}

void AutoWashCover::opened(const Rect& points) {
    if (m_opaque.empty() || points.size.width <= 0 || points.size.height <= 0) return;
    // A point more all round: the edge pixels of what was drawn are touched too.
    const int c0 = std::max(0, int(std::floor((points.minX() - 1) / kCellPoints)));
    const int r0 = std::max(0, int(std::floor((points.minY() - 1) / kCellPoints)));
    const int c1 = std::min(m_cols, int(std::ceil((points.maxX() + 1) / kCellPoints)));
    const int r1 = std::min(m_rows, int(std::ceil((points.maxY() + 1) / kCellPoints)));
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            uint8_t& cell = m_opaque[std::size_t(r) * m_cols + c];
            if (cell) cell = 0, m_dirty = true;
        }
}

void AutoWashCover::tell() {
    if (!m_cover) return;
    if (m_cover->getPixelScale() != m_pixelScale) start(m_cover);
    if (m_dirty) findRects();
    m_cover->setOpaqueRects(m_rects);
}

// A few large rectangles hide most of what a rounded body does.
void AutoWashCover::findRects() {
    m_dirty = false;
    m_rects.clear();
    constexpr float k = kCellPoints;
    for (const Rect& r : engine::Texture2D::largestCellRects(m_opaque, m_cols, m_rows, kMostRects))
        m_rects.emplace_back(r.minX() * k, r.minY() * k, r.size.width * k, r.size.height * k);
}

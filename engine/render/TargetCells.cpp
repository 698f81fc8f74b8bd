/*
 * Keeps a coarse grid of flags over a render target and uses it to shrink erasing draws. The flags
 * err on the side of used: drawing sets every cell it touches, while clearing resets only cells it
 * covers completely. Pixel rectangles become half-open cell ranges through two roundings, outward
 * and inward, which the other methods share. reset must give the grid its dimensions before the
 * rest has anything to work on.
 */
#include "engine/render/TargetCells.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {
struct Piece {
    int c0, c1, r0, r1;  // cells
};
}  // namespace

// Rounds up, so 100 pixels in cells of 32 make 4 columns, the last only 4 pixels wide. Every cell
// starts as empty, so the target's pixels must be transparent at this point.
void TargetCells::reset(int pixelsWide, int pixelsHigh, int cellPixels) {
    ++version;
    size = std::max(1, cellPixels);
    width = pixelsWide;
    height = pixelsHigh;
    cols = (pixelsWide + size - 1) / size;
    rows = (pixelsHigh + size - 1) / size;
    used.assign(std::size_t(cols) * std::size_t(rows), 0);
}

void TargetCells::mark(float x0, float y0, float x1, float y1, bool isUsed, bool wholly) {
    if (x1 <= x0 || y1 <= y0 || cols == 0) return;
    int c0, r0, c1, r1;
    if (wholly)
        whollyIn(x0, y0, x1, y1, c0, r0, c1, r1);
    else
        reaching(x0, y0, x1, y1, c0, r0, c1, r1);
    // An inward rounding can leave no column, even with c1 below c0, and std::fill must not get a
    // reversed range. Empty row ranges simply end the loop below.
    if (c1 <= c0) return;
    ++version;
    for (int r = r0; r < r1; ++r)
        std::fill(used.begin() + std::ptrdiff_t(r) * cols + c0, used.begin() + std::ptrdiff_t(r) * cols + c1, uint8_t(isUsed));
}

// Rounds outward: with cells of 32, x from 40 to 70 gives columns 1 and 2.
void TargetCells::reaching(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const {
    const float s = float(size);
    c0 = std::max(0, int(std::floor(x0 / s))), r0 = std::max(0, int(std::floor(y0 / s)));
    c1 = std::min(cols, int(std::ceil(x1 / s))), r1 = std::min(rows, int(std::ceil(y1 / s)));
}

// Rounds inward: with cells of 32, x from 40 to 70 covers no column. At the target's edge the
// short last cell counts as covered: in a width of 100, x from 60 to 100 gives columns 2 and 3,
// where plain rounding down would lose column 3.
void TargetCells::whollyIn(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const {
    const float s = float(size);
    c0 = std::max(0, int(std::ceil(x0 / s))), r0 = std::max(0, int(std::ceil(y0 / s)));
    c1 = x1 >= float(width) ? cols : std::min(cols, int(std::floor(x1 / s)));
    r1 = y1 >= float(height) ? rows : std::min(rows, int(std::floor(y1 / s)));
}

void TargetCells::clearOutside(float x0, float y0, float x1, float y1, const std::vector<Rect>& kept) {
    const float s = float(size);
    int c0, r0, c1, r1;
    whollyIn(x0, y0, x1, y1, c0, r0, c1, r1);
    ++version;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            uint8_t& cell = used[std::size_t(r) * cols + c];
            if (!cell) continue;
            bool keep = false;
            for (const Rect& kp : kept) {
                // A pixel more round what is kept: its edge pixels sample it too.
                if (kp.minX() - 1 < float(c + 1) * s && kp.maxX() + 1 > float(c) * s && kp.minY() - 1 < float(r + 1) * s &&
                    kp.maxY() + 1 > float(r) * s) {
                    keep = true;
                    break;
                }
            }
            if (!keep) cell = 0;
        }
}

bool TargetCells::erasingParts(float x0, float y0, float x1, float y1, std::vector<Rect>& parts) const {
    parts.clear();
    int c0, r0, c1, r1;
    reaching(x0, y0, x1, y1, c0, r0, c1, r1);
    // Per row of cells, the used ones from first to last; rows alike join into one part.
    static std::vector<Piece> pieces;  // drawing happens on the GL thread only
    pieces.clear();
    // Stays true while every row is used at both ends; unused cells between the first and last
    // used ones are not cut out.
    bool whole = true;
    for (int r = r0; r < r1; ++r) {
        const uint8_t* row = &used[std::size_t(r) * cols];
        int first = c0, last = c1 - 1;
        while (first < c1 && !row[first]) ++first;
        while (last >= first && !row[last]) --last;
        if (first > last) {
            whole = false;
            continue;
        }
        if (first != c0 || last != c1 - 1) whole = false;
        // Only a piece ending at this very row with the same columns can grow, so an empty row in
        // between starts a new one.
        if (!pieces.empty() && pieces.back().r1 == r && pieces.back().c0 == first && pieces.back().c1 == last + 1)
            pieces.back().r1 = r + 1;
        else
            pieces.push_back({first, last + 1, r, r + 1});
    }
    if (whole) return false;
    // Each part costs a draw call: a few at most, joined where that adds the fewest cells.
    constexpr std::size_t kMostPieces = 4;
    while (pieces.size() > kMostPieces) {
        std::size_t best = 0;
        long bestWaste = -1;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            const Piece &a = pieces[i], &b = pieces[i + 1];
            // The joined box also spans empty rows between the two. Columns 0 to 2 in one row and
            // 1 to 4 in the next join to 4 x 2 = 8 cells for 5, a waste of 3.
            const long joined = long(std::max(a.c1, b.c1) - std::min(a.c0, b.c0)) * (b.r1 - a.r0);
            const long waste = joined - long(a.c1 - a.c0) * (a.r1 - a.r0) - long(b.c1 - b.c0) * (b.r1 - b.r0);
            if (bestWaste < 0 || waste < bestWaste) bestWaste = waste, best = i;
        }
        // Only neighbours in row order are joined, so pieces never share a row and no pixel is
        // erased twice.
        Piece& a = pieces[best];
        const Piece& b = pieces[best + 1];
        a = {std::min(a.c0, b.c0), std::max(a.c1, b.c1), a.r0, b.r1};
        pieces.erase(pieces.begin() + std::ptrdiff_t(best) + 1);
    }
    // A part costs about what a few thousand pixels do: split only when a good share is left out.
    long kept = 0;
    for (const Piece& p : pieces) kept += long(p.c1 - p.c0) * (p.r1 - p.r0);
    // Splits when at most three quarters remain: of 16 cells, 12 kept are split and 13 are drawn
    // whole. With no pieces at all the result is true with no parts.
    if (kept * 4 > long(c1 - c0) * (r1 - r0) * 3) return false;
    for (const Piece& p : pieces) {
        // Parts follow cell borders, so they may reach past the rectangle asked about, but are cut
        // at the target's edge.
        const float px0 = float(p.c0 * size), px1 = float(std::min(p.c1 * size, width));
        const float py0 = float(p.r0 * size), py1 = float(std::min(p.r1 * size, height));
        parts.emplace_back(px0, py0, px1 - px0, py1 - py0);
    }
    return true;
}

}  // namespace engine

#pragma once
// Covers: rectangles of the current target that a later draw paints over entirely. Before a
// batch is sent, a queued draw lying wholly under a later cover is left out, and an upright
// quad that a cover overlaps is cut into the pieces round it (one when the cover reaches
// across it, up to four round a cover in its middle), so no pixel is filled twice for nothing.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/render/DrawQueue.h"

namespace engine {

class Occlusion {
public:
    Occlusion();
    // What is drawn after the first `before` queued draws replaces every pixel of box
    // (x0, y0, x1, y1 in the target's points).
    void add(const float box[4], std::size_t before);
    bool empty() const { return m_covers.empty(); }
    void clear() { m_covers.clear(); }
    // Marks the draws the covers hide and cuts quads (vertices, pixels and index counts); a quad
    // cut into several pieces gets their vertices at the end of `vertices`, four a piece.
    void apply(std::vector<DrawCommand>& draws, std::vector<Vertex>& vertices, const PixelSpace& space);

    // Pieces a quad may be cut into, and the least a cut must leave out (target pixels) to be
    // worth its extra quads.
    static constexpr int kMostPieces = 64;
    static constexpr float kLeastSaved = 1024;

private:
    struct Cover {
        float box[4];
        std::size_t before;  // hides draws queued before this one
    };
    struct Piece {
        float x0, y0, x1, y1;
    };
    // Cuts one queued quad round the active covers; false when nothing changed.
    bool cutQuad(DrawCommand& c, std::vector<Vertex>& vertices, const float clip[4], const PixelSpace& space);

    std::vector<Cover> m_covers;
    std::vector<const Cover*> m_active;
    std::vector<Piece> m_pieces, m_next;
    std::vector<std::pair<float, const Cover*>> m_order;  // the covers over a quad, largest overlap first
};

}  // namespace engine

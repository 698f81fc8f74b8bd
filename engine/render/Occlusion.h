#pragma once
// Covers: rectangles of the current target that a later draw paints over entirely. Before a
// batch is sent, a queued draw lying wholly under a later cover is left out, and a quad that
// reaches under one along a whole side is cut back to its edge, so no pixel is filled twice
// for nothing.
#include <cstddef>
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
    // Marks the draws the covers hide and cuts quads back (vertices and pixels).
    void apply(std::vector<DrawCommand>& draws, std::vector<Vertex>& vertices, const PixelSpace& space);

private:
    struct Cover {
        float box[4];
        std::size_t before;  // hides draws queued before this one
    };
    bool cutQuad(DrawCommand& c, Vertex* v, const float cover[4], const PixelSpace& space);

    std::vector<Cover> m_covers;
    std::vector<const Cover*> m_active;
};

}  // namespace engine

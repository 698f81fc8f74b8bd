#include "engine/render/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace engine {

Occlusion::Occlusion() {
    m_covers.reserve(64);
    m_active.reserve(64);
}

void Occlusion::add(const float box[4], std::size_t before) {
    m_covers.push_back({{box[0], box[1], box[2], box[3]}, before});
}

// Cuts a quad back to the part outside a cover that spans it along a whole side. The new
// corners take the texture coordinates and colours they had in the whole quad.
bool Occlusion::cutQuad(DrawCommand& c, Vertex* v, const float cover[4], const PixelSpace& space) {
    float* box = c.box;
    auto lerp = [](const Vertex& a, const Vertex& b, float t) {
        auto mix = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (float(q) - float(p)) * t)); };
        return Vertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
                      mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
    };
    // Moves the edge of the quad lying at `from` (along axis) to `to`.
    auto moveEdge = [&](int axis, float from, float to) {
        Vertex w[4] = {v[0], v[1], v[2], v[3]};
        // Pairs of corners joined by a side along the axis: (0,1),(2,3) across x; (0,2),(1,3) across y.
        const int pairs[2][2] = {{axis == 0 ? 0 : 0, axis == 0 ? 1 : 2}, {axis == 0 ? 2 : 1, 3}};
        for (const auto& p : pairs) {
            const Vertex &a = w[p[0]], &b = w[p[1]];
            const float ca = axis == 0 ? a.x : a.y, cb = axis == 0 ? b.x : b.y;
            if (ca == cb) continue;
            const int moving = ca == from ? p[0] : p[1];
            const float t = (to - ca) / (cb - ca);
            Vertex n = lerp(a, b, t);
            // Exactly on the cover's edge, so no pixel between them is left out.
            (axis == 0 ? n.x : n.y) = to;
            v[moving] = n;
        }
    };
    const bool spansX = cover[0] <= box[0] && cover[2] >= box[2];
    const bool spansY = cover[1] <= box[1] && cover[3] >= box[3];
    bool cut = false;
    if (spansX) {
        if (cover[1] <= box[1] && cover[3] > box[1]) moveEdge(1, box[1], cover[3]), box[1] = cover[3], cut = true;
        else if (cover[3] >= box[3] && cover[1] < box[3]) moveEdge(1, box[3], cover[1]), box[3] = cover[1], cut = true;
    } else if (spansY) {
        if (cover[0] <= box[0] && cover[2] > box[0]) moveEdge(0, box[0], cover[2]), box[0] = cover[2], cut = true;
        else if (cover[2] >= box[2] && cover[0] < box[2]) moveEdge(0, box[2], cover[0]), box[2] = cover[0], cut = true;
    }
    if (cut) {
        const Vec2 outline[4] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[3].x, v[3].y}, {v[2].x, v[2].y}};
        c.pixels = space.pixelsOf(outline, 4);
    }
    return cut;
}

void Occlusion::apply(std::vector<DrawCommand>& draws, std::vector<Vertex>& vertices, const PixelSpace& space) {
    // Visible part of the target, in its points: a box reaching outside it counts only inside.
    float clip[4];
    space.visiblePoints(clip);
    constexpr std::size_t kMostCovers = 32;
    m_active.clear();
    std::size_t next = m_covers.size();
    for (std::size_t i = draws.size(); i-- > 0;) {
        while (next > 0 && m_covers[next - 1].before > i) {
            if (m_active.size() < kMostCovers) m_active.push_back(&m_covers[next - 1]);
            --next;
        }
        if (m_active.empty()) continue;
        DrawCommand& c = draws[i];
        for (const Cover* cover : m_active) {
            const float* k = cover->box;
            const float x0 = std::max(c.box[0], clip[0]), y0 = std::max(c.box[1], clip[1]);
            const float x1 = std::min(c.box[2], clip[2]), y1 = std::min(c.box[3], clip[3]);
            if (k[0] <= x0 && k[1] <= y0 && k[2] >= x1 && k[3] >= y1) {
                c.hidden = true;
                break;
            }
            if (c.quad && k[0] < c.box[2] && k[2] > c.box[0] && k[1] < c.box[3] && k[3] > c.box[1] &&
                axisAligned(&vertices[c.firstVertex]))
                cutQuad(c, &vertices[c.firstVertex], k, space);
        }
    }
}

}  // namespace engine

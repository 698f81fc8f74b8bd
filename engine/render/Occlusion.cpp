#include "engine/render/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace engine {

Occlusion::Occlusion() {
    m_covers.reserve(64);
    m_active.reserve(64);
    m_pieces.reserve(kMostPieces + 4);
    m_next.reserve(kMostPieces + 4);
    m_order.reserve(64);
}

void Occlusion::add(const float box[4], std::size_t before) {
    // Pictures laid side by side (the tiles of a strip) cover together what none covers alone:
    // where this cover and an earlier one share their other two sides and meet or overlap,
    // their union covers too, for what was queued before both.
    Cover joined{{box[0], box[1], box[2], box[3]}, before};
    bool grew = false;
    for (const Cover& c : m_covers) {
        const float* k = c.box;
        const float* j = joined.box;
        const bool rows = k[1] == j[1] && k[3] == j[3] && k[0] <= j[2] && j[0] <= k[2];
        const bool columns = k[0] == j[0] && k[2] == j[2] && k[1] <= j[3] && j[1] <= k[3];
        if (!rows && !columns) continue;
        const float u[4] = {std::min(k[0], j[0]), std::min(k[1], j[1]), std::max(k[2], j[2]), std::max(k[3], j[3])};
        // Nothing new when one holds the other.
        const float area = (u[2] - u[0]) * (u[3] - u[1]);
        if (area <= (j[2] - j[0]) * (j[3] - j[1]) || area <= (k[2] - k[0]) * (k[3] - k[1])) continue;
        joined = {{u[0], u[1], u[2], u[3]}, std::min(joined.before, c.before)};
        grew = true;
    }
    m_covers.push_back({{box[0], box[1], box[2], box[3]}, before});
    if (!grew) return;
    // Kept in the order of what they hide, which apply() relies on.
    auto at = std::upper_bound(m_covers.begin(), m_covers.end(), joined.before,
                               [](std::size_t b, const Cover& c) { return b < c.before; });
    m_covers.insert(at, joined);
}

bool Occlusion::cutQuad(DrawCommand& c, std::vector<Vertex>& vertices, const float clip[4], const PixelSpace& space) {
    const Vertex* v = &vertices[c.firstVertex];
    // A quad of one colour can be cut anywhere and shows the same; one shaded across is only
    // cut back along a side (its corners keep the colours they had there).
    const int most = sameColour(v) ? kMostPieces : 1;
    const float pixelArea = std::fabs(space.sx * space.sy);
    m_pieces.assign(1, Piece{c.box[0], c.box[1], c.box[2], c.box[3]});
    // The covers that hide most of it first: the pieces run out before the small ones matter.
    m_order.clear();
    for (const Cover* cover : m_active) {
        const float* k = cover->box;
        const float w = std::min(k[2], c.box[2]) - std::max(k[0], c.box[0]);
        const float h = std::min(k[3], c.box[3]) - std::max(k[1], c.box[1]);
        if (w > 0 && h > 0) m_order.push_back({w * h, cover});
    }
    std::sort(m_order.begin(), m_order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    bool cut = false;
    for (const auto& [area, cover] : m_order) {
        const float* k = cover->box;
        m_next.clear();
        bool changed = false;
        for (const Piece& p : m_pieces) {
            // The piece's visible part: what lies outside the target needs no cover.
            const float vx0 = std::max(p.x0, clip[0]), vy0 = std::max(p.y0, clip[1]);
            const float vx1 = std::min(p.x1, clip[2]), vy1 = std::min(p.y1, clip[3]);
            const float ox0 = std::max(vx0, k[0]), oy0 = std::max(vy0, k[1]);
            const float ox1 = std::min(vx1, k[2]), oy1 = std::min(vy1, k[3]);
            if (vx1 <= vx0 || vy1 <= vy0) continue;  // wholly outside: not drawn at all
            if (ox1 <= ox0 || oy1 <= oy0) {
                m_next.push_back(p);
                continue;
            }
            if (k[0] <= vx0 && k[1] <= vy0 && k[2] >= vx1 && k[3] >= vy1) {
                changed = true;  // wholly under the cover
                continue;
            }
            const std::size_t before = m_next.size();
            // The pieces round the cover that show in the target: below, above, left, right.
            auto keep = [&](float a0, float b0, float a1, float b1) {
                if (std::min(a1, clip[2]) > std::max(a0, clip[0]) && std::min(b1, clip[3]) > std::max(b0, clip[1]))
                    m_next.push_back({a0, b0, a1, b1});
            };
            const float my0 = std::max(p.y0, k[1]), my1 = std::min(p.y1, k[3]);
            if (k[1] > p.y0) keep(p.x0, p.y0, p.x1, k[1]);
            if (k[3] < p.y1) keep(p.x0, k[3], p.x1, p.y1);
            if (k[0] > p.x0) keep(p.x0, my0, k[0], my1);
            if (k[2] < p.x1) keep(k[2], my0, p.x1, my1);
            const bool worth = (ox1 - ox0) * (oy1 - oy0) * pixelArea >= kLeastSaved;
            if (!worth || m_next.size() - before > 1 + std::size_t(most - 1)) {
                m_next.resize(before);
                m_next.push_back(p);
                continue;
            }
            changed = true;
        }
        if (!changed) continue;
        if (m_next.size() > std::size_t(most)) continue;  // too many pieces: this cover is not used
        m_pieces.swap(m_next);
        cut = true;
        if (m_pieces.empty()) break;
    }
    if (!cut) return false;
    if (m_pieces.empty()) {
        c.hidden = true;
        return true;
    }
    const std::size_t count = m_pieces.size();
    // The indices are 16 bits: a queue about to run out of them keeps the quad whole.
    if (count > 1 && vertices.size() + 4 * count > 65532) return false;
    const Vertex whole[4] = {v[0], v[1], v[2], v[3]};
    Vertex* out = nullptr;
    if (count == 1) {
        out = &vertices[c.firstVertex];
    } else {
        c.firstVertex = uint32_t(vertices.size());
        vertices.resize(vertices.size() + 4 * count);
        out = &vertices[c.firstVertex];
    }
    c.vertexCount = uint32_t(4 * count);
    c.indexCount = uint32_t(6 * count);
    c.pixels = 0;
    c.box[0] = c.box[1] = 1e30f;
    c.box[2] = c.box[3] = -1e30f;
    for (const Piece& p : m_pieces) {
        const float box[4] = {p.x0, p.y0, p.x1, p.y1};
        cutUpright(whole, box, out);
        const Vec2 outline[4] = {{p.x0, p.y0}, {p.x1, p.y0}, {p.x1, p.y1}, {p.x0, p.y1}};
        c.pixels += space.pixelsOf(outline, 4);
        c.box[0] = std::min(c.box[0], p.x0), c.box[1] = std::min(c.box[1], p.y0);
        c.box[2] = std::max(c.box[2], p.x1), c.box[3] = std::max(c.box[3], p.y1);
        out += 4;
    }
    return true;
}

void Occlusion::apply(std::vector<DrawCommand>& draws, std::vector<Vertex>& vertices, const PixelSpace& space) {
    // Visible part of the target, in its points: a box reaching outside it counts only inside.
    float clip[4];
    space.visiblePoints(clip);
    constexpr std::size_t kMostCovers = 128;
    m_active.clear();
    std::size_t next = m_covers.size();
    for (std::size_t i = draws.size(); i-- > 0;) {
        while (next > 0 && m_covers[next - 1].before > i) {
            const Cover* cover = &m_covers[next - 1];
            if (m_active.size() < kMostCovers) {
                m_active.push_back(cover);
            } else {
                // Full: the larger cover hides more of what lies further down.
                auto area = [](const Cover* c) { return (c->box[2] - c->box[0]) * (c->box[3] - c->box[1]); };
                auto smallest = std::min_element(m_active.begin(), m_active.end(),
                                                 [&](const Cover* a, const Cover* b) { return area(a) < area(b); });
                if (area(*smallest) < area(cover)) *smallest = cover;
            }
            --next;
        }
        if (m_active.empty()) continue;
        DrawCommand& c = draws[i];
        const float x0 = std::max(c.box[0], clip[0]), y0 = std::max(c.box[1], clip[1]);
        const float x1 = std::min(c.box[2], clip[2]), y1 = std::min(c.box[3], clip[3]);
        bool overlapped = false;
        for (const Cover* cover : m_active) {
            const float* k = cover->box;
            if (k[0] <= x0 && k[1] <= y0 && k[2] >= x1 && k[3] >= y1) {
                c.hidden = true;
                break;
            }
            overlapped = overlapped || (k[0] < c.box[2] && k[2] > c.box[0] && k[1] < c.box[3] && k[3] > c.box[1]);
        }
        if (!c.hidden && overlapped && c.quad && c.vertexCount == 4 && axisAligned(&vertices[c.firstVertex]))
            cutQuad(c, vertices, clip, space);
    }
}

}  // namespace engine

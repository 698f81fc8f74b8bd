// The renderer's clips: scissor boxes, and clips that cut quads as they are queued.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

// Only the first eight levels have a slot, but the count grows past them, so pushes and pops stay
// paired and popClip can tell which levels have something to restore.
void Renderer::saveClip(Target& t) {
    if (t.savedCount < int(std::size(t.saved))) {
        Target::SavedClip& keep = t.saved[t.savedCount];
        std::copy(t.clip, t.clip + 4, keep.clip);
        keep.clipped = t.clipped;
        keep.cutting = t.cutting;
    }
    ++t.savedCount;
}

namespace {
// Edges go to the nearest pixel, so 10.4 to 20.6 becomes 10 to 21. The far edges are held at or
// above the near ones: a rectangle beyond the old clip gives an empty clip, not an inverted one.
void narrowClip(float clip[4], const Rect& px) {
    clip[0] = std::max(clip[0], std::floor(px.minX() + 0.5f));
    clip[1] = std::max(clip[1], std::floor(px.minY() + 0.5f));
    clip[2] = std::max(clip[0], std::min(clip[2], std::floor(px.maxX() + 0.5f)));
    clip[3] = std::max(clip[1], std::min(clip[3], std::floor(px.maxY() + 0.5f)));
}
}  // namespace

void Renderer::pushClip(const Rect& points) {
    if (m_targets.empty()) return;
    // GL applies the scissor box when a draw is sent, so what was queued under the old clip goes
    // out before it changes.
    flush();
    Target& t = m_targets.back();
    saveClip(t);
    narrowClip(t.clip, targetPixelRect(points));
    t.clipped = true;
    applyClip(t);
}

void Renderer::pushCutClip(const Rect& points) {
    if (m_targets.empty()) return;
    Target& t = m_targets.back();
    // Inside a scissor box, a narrower one is as cheap.
    if (t.clipped) {
        pushClip(points);
        return;
    }
    saveClip(t);
    narrowClip(t.clip, targetPixelRect(points));
    t.cutting = true;
}

// pushCutClip has already saved the outer clip and narrowed this one, so nothing is saved here and
// the same popClip undoes both.
void Renderer::scissorCuttingClip() {
    flush();
    Target& t = m_targets.back();
    t.clipped = true;
    applyClip(t);
}

void Renderer::popClip() {
    if (m_targets.empty() || m_targets.back().savedCount == 0) return;
    Target& t = m_targets.back();
    // What a cutting clip queued lies inside it already and goes out with what follows.
    const bool scissored = t.clipped;
    if (scissored) flush();
    --t.savedCount;
    if (t.savedCount < int(std::size(t.saved))) {
        const Target::SavedClip& keep = t.saved[t.savedCount];
        std::copy(keep.clip, keep.clip + 4, t.clip);
        t.clipped = keep.clipped;
        t.cutting = keep.cutting;
    }
    // A clip that only cut quads never touched GL state, so there is nothing to undo there.
    // Otherwise this sets the outer box again or turns the test off.
    if (scissored) applyClip(t);
}

// Works on the bounding box of the vertices, so a slanted shape whose box overlaps the clip's edge
// answers false even if the shape itself misses the clip. Merely touching an edge counts as
// outside.
bool Renderer::needsNoClip(const Vertex* v, std::size_t count) const {
    const Target& t = m_targets.back();
    const PixelSpace space = t.space();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = space.ox + v[i].x * space.sx, y = space.oy + v[i].y * space.sy;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const float* c = t.clip;
    const bool inside = x0 >= c[0] && y0 >= c[1] && x1 <= c[2] && y1 <= c[3];
    const bool outside = x1 <= c[0] || y1 <= c[1] || x0 >= c[2] || y0 >= c[3];
    return inside || outside;
}

bool Renderer::cutToClip(const Vertex v[4], Vertex out[4]) const {
    if (!axisAligned(v) || !sameColour(v)) return false;
    const Target& t = m_targets.back();
    const PixelSpace space = t.space();
    float clip[4];
    space.visiblePoints(clip);
    // Corners 0 and 1 give the x range, 0 and 2 the y range; min and max also take mirrored quads.
    float box[4] = {std::min(v[0].x, v[1].x), std::min(v[0].y, v[2].y), std::max(v[0].x, v[1].x),
                    std::max(v[0].y, v[2].y)};
    box[0] = std::max(box[0], clip[0]), box[1] = std::max(box[1], clip[1]);
    box[2] = std::min(box[2], clip[2]), box[3] = std::min(box[3], clip[3]);
    cutUpright(v, box, out);
    return true;
}

void Renderer::applyClip(const Target& t) {
    if (t.clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(t.clip[0]), GLint(t.clip[1]), GLsizei(std::max(0.f, t.clip[2] - t.clip[0])),
                  GLsizei(std::max(0.f, t.clip[3] - t.clip[1])));
        m_scissorOn = true;
    } else if (m_scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        m_scissorOn = false;
    }
}

}  // namespace engine

/*
 * Draws part of a sprite by cutting a convex polygon out of the unit square and mapping it onto
 * the sprite's texture rectangle. draw() turns the percentage into a rectangle or a pie fan in
 * sprite fractions, y upward, and drawPolygon() turns those points into transformed, textured
 * triangles. The sprite is never drawn as a node: it only supplies texture, rectangle, flips,
 * colour and blending. The setters clamp their input, so the geometry code can rely on fractions
 * within 0..1.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
constexpr float kTwoPi = 6.28318530718f;

// Angle of p around c, clockwise from straight up, in [0, 2π).
float clockAngle(Vec2 c, Vec2 p) {
    // The arguments are swapped from the usual atan2(y, x), which puts zero at straight up and
    // makes angles grow clockwise. A point directly left gives -π/2, which wraps to 3π/2.
    float a = std::atan2(p.x - c.x, p.y - c.y);
    return a < 0 ? a + kTwoPi : a;
}

// Where the ray from c at a clock angle leaves the unit square.
Vec2 squareExit(Vec2 c, float angle) {
    // Each edge the ray heads for gives a distance, and the nearest one wins. Directions within
    // 1e-6 of parallel are skipped to avoid dividing by almost zero. From (0.5, 0.5) at π/2 only
    // the right edge counts: t = 0.5, exit (1, 0.5).
    const float dx = std::sin(angle), dy = std::cos(angle);
    float t = std::numeric_limits<float>::max();
    if (dx > 1e-6f) t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -c.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -c.y / dy);
    return Vec2(clamp01(c.x + t * dx), clamp01(c.y + t * dy));
}
}  // namespace

bool ProgressTimer::init(Sprite* sprite) {
    if (!sprite) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    m_sprite = sprite;
    // The size is copied now; a null sprite leaves an empty size, and draw() then shows nothing.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    // NaN needs its own test because clamp would pass it through, and it would also slip past the
    // t <= 0 check in draw().
    m_percentage = std::isnan(percentage) ? 0 : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) { m_midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setBarChangeRate(Vec2 rate) { m_barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y)); }

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (m_sprite) m_sprite->setOpacity(opacity);
}

void ProgressTimer::setColor(Color3B color) {
    Node::setColor(color);
    if (m_sprite) m_sprite->setColor(color);
}

// Relies on draw() having checked that the sprite and its texture exist.
void ProgressTimer::drawPolygon(const Vec2* fractions, std::size_t count) {
    Texture2D* texture = m_sprite->getTexture();
    const Rect tr = m_sprite->getTextureRect();
    const float tw = texture->getContentSize().width, th = texture->getContentSize().height;
    if (tw <= 0 || th <= 0) return;
    // The sprite's own colour and opacity apply, times this node's cascaded opacity.
    const float alpha = displayedOpacity() * (m_sprite->getOpacity() / 255.0f);
    if (alpha <= 0 && m_sprite->getBlendFunc() == BlendFunc::premultiplied()) return;
    const Color3B c = m_sprite->getColor();
    const uint8_t a = uint8_t(alpha * 255 + 0.5f), r = uint8_t(c.r * alpha + 0.5f), g = uint8_t(c.g * alpha + 0.5f),
                  b = uint8_t(c.b * alpha + 0.5f);
    const AffineTransform& m = Renderer::instance().currentTransform();
    const Size size = m_contentSize;
    // The largest fan from draw() has seven points: centre, top, four corners and the exit.
    Vertex vertices[8];
    count = std::min<std::size_t>(count, 8);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 f = fractions[i];
        const Vec2 p = m.apply(Vec2(f.x * size.width, f.y * size.height));
        // A flip mirrors only the texture coordinate, so the bar or pie still fills in the same
        // direction.
        const float fu = m_sprite->isFlipX() ? 1 - f.x : f.x;
        const float fv = m_sprite->isFlipY() ? 1 - f.y : f.y;
        // Texture rows run top to bottom, so the bottom of the sprite samples the rect's last row.
        const float u = (tr.minX() + fu * tr.size.width) / tw, v = (tr.minY() + (1 - fv) * tr.size.height) / th;
        vertices[i] = {p.x, p.y, u, v, r, g, b, a};
    }
    // A fan of n points makes n - 2 triangles, so eight points need 18 indices.
    uint16_t indices[18];
    std::size_t n = 0;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        indices[n++] = 0;
        indices[n++] = uint16_t(i);
        indices[n++] = uint16_t(i + 1);
    }
    Renderer::instance().drawTriangles(vertices, count, indices, n, texture->getName(), m_sprite->getBlendFunc());
}

void ProgressTimer::draw() {
    if (!m_sprite || !m_sprite->getTexture() || !m_sprite->getTexture()->getName()) return;
    const float t = m_percentage / 100.0f;
    if (t <= 0) return;
    if (m_type == ProgressTimerType::Bar) {
        Vec2 mid = m_midpoint;
        if (m_reverse) {
            if (m_barChangeRate.x > 0) mid.x = 1 - mid.x;
            if (m_barChangeRate.y > 0) mid.y = 1 - mid.y;
        }
        // Along each axis the visible extent runs from full (rate 0) to t (rate 1), growing
        // out of the midpoint so that the midpoint keeps its place.
        const float ex = 1 - m_barChangeRate.x * (1 - t), ey = 1 - m_barChangeRate.y * (1 - t);
        // With t = 0.25, rate (1, 0) and midpoint x 0.5, ex is 0.25 and x0 is 0.375, so the bar
        // spans 0.375 to 0.625 at full height.
        const float x0 = mid.x * (1 - ex), y0 = mid.y * (1 - ey);
        const Vec2 quad[4] = {{x0, y0}, {x0 + ex, y0}, {x0 + ex, y0 + ey}, {x0, y0 + ey}};
        drawPolygon(quad, 4);
        return;
    }
    if (t >= 1) {
        const Vec2 quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        drawPolygon(quad, 4);
        return;
    }
    // A counter-clockwise sweep is the clockwise one mirrored left to right.
    const Vec2 centre(m_reverse ? 1 - m_midpoint.x : m_midpoint.x, m_midpoint.y);
    const float end = t * kTwoPi;
    Vec2 fan[8];
    std::size_t n = 0;
    fan[n++] = centre;
    fan[n++] = Vec2(centre.x, 1);
    // Corners already swept join the outline. With a central midpoint and t = 0.4 the sweep ends
    // at 144°, past the corners at 45° and 135°, so both are added and the fan closes at about
    // (0.86, 0) on the bottom edge.
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)})
        if (clockAngle(centre, corner) < end) fan[n++] = corner;
    fan[n++] = squareExit(centre, end);
    // Mirroring the finished fan also returns the centre to the real midpoint: 0.3 became 0.7
    // above and is 0.3 again here.
    if (m_reverse)
        for (std::size_t i = 0; i < n; ++i) fan[i].x = 1 - fan[i].x;
    drawPolygon(fan, n);
}

}  // namespace engine

#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Coverage.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    if (!s->initWithFile(file)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    if (!s->initWithTexture(texture)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, Rect rect) {
    auto* s = new Sprite();
    if (!s->initWithTexture(texture, rect)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    if (!s->initWithSpriteFrame(frame)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        logOnce("frame:" + name, "sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::instance().addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, Rect rect) {
    if (!texture) return false;
    init();
    m_texture = texture;
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    init();
    setDisplayFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    m_texture = texture;
    m_frameOffset = {};
    m_frameName.clear();
    if (texture) setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void Sprite::setTextureRect(Rect rect) {
    m_rect = rect;
    setContentSize(rect.size);
    m_quadRect = Rect(Vec2(), rect.size);
    m_quadDirty = true;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame->isRotated()) logOnce("rotated-frame", "sprite: rotated sprite frames are drawn unrotated");
    m_texture = frame->getTexture();
    m_rect = frame->getRect();
    m_frameName = frame->getName();
    Size original = frame->getOriginalSize();
    setContentSize(original);
    // Trimmed frames: centre the rect in the original size, then apply the offset.
    Vec2 origin((original.width - m_rect.size.width) / 2 + frame->getOffset().x,
                (original.height - m_rect.size.height) / 2 + frame->getOffset().y);
    m_frameOffset = origin;
    m_quadRect = Rect(origin, m_rect.size);
    m_quadDirty = true;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect;
}

SpriteFrame* Sprite::displayFrame() const {
    if (!m_texture) return nullptr;
    return SpriteFrame::create(m_texture.get(), m_rect, false, {}, getContentSize());
}

void Sprite::updateQuad() {
    m_quadDirty = false;
    if (!m_texture) return;
    // Rects are in texture points; a render target may hold more pixels than points.
    float tw = m_texture->getContentSize().width, th = m_texture->getContentSize().height;
    float left = m_rect.minX() / tw, right = m_rect.maxX() / tw;
    // Texture rows run top to bottom, so the quad's bottom edge samples the rect's bottom row.
    float bottom = m_rect.maxY() / th, top = m_rect.minY() / th;
    if (m_flipX) std::swap(left, right);
    if (m_flipY) std::swap(bottom, top);
    m_u0 = left; m_u1 = right; m_v0 = bottom; m_v1 = top;
}

namespace {
// Leaves dst as it is wherever the source is fully transparent (premultiplied zero).
bool keepsUnderTransparent(BlendFunc blend) {
    return blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_COLOR;
}

float lerp(float p, float q, float t) { return p + (q - p) * t; }

// How a sprite's picture lies on its quad and the quad in the target: parts of the picture
// (texture points, y down) as fractions of the quad (y up), and parts of the quad as boxes of
// the target's points.
struct QuadMap {
    const AffineTransform& m;
    Rect rect;  // the picture's part shown
    bool flipX, flipY;
    float x0, y0, x1, y1;      // the quad, in the sprite's space
    float region[4];           // the fractions of it drawn
    Texture2D* texture;

    // False when the rectangle misses the quad.
    bool toQuad(const Rect& t, float f[4]) const {
        f[0] = (t.minX() - rect.minX()) / rect.size.width;
        f[2] = (t.maxX() - rect.minX()) / rect.size.width;
        f[1] = (rect.maxY() - t.maxY()) / rect.size.height;
        f[3] = (rect.maxY() - t.minY()) / rect.size.height;
        if (flipX) f[0] = 1 - f[0], f[2] = 1 - f[2], std::swap(f[0], f[2]);
        if (flipY) f[1] = 1 - f[1], f[3] = 1 - f[3], std::swap(f[1], f[3]);
        f[0] = std::max(f[0], 0.0f), f[1] = std::max(f[1], 0.0f);
        f[2] = std::min(f[2], 1.0f), f[3] = std::min(f[3], 1.0f);
        return f[2] > f[0] && f[3] > f[1];
    }
    // Narrows fractions to the drawn region; false when nothing is left.
    bool clipToRegion(float f[4]) const {
        f[0] = std::max(f[0], region[0]), f[1] = std::max(f[1], region[1]);
        f[2] = std::min(f[2], region[2]), f[3] = std::min(f[3], region[3]);
        return f[2] > f[0] && f[3] > f[1];
    }
    // The part of the quad between fractions (for an upright quad).
    Rect box(const float f[4]) const {
        const Vec2 p = m.apply(Vec2(lerp(x0, x1, f[0]), lerp(y0, y1, f[1])));
        const Vec2 q = m.apply(Vec2(lerp(x0, x1, f[2]), lerp(y0, y1, f[3])));
        return Rect(std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(q.x - p.x), std::fabs(q.y - p.y));
    }
    static Rect solidBox(const void* self) {
        const QuadMap& map = *static_cast<const QuadMap*>(self);
        const Rect solid = map.texture->solidRect();
        float f[4];
        if (solid.size.width > 0 && solid.size.height > 0 && map.toQuad(solid, f) && map.clipToRegion(f))
            return map.box(f);
        return Rect();
    }
};
}  // namespace

void Sprite::draw() {
    if (!m_texture || !m_texture->getName()) return;
    if (m_quadDirty) updateQuad();
    float alpha = displayedOpacity();
    if (alpha <= 0 && m_blend == BlendFunc::premultiplied()) return;
    Renderer& renderer = Renderer::instance();
    const AffineTransform& m = renderer.currentTransform();
    const uint8_t a = uint8_t(alpha * 255 + 0.5f);
    const uint8_t r = uint8_t(m_color.r * alpha + 0.5f), g = uint8_t(m_color.g * alpha + 0.5f),
                  b = uint8_t(m_color.b * alpha + 0.5f);
    const float x0 = m_quadRect.minX(), x1 = m_quadRect.maxX(), y0 = m_quadRect.minY(), y1 = m_quadRect.maxY();
    if (!(x1 > x0 && y1 > y0) || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    // An opaque picture at full opacity replaces what is under it: blending would change nothing.
    const bool opaque = a == 255 && m_blend == BlendFunc::premultiplied() && m_texture->isOpaque();
    const BlendFunc blend = opaque ? BlendFunc::disabled() : m_blend;

    QuadMap map{m, m_rect, m_flipX, m_flipY, x0, y0, x1, y1, {0, 0, 1, 1}, m_texture.get()};
    if (m_drawRegion.size.width > 0 && m_drawRegion.size.height > 0) {
        // Only that part of the quad holds anything (the owner knows the rest is blank).
        map.region[0] = std::max(0.0f, (m_drawRegion.minX() - x0) / (x1 - x0));
        map.region[2] = std::min(1.0f, (m_drawRegion.maxX() - x0) / (x1 - x0));
        map.region[1] = std::max(0.0f, (m_drawRegion.minY() - y0) / (y1 - y0));
        map.region[3] = std::min(1.0f, (m_drawRegion.maxY() - y0) / (y1 - y0));
        if (map.region[2] <= map.region[0] || map.region[3] <= map.region[1]) return;
    }

    // Drawing happens on the GL thread only: one set of scratch lists serves every sprite.
    static std::vector<Vertex> quads;
    static std::vector<Rect> opaqueBoxes, contentBoxes;
    quads.clear(), opaqueBoxes.clear(), contentBoxes.clear();
    // The part of the quad between fractions f; the same texels land on the same places.
    auto piece = [&](const float f[4]) {
        const float px0 = lerp(x0, x1, f[0]), px1 = lerp(x0, x1, f[2]);
        const float py0 = lerp(y0, y1, f[1]), py1 = lerp(y0, y1, f[3]);
        const float u0 = lerp(m_u0, m_u1, f[0]), u1 = lerp(m_u0, m_u1, f[2]);
        const float v0 = lerp(m_v0, m_v1, f[1]), v1 = lerp(m_v0, m_v1, f[3]);
        const Vec2 p0 = m.apply(Vec2(px0, py0)), p1 = m.apply(Vec2(px1, py0)), p2 = m.apply(Vec2(px0, py1)),
                   p3 = m.apply(Vec2(px1, py1));
        quads.push_back({p0.x, p0.y, u0, v0, r, g, b, a});
        quads.push_back({p1.x, p1.y, u1, v0, r, g, b, a});
        quads.push_back({p2.x, p2.y, u0, v1, r, g, b, a});
        quads.push_back({p3.x, p3.y, u1, v1, r, g, b, a});
    };

    Coverage coverage;
    coverage.blend = m_blend;
    coverage.fullStrength = a == 255;
    coverage.upright = m.b == 0 && m.c == 0;
    const std::vector<Rect>& content = m_texture->contentRects();
    // Only the parts of a large picture that are not fully transparent need drawing.
    const bool inParts = !content.empty() && keepsUnderTransparent(blend);
    if (!inParts) piece(map.region);
    for (const Rect& t : content) {
        float f[4];
        if (!map.toQuad(t, f)) continue;
        if (coverage.upright) contentBoxes.push_back(map.box(f));
        if (inParts && map.clipToRegion(f)) piece(f);
    }
    if (coverage.upright) {
        coverage.drawn = map.box(map.region);
        if (coverage.fullStrength)
            for (const Rect& t : m_texture->opaqueRects()) {
                float f[4];
                if (map.toQuad(t, f)) opaqueBoxes.push_back(map.box(f));
            }
        coverage.opaque = &opaqueBoxes;
        if (!content.empty()) coverage.content = &contentBoxes;
        coverage.solid = &QuadMap::solidBox;
        coverage.picture = &map;
    }
    renderer.drawPicture(quads.data(), quads.size() / 4, m_texture->getName(), blend, coverage);
}

}  // namespace engine

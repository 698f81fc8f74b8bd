#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"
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
    float x0 = m_quadRect.minX(), x1 = m_quadRect.maxX(), y0 = m_quadRect.minY(), y1 = m_quadRect.maxY();
    float u0 = m_u0, u1 = m_u1, v0 = m_v0, v1 = m_v1;
    if (m_drawRegion.size.width > 0 && m_drawRegion.size.height > 0 && x1 > x0 && y1 > y0) {
        // The same texels land on the same places; only the blank rest of the quad goes.
        const float cx0 = std::max(x0, m_drawRegion.minX()), cx1 = std::min(x1, m_drawRegion.maxX());
        const float cy0 = std::max(y0, m_drawRegion.minY()), cy1 = std::min(y1, m_drawRegion.maxY());
        if (cx1 <= cx0 || cy1 <= cy0) return;
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        const float tu0 = (cx0 - x0) / (x1 - x0), tu1 = (cx1 - x0) / (x1 - x0);
        const float tv0 = (cy0 - y0) / (y1 - y0), tv1 = (cy1 - y0) / (y1 - y0);
        u0 = lerp(m_u0, m_u1, tu0);
        u1 = lerp(m_u0, m_u1, tu1);
        v0 = lerp(m_v0, m_v1, tv0);
        v1 = lerp(m_v0, m_v1, tv1);
        x0 = cx0, x1 = cx1, y0 = cy0, y1 = cy1;
    }
    Vertex v[4];
    const Vec2 p0 = m.apply(Vec2(x0, y0)), p1 = m.apply(Vec2(x1, y0)), p2 = m.apply(Vec2(x0, y1)),
               p3 = m.apply(Vec2(x1, y1));
    v[0] = {p0.x, p0.y, u0, v0, r, g, b, a};
    v[1] = {p1.x, p1.y, u1, v0, r, g, b, a};
    v[2] = {p2.x, p2.y, u0, v1, r, g, b, a};
    v[3] = {p3.x, p3.y, u1, v1, r, g, b, a};
    // An opaque picture at full opacity replaces what is under it: blending would change nothing.
    const bool opaque = a == 255 && m_blend == BlendFunc::premultiplied() && m_texture->isOpaque();
    renderer.drawQuad(v, m_texture->getName(), opaque ? BlendFunc::disabled() : m_blend);
}

}  // namespace engine

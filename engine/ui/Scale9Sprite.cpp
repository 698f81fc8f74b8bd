/*
 * Draws a texture region as up to nine quads so that it can be stretched without distorting its
 * corners. The ways to create a sprite from a picture meet in initWithTextureRect, which stores
 * the region, cuts it and takes its size as the first drawn size. Cuts are kept relative to the
 * region, and draw combines them with the current content size each time, so resizing needs no
 * other update. Insets count from the top while node space counts from the bottom, and draw does
 * that flip.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// The first reference is released on failure and passed to the autorelease pool on success, so the
// caller gets either null or a sprite it does not own.
template <class Init>
Scale9Sprite* build(Init init) {
    auto* s = new Scale9Sprite();
    if (!init(s)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

}  // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& file, Rect capInsets) {
    return build([&](Scale9Sprite* s) { return s->initWithFile(file, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, Rect capInsets) {
    return build([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, Rect capInsets) {
    return build([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

bool Scale9Sprite::init() {
    // With a middle anchor the sprite's position names its centre, and a resize grows it evenly to
    // all sides.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, Rect capInsets) {
    // A picture registered at run time under a key is found before the file system is asked.
    TextureCache& cache = TextureCache::instance();
    Texture2D* texture = cache.textureForKey(file);
    if (!texture) texture = cache.addImage(file);
    if (!texture) return false;  // the cache has logged the file
    Size s = texture->getContentSize();
    return initWithTextureRect(texture, Rect(0, 0, s.width, s.height), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, Rect capInsets) {
    if (!frame || !frame->getTexture()) {
        logOnce("scale9-null-frame", "scale9 sprite: no sprite frame");
        return false;
    }
    // This is only a notice: the sprite is still built from the frame's rectangle as it stands.
    if (frame->isRotated()) logOnce("scale9-rotated", "scale9 sprite: rotated sprite frames are drawn unrotated");
    return initWithTextureRect(frame->getTexture(), frame->getRect(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, Rect capInsets) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        // The name is part of the key, so one missing frame does not silence the message about
        // another.
        logOnce("scale9-frame:" + name, "scale9 sprite: no sprite frame named %s", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithTextureRect(Texture2D* texture, Rect rect, Rect capInsets) {
    init();
    m_texture = texture;
    // The region has to be known before setCapInsets, which takes its thirds and its limits from
    // m_rect.
    m_rect = rect;
    m_requestedInsets = capInsets;
    setCapInsets(capInsets);
    setContentSize(rect.size);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return;
    // Read before the texture is replaced; afterwards a first picture could not be told from a
    // change of picture.
    const bool hadPicture = m_texture != nullptr;
    m_texture = frame->getTexture();
    m_rect = frame->getRect();
    // Cuts again from the requested insets, not the effective ones. With no request, a change from
    // a region 90 wide to one 60 wide moves the slice width from 30 to 20; reusing the old result
    // would keep 30.
    setCapInsets(m_requestedInsets);
    if (!hadPicture) setContentSize(m_rect.size);
}

void Scale9Sprite::setCapInsets(Rect capInsets) {
    m_requestedInsets = capInsets;
    const float w = m_rect.size.width, h = m_rect.size.height;
    // One empty dimension is enough to fall back to thirds on both axes: a 90 x 30 region gets a
    // centre of 30 x 10 at (30, 10).
    if (capInsets.size.width <= 0 || capInsets.size.height <= 0) {
        m_capInsets = Rect(w / 3, h / 3, w / 3, h / 3);
        return;
    }
    // Insets reaching outside the picture would give negative slices; keep them inside.
    const float x = std::clamp(capInsets.origin.x, 0.0f, w), y = std::clamp(capInsets.origin.y, 0.0f, h);
    // The origin is limited first, then the size to what is left. In a region 60 wide, x = 20 with
    // width 50 becomes width 40 and leaves no right cap.
    m_capInsets = Rect(x, y, std::min(capInsets.size.width, w - x), std::min(capInsets.size.height, h - y));
}

namespace {

// Splits a length into the three slice lengths. When the target is shorter than both caps
// together the caps shrink in proportion and the middle vanishes, rather than overlapping.
void slices(float target, float capLow, float capHigh, float out[3]) {
    const float caps = capLow + capHigh;
    if (target >= caps) {
        out[0] = capLow;
        out[1] = target - caps;
        out[2] = capHigh;
    } else {
        const float k = caps > 0 ? target / caps : 0;
        out[0] = capLow * k;
        out[1] = 0;
        out[2] = capHigh * k;
    }
}

}  // namespace

void Scale9Sprite::draw() {
    if (!m_texture || !m_texture->getName()) return;
    const float alpha = displayedOpacity();
    // With premultiplied blending a fully transparent quad changes nothing and can be skipped;
    // another blend function might still alter the target.
    if (alpha <= 0 && m_blend == BlendFunc::premultiplied()) return;
    const float tw = m_texture->getContentSize().width, th = m_texture->getContentSize().height;
    // Both are divisors for the texture coordinates below.
    if (tw <= 0 || th <= 0) return;

    // Source slices: columns left to right, rows bottom to top (the picture's rows run top down).
    const float srcLeft = m_capInsets.minX(), srcRight = m_rect.size.width - m_capInsets.maxX();
    const float srcTop = m_capInsets.minY(), srcBottom = m_rect.size.height - m_capInsets.maxY();
    const float srcCol[4] = {m_rect.minX(), m_rect.minX() + m_capInsets.minX(), m_rect.minX() + m_capInsets.maxX(),
                             m_rect.maxX()};
    // Runs from the region's lower edge to its upper one, to match dstRow. A region 60 high at y =
    // 0 with a centre 20 high at y = 10 gives 60, 30, 10, 0; drawn 100 high, dstRow is 0, 30, 90,
    // 100.
    const float srcRow[4] = {m_rect.maxY(), m_rect.minY() + m_capInsets.maxY(), m_rect.minY() + m_capInsets.minY(),
                             m_rect.minY()};
    float w[3], h[3];
    slices(m_contentSize.width, srcLeft, srcRight, w);
    slices(m_contentSize.height, srcBottom, srcTop, h);
    const float dstCol[4] = {0, w[0], w[0] + w[1], w[0] + w[1] + w[2]};
    const float dstRow[4] = {0, h[0], h[0] + h[1], h[0] + h[1] + h[2]};

    Renderer& renderer = Renderer::instance();
    const AffineTransform& m = renderer.currentTransform();
    // Colours are multiplied by the opacity here and rounded by the added half: red 200 at opacity
    // 0.5 becomes 100, and alpha becomes 128.
    const uint8_t a = uint8_t(alpha * 255 + 0.5f), r = uint8_t(m_color.r * alpha + 0.5f),
                  g = uint8_t(m_color.g * alpha + 0.5f), b = uint8_t(m_color.b * alpha + 0.5f);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Skips slices without area, such as a middle that vanished or a cap of width zero.
            if (dstCol[col + 1] <= dstCol[col] || dstRow[row + 1] <= dstRow[row]) continue;
            const float u0 = srcCol[col] / tw, u1 = srcCol[col + 1] / tw;
            const float v0 = srcRow[row] / th, v1 = srcRow[row + 1] / th;
            const Vec2 p0 = m.apply(Vec2(dstCol[col], dstRow[row])), p1 = m.apply(Vec2(dstCol[col + 1], dstRow[row])),
                       p2 = m.apply(Vec2(dstCol[col], dstRow[row + 1])),
                       p3 = m.apply(Vec2(dstCol[col + 1], dstRow[row + 1]));
            // Corners go bottom left, bottom right, top left, top right, already moved by the
            // current transform.
            Vertex v[4] = {{p0.x, p0.y, u0, v0, r, g, b, a},
                           {p1.x, p1.y, u1, v0, r, g, b, a},
                           {p2.x, p2.y, u0, v1, r, g, b, a},
                           {p3.x, p3.y, u1, v1, r, g, b, a}};
            renderer.drawQuad(v, m_texture->getName(), m_blend);
        }
    }
}

}  // namespace engine

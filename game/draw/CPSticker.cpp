/*
 * Bakes a sprite's outline and shadow into render textures and stacks them behind it. The setters
 * for sprite, border and shadow store their value and run reload(), which detaches the old parts,
 * bakes the outline from the sprite's silhouette and the shadow from the outlined shape, sizes the
 * node to hold both, and adds the parts back. Tinting needs no new bake.
 */
#include "game/draw/CPSticker.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/GL.h"

namespace VimbleDraw {
namespace {

using engine::RenderTexture;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

// A render texture's size in points (the texture node itself keeps no content size).
Size bakedSize(const RenderTexture* texture) { return texture->getSprite()->getContentSize(); }

// The sprite's shape filled with colour, in proportion to its alpha; null for an empty sprite.
RenderTexture* silhouette(Sprite* sprite, engine::Color4F color) {
    // The sprite itself is drawn into the texture, so what the drawing changes is saved here and
    // put back afterwards.
    const bool ignoreAnchor = sprite->isIgnoreAnchorPointForPosition();
    const Vec2 anchor = sprite->getAnchorPoint();
    const Vec2 position = sprite->getPosition();
    const bool visible = sprite->isVisible();
    const engine::BlendFunc blend = sprite->getBlendFunc();
    const Size size = sprite->getContentSize();

    // Fractions are cut off, so a sprite 120.6 points wide bakes at 120 and the texture is never
    // larger than the sprite.
    RenderTexture* texture = RenderTexture::create(int(size.width), int(size.height));
    // Nothing on the sprite has changed yet, so there is nothing to restore.
    if (!texture) return nullptr;
    // Textures hold premultiplied colour.
    texture->beginWithClear(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
    // Pixels the sprite does not cover would keep the full cleared colour, so it is centred to
    // span the whole texture, whatever its own anchor and position.
    sprite->ignoreAnchorPointForPosition(false);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setPosition(size.width / 2, size.height / 2);
    sprite->setVisible(true);
    // Keeps the cleared colour where the sprite is opaque, nothing where it is clear.
    sprite->setBlendFunc({GL_ZERO, GL_SRC_ALPHA});
    // With red at alpha 0.8 the clear leaves (0.8, 0, 0, 0.8); a sprite pixel of alpha 0.5 turns
    // that into (0.4, 0, 0, 0.4).
    sprite->visit();
    texture->end();

    sprite->ignoreAnchorPointForPosition(ignoreAnchor);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    sprite->setVisible(visible);
    sprite->setBlendFunc(blend);
    texture->setPosition(position);
    texture->setVisible(visible);
    return texture;
}

}  // namespace

CPSticker* CPSticker::create(Sprite* sprite, float borderWidth, engine::Color4F borderColor, Size shadowOffset,
                             engine::Color4F shadowColor) {
    auto* sticker = new CPSticker();
    if (!sticker->initWithSprite(sprite, borderWidth, borderColor, shadowOffset, shadowColor)) {
        sticker->release();
        return nullptr;
    }
    sticker->autorelease();
    return sticker;
}

CPSticker::~CPSticker() = default;

bool CPSticker::initWithSprite(Sprite* sprite, float borderWidth, engine::Color4F borderColor, Size shadowOffset,
                               engine::Color4F shadowColor) {
    if (!Sprite::init()) return false;
    m_pSprite = sprite;
    m_fBorderWidth = borderWidth;
    m_tBorderColor = borderColor;
    m_tShadowOffset = shadowOffset;
    m_tShadowColor = shadowColor;
    // Reports no failure, so a null sprite still gives a valid sticker, with nothing to draw and
    // zero size.
    reload();
    return true;
}

void CPSticker::setSprite(Sprite* sprite) {
    // Only a different sprite that is still our child is removed with cleanup; the same one is
    // left for reload() to detach and add back.
    if (m_pSprite && m_pSprite.get() != sprite && m_pSprite->getParent() == this) removeChild(m_pSprite.get(), true);
    m_pSprite = sprite;
    reload();
}

void CPSticker::setBorderWidth(float width) {
    if (width == m_fBorderWidth) return;
    m_fBorderWidth = width;
    reload();
}

void CPSticker::setBorderColor(engine::Color4F color) {
    if (color == m_tBorderColor) return;
    m_tBorderColor = color;
    reload();
}

void CPSticker::setShadowOffset(Size offset) {
    if (offset == m_tShadowOffset) return;
    m_tShadowOffset = offset;
    reload();
}

void CPSticker::setShadowColor(engine::Color4F color) {
    if (color == m_tShadowColor) return;
    m_tShadowColor = color;
    reload();
}

void CPSticker::setColor(engine::Color3B color) {
    Sprite::setColor(color);
    if (m_pSprite) m_pSprite->setColor(color);
    if (m_pBorderRenderTexture) m_pBorderRenderTexture->getSprite()->setColor(color);
    if (m_pShadowRenderTexture) m_pShadowRenderTexture->getSprite()->setColor(color);
}

void CPSticker::setBorderRenderTexture(RenderTexture* texture) {
    // Something may still draw the old picture this frame: let the pool drop it.
    if (m_pBorderRenderTexture) {
        // The extra reference lasts until the pool drains, so the texture outlives the assignment
        // below.
        m_pBorderRenderTexture->retain();
        m_pBorderRenderTexture->autorelease();
    }
    m_pBorderRenderTexture = texture;
}

void CPSticker::setShadowRenderTexture(RenderTexture* texture) {
    if (m_pShadowRenderTexture) {
        m_pShadowRenderTexture->retain();
        m_pShadowRenderTexture->autorelease();
    }
    m_pShadowRenderTexture = texture;
}

void CPSticker::reload() {
    // Detached without cleanup because the sprite comes back below; the parent check skips parts
    // not yet added or since moved elsewhere.
    for (Node* part : {static_cast<Node*>(m_pSprite.get()), static_cast<Node*>(m_pBorderRenderTexture.get()),
                       static_cast<Node*>(m_pShadowRenderTexture.get())})
        if (part && part->getParent() == this) removeChild(part, false);

    Sprite* sprite = m_pSprite.get();
    const float w = m_fBorderWidth;
    RenderTexture* border = nullptr;
    if (w != 0 && sprite) {
        if (RenderTexture* shape = silhouette(sprite, m_tBorderColor)) {
            const Size s = bakedSize(shape);
            // Room for the border on both sides: a 100 × 40 shape with width 3 bakes into 106 ×
            // 46, centred at (53, 23), and the copies just reach the edges.
            border = RenderTexture::create(int(s.width + 2 * w), int(s.height + 2 * w));
            if (border) {
                const Vec2 centre(w + s.width / 2, w + s.height / 2);
                border->begin();
                // Eighteen copies around a circle of the border's radius make the outline.
                for (int degrees = 0; degrees < 360; degrees += 20) {
                    const double a = degrees * M_PI / 180.0;
                    shape->setPosition(centre + Vec2(float(w * std::sin(a)), float(w * std::cos(a))));
                    shape->visit();
                }
                border->end();
                border->setPosition(sprite->getPosition());
                border->setVisible(sprite->isVisible());
            }
        }
    }
    // Stored even when null, which drops the old outline once the width is 0.
    setBorderRenderTexture(border);

    RenderTexture* shadow = nullptr;
    // Taken from the outline when there is one, so the shadow is as wide as the bordered shape.
    if (m_tShadowOffset != Size() && sprite)
        shadow = silhouette(border ? border->getSprite() : sprite, m_tShadowColor);
    setShadowRenderTexture(shadow);

    Size content;
    if (shadow) {
        const Size s = bakedSize(shadow);
        // The offset's size is added whatever its sign: a 106 × 46 shadow offset by (4, -6) needs
        // 110 × 52.
        content = Size(s.width + float(std::abs(int(m_tShadowOffset.width))),
                       s.height + float(std::abs(int(m_tShadowOffset.height))));
    } else if (border) {
        content = bakedSize(border);
    } else if (sprite) {
        content = sprite->getContentSize();
    }
    setContentSize(content);

    const float dx = m_tShadowOffset.width, dy = m_tShadowOffset.height;
    if (shadow) {
        // Shadow and picture move half the offset each way from the middle. In 110 × 52 with
        // offset (4, -6) the shadow's centre is (57, 23) and the outline's (53, 29), exactly the
        // offset apart, and both fit the box.
        shadow->setPosition((content.width + dx) / 2, (content.height + dy) / 2);
        addChild(shadow, 1);
    }
    if (border) {
        border->setPosition((content.width - dx) / 2, (content.height - dy) / 2);
        addChild(border, 2);
    }
    if (sprite) {
        // Shares the outline's centre, which relies on the sprite's anchor being its middle.
        sprite->setPosition((content.width - dx) / 2, (content.height - dy) / 2);
        addChild(sprite, 3);
    }
}

}  // namespace VimbleDraw

/*
 * Layers a car's paint job from render textures: a colour sprite at the bottom, a pattern texture
 * above it and the paint texture on top. attach() has to come first, since it stores the body,
 * paint and mask that the other methods read and makes the pattern texture to match. Strokes
 * change the paint, while flatten() draws the three layers back into it as one picture. Whenever
 * the paint is rebuilt, paintHidesLayersBeneath() follows, so its opaque rectangles match the new
 * content.
 */
#include "game/scenes/OrnamentPaint.h"

#include <cmath>
#include <vector>

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/CarNode.h"
#include "game/sprites/ToeSprite.h"

using namespace engine;

// The body and paint are kept as plain pointers, while the mask is held by a RefPtr. The paint
// must be stored before likePaint() runs, because that reads its size and position.
void OrnamentPaint::attach(ToeSprite* body, RenderTexture* paint, RefPtr<Sprite> bodyMask) {
    m_pBody = body;
    m_pPaint = paint;
    m_pBodyMask = std::move(bodyMask);
    // The pattern layer lies on the paint layer's box: the car's.
    m_pPattern = m_pPaint && m_pBody ? likePaint() : nullptr;
    if (m_pPattern) m_pBody->addChild(m_pPattern, -3);
}

RenderTexture* OrnamentPaint::likePaint() const {
    const Size box = m_pPaint->getSprite()->getContentSize();
    RenderTexture* rt = RenderTexture::create(int(box.width), int(box.height));
    if (rt) rt->setPosition(m_pPaint->getPosition());
    return rt;
}

Sprite* OrnamentPaint::colourLayer() const {
    return m_pBody ? dynamic_cast<Sprite*>(m_pBody->getChildByTag(CarNodeTag::kMaskPicture)) : nullptr;
}

// The under-picture is made visible just long enough to be drawn into the paint over the colour,
// then hidden again, so from then on it shows through the paint alone.
void OrnamentPaint::startAsArrived() {
    if (!m_pPaint) return;
    Node* under = m_pBody->getChildByTag(CarNodeTag::kUnderPicture);
    if (under) under->setVisible(true);
    m_pPaint->begin();
    if (Sprite* colour = colourLayer()) colour->visit();
    if (under) under->visit();
    m_pPaint->end();
    if (under) under->setVisible(false);
    paintHidesLayersBeneath();
}

// Maps the texture's opaque rectangles into paint points, flipping y. With an unscaled box from
// (10, 20) to (210, 120) and the origin at (10, 20), a rectangle spanning 10 to 40 down from the
// top gives y0 = 120 - 40 - 20 + 1 = 61 and y1 = 120 - 10 - 20 - 1 = 89.
void OrnamentPaint::paintHidesLayersBeneath() {
    Sprite* colour = colourLayer();
    if (!m_pPaint || !colour || !colour->getTexture() || colour->getOpacity() < 255) return;
    const Rect box = colour->boundingBox();
    const Size picture = colour->getContentSize(), paint = m_pPaint->getSprite()->getContentSize();
    if (picture.width <= 0 || picture.height <= 0) return;
    const float sx = box.size.width / picture.width, sy = box.size.height / picture.height;
    // The paint layer's lower-left corner in the body, where its points start.
    const Vec2 origin = m_pPaint->getPosition() - Vec2(paint.width / 2, paint.height / 2);
    std::vector<Rect> rects;
    for (const Rect& t : colour->getTexture()->opaqueRects()) {
        // The picture's rectangles run from its top; a point in from each side for sampling.
        const float x0 = box.minX() + t.minX() * sx - origin.x + 1, x1 = box.minX() + t.maxX() * sx - origin.x - 1;
        const float y0 = box.maxY() - t.maxY() * sy - origin.y + 1, y1 = box.maxY() - t.minY() * sy - origin.y - 1;
        // The inset takes two points off each dimension, so a rectangle 6 points wide just passes
        // with 4 left and one of 5 is dropped.
        if (x1 - x0 >= 4 && y1 - y0 >= 4) rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
    }
    m_pPaint->setOpaqueRects(rects);
}

void OrnamentPaint::clearPattern() {
    if (m_pPattern) m_pPattern->clear(0, 0, 0, 0);
}

void OrnamentPaint::tint(Color3B colour) {
    if (Sprite* layer = colourLayer()) layer->setColor(colour);
}

void OrnamentPaint::flatten() {
    if (!m_pPaint) return;
    // The scratch texture is needed because the paint is itself one of the layers drawn; it can be
    // cleared once the combined picture is finished elsewhere.
    RenderTexture* scratch = likePaint();
    if (!scratch) return;
    Sprite* colour = colourLayer();
    if (colour) colour->setVisible(true);
    scratch->begin();
    if (colour) colour->visit();
    if (m_pPattern) m_pPattern->visit();
    m_pPaint->visit();
    scratch->end();
    m_pPaint->clear(0, 0, 0, 0);
    m_pPaint->begin();
    scratch->visit();
    m_pPaint->end();
    paintHidesLayersBeneath();
}

void OrnamentPaint::layPattern(Sprite* picture) {
    if (!picture || !m_pPattern || !m_pPaint) return;
    // Right and top edges on the mask's, both centre-anchored.
    const Size body = m_pBody->getContentSize();
    const Vec2 c = m_pBodyMask ? m_pBodyMask->getPosition() : Vec2(body.width / 2, body.height / 2);
    const Size mask = m_pBodyMask ? m_pBodyMask->getContentSize() : body;
    const Size p = picture->getContentSize();
    // Example: a mask 400 wide centred at x = 300 ends at 500. A picture 500 wide goes to 300 - 50
    // = 250, and its right edge is also at 250 + 250 = 500.
    picture->setPosition(c.x - (p.width - mask.width) / 2, c.y - (p.height - mask.height) / 2);
    if (m_pBodyMask) m_pBodyMask->setBlendFunc(BlendFunc::mask());
    m_pPattern->beginWithClear(0, 0, 0, 0);
    m_pPaint->visit();
    picture->visit();
    // The mask is drawn last so that it clips the paint and the picture together.
    if (m_pBodyMask) m_pBodyMask->visit();
    m_pPattern->end();
}

// Without a paint layer the stickers are still removed, just not drawn. The list is emptied after
// the loop, so removing a node never disturbs the iteration.
void OrnamentPaint::fixStickers() {
    if (!m_pBody) return;
    auto& stickers = m_pBody->getSprites();
    if (m_pPaint) m_pPaint->begin();
    for (auto& held : stickers) {
        auto* sticker = dynamic_cast<Node*>(held.get());
        if (!sticker) continue;
        if (m_pPaint) sticker->visit();
        sticker->removeFromParentAndCleanup(true);
    }
    if (m_pPaint) {
        if (m_pBodyMask) {
            m_pBodyMask->setBlendFunc(BlendFunc::mask());
            m_pBodyMask->visit();
        }
        m_pPaint->end();
        // The stickers only add to it, and the mask keeps the car's opaque part as it was.
        paintHidesLayersBeneath();
    }
    stickers.clear();
}

void OrnamentPaint::stroke(Vec2 from, Vec2 to, Sprite* eraser) {
    if (!m_pPaint || !eraser) return;
    const Vec2 d = to - from;
    const float dist = std::hypot(d.x, d.y);
    // One stamp per point of distance keeps the stroke continuous; the stamp at `to` itself
    // opens the next segment.
    m_pPaint->begin();
    // A distance of 3.7 gives 3 stamps, at 0, 1 and 2 points from the start. Below one point there
    // are none, so the division by dist never meets zero.
    const int stamps = int(std::floor(dist));
    for (int i = 0; i < stamps; ++i) {
        eraser->setPosition(from + d * (float(i) / dist));
        eraser->visit();
    }
    m_pPaint->end();
}

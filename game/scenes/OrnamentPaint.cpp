// The decoration car's paint job: the brushes erase the top paint layer to uncover the tinted
// colour layer or the pattern layer beneath it; flattening bakes what is visible back into the
// paint layer, so each new colour or pattern goes on over the previous result.
#include <cmath>
#include <cstdio>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/CarNode.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/sprites/ToeSprite.h"

using namespace engine;

namespace {
std::string numbered(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}
}  // namespace

RenderTexture* OrnamentCarScene::sameBoxTexture(const RenderTexture* like) {
    const Size box = like->getSprite()->getContentSize();
    RenderTexture* rt = RenderTexture::create(int(box.width), int(box.height));
    if (rt) rt->setPosition(like->getPosition());
    return rt;
}

Sprite* OrnamentCarScene::colourLayer() const {
    return dynamic_cast<Sprite*>(m_pCarSprite->getChildByTag(CarNodeTag::kMaskPicture));
}

Vec2 OrnamentCarScene::maskCentre() const {
    if (m_pBodyMask) return m_pBodyMask->getPosition();
    const Size body = m_pCarSprite->getContentSize();
    return Vec2(body.width / 2, body.height / 2);
}

void OrnamentCarScene::initRenderTextureLayer() {
    if (!m_pPaintTexture) return;
    Node* under = m_pCarSprite->getChildByTag(CarNodeTag::kUnderPicture);
    if (under) under->setVisible(true);
    m_pPaintTexture->begin();
    if (Sprite* colour = colourLayer()) colour->visit();
    if (under) under->visit();
    m_pPaintTexture->end();
    if (under) under->setVisible(false);
}

void OrnamentCarScene::setNewColor() {
    if (m_pPatternTexture) m_pPatternTexture->clear(0, 0, 0, 0);
}

void OrnamentCarScene::changeColorRenderTexture(int n) {
    if (m_nSelectedCategory != kColour) return;
    if (Sprite* colour = colourLayer()) colour->setColor(setNailPolishColor(n));
}

void OrnamentCarScene::flattenPaint() {
    if (!m_pPaintTexture) return;
    RenderTexture* scratch = sameBoxTexture(m_pPaintTexture);
    if (!scratch) return;
    Sprite* colour = colourLayer();
    if (colour) colour->setVisible(true);
    scratch->begin();
    if (colour) colour->visit();
    if (m_pPatternTexture) m_pPatternTexture->visit();
    m_pPaintTexture->visit();
    scratch->end();
    m_pPaintTexture->clear(0, 0, 0, 0);
    m_pPaintTexture->begin();
    scratch->visit();
    m_pPaintTexture->end();
}

void OrnamentCarScene::loadPattern(int n) {
    const std::string file = numbered("peihui_%d.png", n);
    Sprite* pattern = loadSprite(file);
    if (!pattern || !m_pPatternTexture || !m_pPaintTexture) return;
    // Right and top edges on the mask's, both centre-anchored.
    const Vec2 c = maskCentre();
    const Size mask = m_pBodyMask ? m_pBodyMask->getContentSize() : m_pCarSprite->getContentSize();
    const Size p = pattern->getContentSize();
    pattern->setPosition(c.x - (p.width - mask.width) / 2, c.y - (p.height - mask.height) / 2);
    if (m_pBodyMask) m_pBodyMask->setBlendFunc(BlendFunc::mask());
    m_pPatternTexture->beginWithClear(0, 0, 0, 0);
    m_pPaintTexture->visit();
    pattern->visit();
    if (m_pBodyMask) m_pBodyMask->visit();
    m_pPatternTexture->end();
}

KXTouchableSprite* OrnamentCarScene::makeBrush(const char* file) {
    KXTouchableSprite* brush = KXTouchableSprite::spriteWithFileName(file);
    if (!brush) return nullptr;  // logged by the sprite
    brush->setAnchorPoint(Vec2(0.156f, 0.769f));
    // The tip paints, so the tip goes under the finger wherever the brush is taken.
    brush->setHeldAtAnchor(true);
    brush->setPosition(1.5f * m_tDesignSize.width, 0.7f * m_tDesignSize.height);
    m_pToolLayer->addChild(brush, 7);
    brush->setDelegate(this);
    return brush;
}

void OrnamentCarScene::initRanSeTool() {
    if (m_pRanSeTool) return;
    m_pRanSeTool = makeBrush("penqishuazi.png");
    if (!m_pRanSeTool) return;
    m_pRanSeToolTip = loadSprite("penqishuaziys.png");
    if (m_pRanSeToolTip) {
        const Size s = m_pRanSeTool->getContentSize();
        m_pRanSeToolTip->setPosition(s.width / 2, s.height / 2);
        m_pRanSeTool->addChild(m_pRanSeToolTip, 2);
    }
}

void OrnamentCarScene::initPenHuiTool() {
    if (!m_pPenHuiTool) m_pPenHuiTool = makeBrush("tuanshuazi.png");
}

void OrnamentCarScene::addSticker(int n) {
    const std::string file = numbered("tuan_%d.png", n);
    KXTouchableSprite* sticker = KXTouchableSprite::spriteWithFileName(file.c_str());
    if (!sticker) return;  // logged by the sprite
    const Size body = m_pCarSprite->getContentSize();
    sticker->setPosition(body.width / 2, body.height / 2);
    m_pCarNode->addChild(sticker, 20);
    sticker->setDelegate(this);
    playActionSound("sticker.wav");
    m_pCarSprite->getSprites().emplace_back(sticker);
}

void OrnamentCarScene::fixStickers() {
    auto& stickers = m_pCarSprite->getSprites();
    if (m_pPaintTexture) m_pPaintTexture->begin();
    for (auto& held : stickers) {
        auto* sticker = dynamic_cast<Node*>(held.get());
        if (!sticker) continue;
        if (m_pPaintTexture) sticker->visit();
        sticker->removeFromParentAndCleanup(true);
    }
    if (m_pPaintTexture) {
        if (m_pBodyMask) {
            m_pBodyMask->setBlendFunc(BlendFunc::mask());
            m_pBodyMask->visit();
        }
        m_pPaintTexture->end();
    }
    stickers.clear();
}

Vec2 OrnamentCarScene::toBodySpace(const Node* sprite) const {
    const Node* parent = sprite->getParent();
    const Vec2 world = parent ? parent->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    return m_pCarSprite->convertToNodeSpace(world);
}

void OrnamentCarScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    // The finger owns the brush now: a slide still running would pull it away.
    if (sprite == m_pRanSeTool || sprite == m_pPenHuiTool) sprite->stopAllActions();
    m_tLastPaintPoint = toBodySpace(sprite);
}

void OrnamentCarScene::didMoveSprite(KXTouchableSprite* sprite) {
    const bool positioned = m_nSelectedCategory >= kColour && m_nSelectedCategory <= kSticker;
    const Vec2 p = positioned ? toBodySpace(sprite) : Vec2(0, 0);
    const Vec2 d = p - m_tLastPaintPoint;
    const float dist = std::hypot(d.x, d.y);
    const bool brush = sprite == m_pRanSeTool || sprite == m_pPenHuiTool;
    const bool painting = m_nSelectedCategory == kColour || m_nSelectedCategory == kPattern;
    if (brush && painting && dist > 1 && m_pPaintTexture && m_pEraser) {
        // One stamp per point of distance keeps the stroke continuous; the stamp at p itself
        // opens the next segment.
        m_pPaintTexture->begin();
        const int stamps = int(std::floor(dist));
        for (int i = 0; i < stamps; ++i) {
            m_pEraser->setPosition(m_tLastPaintPoint + d * (float(i) / dist));
            m_pEraser->visit();
        }
        m_pPaintTexture->end();
        m_tToolSound.moved("roller.wav");
    }
    m_tLastPaintPoint = p;
}

void OrnamentCarScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    m_tToolSound.stop();
    if (sprite == m_pRanSeTool || sprite == m_pPenHuiTool) sprite->setPosition(brushRestPosition());
    else playActionSound("sticker.wav");  // a sticker put down in its new place
}

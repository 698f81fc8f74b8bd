/*
 * Builds a panel that can take any size from one picture, using three nine-slice children: the
 * full picture, and two copies of its lower half. init creates all three once; setLook then only
 * shows, sizes and places them, so changing the look adds no nodes. applyPlan goes through setLook
 * first and then moves the panel and the chooser's own nodes to match.
 */
#include "game/draw/ChooserPanel.h"

#include <algorithm>

#include "engine/render/SpriteFrame.h"
#include "game/draw/ChooserLayout.h"

namespace VimbleDraw {
namespace {

constexpr int kBehind = -1000;  // under everything the panel holds

}  // namespace

bool ChooserPanel::init(const std::string& file) {
    if (!engine::Node::init()) return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pFull = engine::Scale9Sprite::create(file);
    // Without the picture an empty sprite stands in, and the halves do the same below, so setLook
    // uses all three pointers unchecked.
    if (m_pFull) m_pFull->setCapInsets(panelCapInsets(m_pFull->getOriginalSize()));
    else m_pFull = engine::Scale9Sprite::create();
    addChild(m_pFull, kBehind);
    // The lower half has the side and bottom borders and no strip; it stretches above its
    // rounded corners.
    engine::Texture2D* picture = m_pFull->getTexture();
    const engine::Size whole = m_pFull->getOriginalSize();
    for (engine::Scale9Sprite** half : {&m_pLower, &m_pUpper}) {
        engine::SpriteFrame* frame =
            picture ? engine::SpriteFrame::create(picture, engine::Rect(0, whole.height / 2, whole.width, whole.height / 2))
                    : nullptr;
        // The borders shrink for small pictures so that a stretchable middle remains: a 120 by 100
        // picture gives side 30 and bottom 25, hence a middle 60 wide and 50 - 1 - 25 = 24 high.
        const float side = std::min(30.0f, whole.width / 3), bottom = std::min(30.0f, whole.height / 4);
        *half = frame ? engine::Scale9Sprite::createWithSpriteFrame(
                            frame, engine::Rect(side, 1, whole.width - 2 * side, whole.height / 2 - 1 - bottom))
                      : nullptr;
        if (!*half) *half = engine::Scale9Sprite::create();
        addChild(*half, kBehind);
    }
    // setLook places the sprites by their lower-left corners, and the upper half is mirrored about
    // that same edge.
    for (engine::Scale9Sprite* look : {m_pFull, m_pLower, m_pUpper}) look->setAnchorPoint(engine::Vec2(0, 0));
    m_pUpper->setScaleY(-1);
    setLook(whole, true);
    return true;
}

void ChooserPanel::setLook(engine::Size size, bool strip) {
    m_bStrip = strip;
    setContentSize(size);
    m_pFull->setVisible(strip);
    m_pFull->setPreferredSize(size);
    m_pFull->setPosition(0, 0);
    const engine::Size half(size.width, size.height / 2);
    m_pLower->setVisible(!strip);
    m_pUpper->setVisible(!strip);
    m_pLower->setPreferredSize(half);
    m_pUpper->setPreferredSize(half);
    m_pLower->setPosition(0, 0);
    // Turned over about its lower edge, which lies at the top.
    m_pUpper->setPosition(0, size.height);
}

void ChooserPanel::applyPlan(const ChooserPlan& plan, engine::Node* close, engine::Node* title,
                             engine::Node* stars) {
    setLook(plan.panel, plan.strip);
    setPosition(plan.centre);
    // The close button's place is an offset from this corner, while the title's is used as it
    // stands. A 200 by 100 panel centred at (400, 300) has its corner at (300, 250).
    const engine::Vec2 corner = plan.centre - engine::Vec2(plan.panel.width / 2, plan.panel.height / 2);
    if (close) close->setPosition(corner + plan.close);
    if (title) {
        title->setPosition(plan.title);
        title->setVisible(plan.header);
    }
    if (stars) {
        stars->setPosition(plan.title.x, plan.title.y + 2);
        stars->setVisible(plan.header);
    }
}

}  // namespace VimbleDraw

#include "game/draw/DrawStampsMenu.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "game/draw/CPMenuControlButton.h"
#include "game/draw/CPSticker.h"
#include "game/draw/DrawUiKit.h"
#include "game/draw/StarsBar.h"
#include "game/support/Constants.h"
#include "game/support/SHLanguages.h"
#include "game/support/SHUtilities.h"

namespace VimbleDraw {

bool DrawStampsMenu::init() {
    if (!engine::Layer::init()) return false;
    setKeypadEnabled(true);
    const float s = DDConstant::s_scale;
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    setContentSize(size);

    engine::Sprite* panel = SHUtilities::spriteOrEmpty("DrawResources/ui/draw_uibg2.png");
    panel->setPosition(size.width / 2, size.height / 2 - 40 * s);
    addChild(panel, -999);
    const engine::Size p = panel->getContentSize();

    engine::Scale9Sprite* closeLook = frameScale9OrEmpty("draw_gbbtn.png");
    if (CPMenuControlButton* close = CPMenuControlButton::create(closeLook)) {
        close->setPreferredSize(closeLook->getOriginalSize());
        close->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        close->setPosition((size.width + p.width) / 2 - 15 * s, (size.height + p.height) / 2 - 45 * s);
        close->addTargetWithActionForControlEvents(this, &DrawStampsMenu::closeButtonPressedCallback,
                                                   engine::ControlEvent::TouchUpInside);
        addChild(close, 999);
    }

    engine::Label* title = engine::Label::create(SHSupports::SHLanguages::curLanguages()->valueForString("Stamp"),
                                                 "ChalkboardSE-Bold", 22 * s);
    if (title) title->setColor(engine::Color3B{255, 255, 255});
    if (CPSticker* sticker = CPSticker::create(title, 3 * s, engine::Color4F(0.42f, 0.15f, 0.04f, 1.0f),
                                               engine::Size(3 * s, -3 * s), engine::Color4F(0, 0, 0, 0.2f))) {
        sticker->setPosition(p.width / 2, p.height - 22 * s);
        panel->addChild(sticker);
    }

    StarsBar* stars = StarsBar::create();
    stars->setPosition(p.width / 2, p.height - 4 * s);
    panel->addChild(stars);

    m_pDrawStampsListLayer = DrawStampsListLayer::create(260 * s, 280 * s);
    if (!m_pDrawStampsListLayer) return false;
    m_pDrawStampsListLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pDrawStampsListLayer->setPosition(p.width / 2, p.height / 2 + 6 * s);
    m_pDrawStampsListLayer->setListener(this);
    m_pDrawStampsListLayer->setValueChangedSelector(selector(&DrawStampsMenu::drawStampsListLayerValueChangedCallback));
    panel->addChild(m_pDrawStampsListLayer);
    return true;
}

void DrawStampsMenu::setSelectedIndex(int index) {
    m_nSelectedIndex = index;
    m_pDrawStampsListLayer->setSelectedIndex(index);
}

void DrawStampsMenu::drawStampsListLayerValueChangedCallback(engine::Ref*) {
    setSelectedIndex(m_pDrawStampsListLayer->getSelectedIndex());
    engine::RefPtr<DrawStampsMenu> keep(this);
    notify(m_pListener, m_stampChangedSelector, this);
    notify(m_pListener, m_closeSelector, this);
}

void DrawStampsMenu::closeButtonPressedCallback(engine::Ref*, engine::ControlEvent) {
    notify(m_pListener, m_closeSelector, this);
}

void DrawStampsMenu::keyBackClicked() { notify(m_pListener, m_closeSelector, this); }

}  // namespace VimbleDraw

/*
 * Builds the stamp chooser and reports picks to a listener. The stars, title and grid hang on a
 * panel, the close button on the menu itself, and layoutFor places them all for a given area. A
 * pick sends the changed selector and then the close selector; the close button and the back key
 * send only the close one. The menu does not hide itself, which is left to the listener.
 */
#include "game/draw/DrawStampsMenu.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "game/draw/ChooserLayout.h"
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

    m_pPanel = ChooserPanel::create("DrawResources/ui/draw_uibg2.png");
    if (!m_pPanel) return false;
    addChild(m_pPanel, -999);

    engine::Scale9Sprite* closeLook = frameScale9OrEmpty("draw_gbbtn.png");
    // The close button and the title are optional and stay null if they cannot be made; a missing
    // panel or grid fails init.
    if (CPMenuControlButton* close = CPMenuControlButton::create(closeLook)) {
        close->setPreferredSize(atLeastAFinger(closeLook->getOriginalSize()));
        close->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        close->addTargetWithActionForControlEvents(this, &DrawStampsMenu::closeButtonPressedCallback,
                                                   engine::ControlEvent::TouchUpInside);
        addChild(close, 999);
        m_pCloseButton = close;
    }

    m_pStars = StarsBar::create();
    m_pPanel->addChild(m_pStars);
    engine::Label* title = engine::Label::create(SHSupports::SHLanguages::curLanguages()->valueForString("Stamp"),
                                                 "ChalkboardSE-Bold", 22 * s);
    if (title) title->setColor(engine::Color3B{255, 255, 255});
    if (CPSticker* sticker = CPSticker::create(title, 3 * s, engine::Color4F(0.42f, 0.15f, 0.04f, 1.0f),
                                               engine::Size(3 * s, -3 * s), engine::Color4F(0, 0, 0, 0.2f))) {
        m_pPanel->addChild(sticker);
        m_pTitle = sticker;
    }

    m_pDrawStampsListLayer = DrawStampsListLayer::create(kGridWidth * s, kGridHeight * s);
    if (!m_pDrawStampsListLayer) return false;
    m_pDrawStampsListLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pDrawStampsListLayer->setListener(this);
    m_pDrawStampsListLayer->setValueChangedSelector(selector(&DrawStampsMenu::drawStampsListLayerValueChangedCallback));
    m_pPanel->addChild(m_pDrawStampsListLayer);

    // A first layout for the whole window; the owner can call layoutFor again with a smaller area.
    layoutFor(engine::Rect(0, 0, size.width, size.height));
    return true;
}

void DrawStampsMenu::layoutFor(const engine::Rect& area) {
    const float s = DDConstant::s_scale;
    ChooserParts parts;
    // Without a close button the smallest control size stands in, so the plan still has a size to
    // work with.
    parts.close = m_pCloseButton ? m_pCloseButton->getContentSize() : engine::Size(kMinControlSide, kMinControlSide);
    parts.cells = int(m_pDrawStampsListLayer->getAllButtons().size());
    parts.cell = m_pDrawStampsListLayer->cellLookSize();
    // The pitch is the unscaled grid divided by its columns and rows; the fit from the plan then
    // scales the grid.
    parts.pitch = engine::Size(kGridWidth * s / kGridColumns, kGridHeight * s / kGridRows);
    parts.columns = kGridColumns;
    parts.narrowest = m_pPanel->getPictureSize().width;
    const ChooserPlan plan = planChooser(area, parts);

    m_pPanel->applyPlan(plan, m_pCloseButton, m_pTitle, m_pStars);
    m_pDrawStampsListLayer->setFit(plan.fit);
    m_pDrawStampsListLayer->setPosition(plan.grid.midX(), plan.grid.midY());
}

// Keeps the menu's own index and the grid's marked cell in step.
void DrawStampsMenu::setSelectedIndex(int index) {
    m_nSelectedIndex = index;
    m_pDrawStampsListLayer->setSelectedIndex(index);
}

void DrawStampsMenu::drawStampsListLayerValueChangedCallback(engine::Ref*) {
    setSelectedIndex(m_pDrawStampsListLayer->getSelectedIndex());
    // The listener may drop the last reference to this menu during the first call, and the second
    // call still uses it.
    engine::RefPtr<DrawStampsMenu> keep(this);
    notify(m_pListener, m_stampChangedSelector, this);
    notify(m_pListener, m_closeSelector, this);
}

void DrawStampsMenu::closeButtonPressedCallback(engine::Ref*, engine::ControlEvent) {
    notify(m_pListener, m_closeSelector, this);
}

void DrawStampsMenu::keyBackClicked() { notify(m_pListener, m_closeSelector, this); }

}  // namespace VimbleDraw

/*
 * Claims touches for as long as the layer is on stage and visible, first as an open dialog and
 * then, after beginClosing(), as a mere blocker. m_closing decides both the priority it registers
 * with and whether isOpen() still holds.
 */
#include "engine/scene/ModalLayer.h"

#include "engine/runtime/Director.h"

namespace engine {

bool ModalLayer::init() {
    const Size window = Director::getInstance()->getWinSize();
    return initModal(Color4B{0, 0, 0, 0}, window.width, window.height);
}

bool ModalLayer::initModal(Color4B color, float width, float height) {
    if (!LayerColor::init(color, width, height)) return false;
    m_closing = false;
    m_touchMode = TouchMode::OneByOne;
    setTouchEnabled(true);
    return true;
}

bool ModalLayer::isShown() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ModalLayer::isOpen() const { return isRunning() && !m_closing && isShown(); }

void ModalLayer::beginClosing() {
    if (m_closing) return;
    m_closing = true;
    // Asked before the content's controls, it swallows their touches while it goes.
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    // A layer not registered yet needs no move: registerWithTouchDispatcher() reads m_closing when
    // it enters.
    if (touches->hasDelegate(this)) touches->setPriority(TouchPriority::kBeforeMenus, this);
}

void ModalLayer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, m_closing ? TouchPriority::kBeforeMenus : TouchPriority::kMenu, true);
}

int ModalLayer::countOpen(const Node* root) {
    // Nothing under a hidden node can be shown, so the walk stops here. Hidden ancestors above
    // root count too, through isOpen().
    if (!root || !root->isVisible()) return 0;
    int n = 0;
    if (auto* modal = dynamic_cast<const ModalLayer*>(root); modal && modal->isOpen() && modal->waitsForAnswer()) ++n;
    for (const Node* child : root->getChildren()) n += countOpen(child);
    return n;
}

}  // namespace engine

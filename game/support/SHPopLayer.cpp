/*
 * Blocks what lies beneath by claiming touches with swallowing on, as long as the layer is really
 * visible. With self-dismiss on, touchBegan also removes the layer; goBackCallBack and closeView
 * end in the same removeFromParent, which does nothing once the layer is detached.
 */
#include "game/support/SHPopLayer.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"

namespace SHUI {

SHPopLayer* SHPopLayer::create() { return engine::makeAutoreleased<SHPopLayer>(); }

bool SHPopLayer::init() {
    if (!engine::LayerColor::init(engine::Color4B{0, 0, 0, 0})) return false;
    m_bIsSelfDismiss = true;
    m_touchMode = engine::TouchMode::OneByOne;
    setTouchEnabled(true);
    return true;
}

void SHPopLayer::removeFromParent() {
    if (getParent()) removeFromParentAndCleanup(true);
}

void SHPopLayer::goBackCallBack(engine::Ref*) { removeFromParent(); }

void SHPopLayer::closeView(engine::Node*) { removeFromParent(); }

void SHPopLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, engine::kMenuHandlerPriority, true);
}

bool SHPopLayer::isShownOnStage() const {
    // A hidden ancestor hides this layer without changing its own flag, so the whole chain is
    // checked; otherwise an unseen layer would go on swallowing touches.
    for (const engine::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool SHPopLayer::touchBegan(engine::Touch*, engine::Event*) {
    if (!isShownOnStage()) return false;
    if (m_bIsSelfDismiss) {
        // The parent may hold the last reference; the dispatcher still uses us until the
        // dispatch of this touch is over.
        retain();
        autorelease();
        removeFromParent();
    }
    return true;
}

}  // namespace SHUI

#include "game/support/SHPopLayer.h"

namespace SHUI {

SHPopLayer* SHPopLayer::create() { return engine::makeAutoreleased<SHPopLayer>(); }

bool SHPopLayer::init() {
    if (!engine::ModalLayer::init()) return false;
    m_bIsSelfDismiss = true;
    return true;
}

void SHPopLayer::removeFromParent() {
    if (getParent()) removeFromParentAndCleanup(true);
}

void SHPopLayer::goBackCallBack(engine::Ref*) { removeFromParent(); }

void SHPopLayer::closeView(engine::Node*) { removeFromParent(); }

bool SHPopLayer::touchBegan(engine::Touch*, engine::Event*) {
    if (!isShown()) return false;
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

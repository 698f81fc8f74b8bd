/*
 * Builds an autoreleased menu that registers for touches without swallowing, and clears a press in
 * progress before the base menu handles leaving the stage.
 */
#include "game/support/SHMenu.h"

#include "engine/runtime/Director.h"

SHMenu* SHMenu::createWithArray(const std::vector<engine::MenuItem*>& items) {
    auto* menu = new SHMenu();
    if (!menu->initWithArray(items)) {
        // The object still holds the reference from new, since autorelease is reached only on
        // success.
        menu->release();
        return nullptr;
    }
    menu->m_swallowsTouches = false;
    menu->autorelease();
    return menu;
}

void SHMenu::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, engine::kMenuHandlerPriority, false);
}

void SHMenu::onExit() {
    if (m_state == State::Tracking) {
        m_selectedItem = nullptr;
        m_state = State::Waiting;
    }
    engine::Menu::onExit();
}

/*
 * Gives pop-up buttons their touch priority whichever initialiser below builds them, and ends the
 * touch of a disabled plus button quietly. Each initialiser runs the engine's own first and sets
 * the priority only if that succeeds.
 */
#include "game/draw/CPMenuControlButton.h"

CPMenuControlButton* CPMenuControlButton::create(engine::Scale9Sprite* background) {
    // A failed initialisation releases the new object here; a good one goes to the autorelease
    // pool, so the caller must retain it or add it to a parent to keep it.
    auto* button = new CPMenuControlButton();
    if (!button->initWithBackgroundSprite(background)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool CPMenuControlButton::init() {
    if (!engine::ControlButton::init()) return false;
    // Repeated in each initialiser, so it does not matter whether the engine's initialisers call
    // one another.
    setDefaultTouchPriority(kPopUpTouchPriority);
    return true;
}

bool CPMenuControlButton::initWithBackgroundSprite(engine::Node* background) {
    if (!engine::ControlButton::initWithBackgroundSprite(background)) return false;
    setDefaultTouchPriority(kPopUpTouchPriority);
    return true;
}

bool CPMenuControlButton::initWithLabelAndBackgroundSprite(engine::Node* label, engine::Node* background) {
    if (!engine::ControlButton::initWithLabelAndBackgroundSprite(label, background)) return false;
    setDefaultTouchPriority(kPopUpTouchPriority);
    return true;
}

bool CPMenuControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                              float fontSize) {
    if (!engine::ControlButton::initWithTitleAndFontNameAndFontSize(title, fontName, fontSize)) return false;
    setDefaultTouchPriority(kPopUpTouchPriority);
    return true;
}

namespace VimbleDraw {

CPPlusControlButton* CPPlusControlButton::create() { return engine::makeAutoreleased<CPPlusControlButton>(); }

void CPPlusControlButton::touchEnded(engine::Touch* touch, engine::Event* event) {
    if (getState() == State::Disabled) {
        // The early return skips the base handler, so the pushed flag is cleared here.
        m_pushed = false;
        return;
    }
    CPMenuControlButton::touchEnded(touch, event);
}

}  // namespace VimbleDraw

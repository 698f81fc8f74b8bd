/*
 * Makes the pictures and icons that the doodle screens' buttons are built from, and resizes
 * finished buttons. The two OrEmpty functions replace a null result with an empty node, which lets
 * addCentredIcon and its callers use the result without a check.
 */
#include "game/draw/DrawUiKit.h"

#include "game/draw/ChooserLayout.h"

#include <algorithm>
#include <vector>

namespace VimbleDraw {

engine::Sprite* frameSpriteOrEmpty(const std::string& frameName) {
    if (engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frameName)) return s;
    return engine::Sprite::create();
}

engine::Scale9Sprite* frameScale9OrEmpty(const std::string& frameName) {
    if (engine::Scale9Sprite* s = engine::Scale9Sprite::createWithSpriteFrameName(frameName)) return s;
    return engine::Scale9Sprite::create();
}

engine::Sprite* addCentredIcon(engine::Scale9Sprite* background, const std::string& frameName, float scale,
                               float lower) {
    engine::Sprite* icon = frameSpriteOrEmpty(frameName);
    const engine::Size size = background->getOriginalSize();
    // Centres on the picture's original size, so the icon sits right while the background keeps
    // that size; resizeButton moves it when the size changes.
    icon->setPosition(size.width / 2, size.height / 2 - lower);
    icon->setScale(scale);
    background->addChild(icon);
    return icon;
}

engine::Size atLeastAFinger(engine::Size size) {
    return engine::Size(std::max(kMinControlSide, size.width), std::max(kMinControlSide, size.height));
}

void resizeButton(engine::ControlButton* button, engine::Size size) {
    if (!button) return;
    using State = engine::Control::State;
    std::vector<engine::Node*> done;
    for (State state : {State::Normal, State::Highlighted, State::Disabled, State::Selected}) {
        // One sprite may serve several states. Without the done list its icons would be shifted
        // once per state.
        auto* look = dynamic_cast<engine::Scale9Sprite*>(button->getBackgroundSpriteForState(state));
        if (!look || std::find(done.begin(), done.end(), look) != done.end()) continue;
        done.push_back(look);
        const engine::Size old = look->getPreferredSize();
        // Half the growth moves the centre along. From 50 x 50 to 60 x 44 the shift is (5, -3),
        // taking an icon at (25, 25) to (30, 22); an icon placed off centre keeps its offset.
        const engine::Vec2 shift((size.width - old.width) / 2, (size.height - old.height) / 2);
        for (engine::Node* icon : look->getChildren()) icon->setPosition(icon->getPosition() + shift);
    }
    button->setPreferredSize(size);
}

}  // namespace VimbleDraw

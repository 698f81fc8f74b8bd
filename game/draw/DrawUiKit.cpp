#include "game/draw/DrawUiKit.h"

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
    icon->setPosition(size.width / 2, size.height / 2 - lower);
    icon->setScale(scale);
    background->addChild(icon);
    return icon;
}

}  // namespace VimbleDraw

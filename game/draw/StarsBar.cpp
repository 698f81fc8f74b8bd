/*
 * Places three star sprites at fixed spots in a small node, with size and positions multiplied by
 * the same scale.
 */
#include "game/draw/StarsBar.h"

#include "game/draw/DrawUiKit.h"
#include "game/support/Constants.h"

namespace VimbleDraw {

bool StarsBar::init() {
    if (!engine::Node::init()) return false;
    const float s = DDConstant::s_scale;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(engine::Size(320 * s, 80 * s));
    // Unscaled positions inside the 320 x 80 box; at scale 2 the middle star lands at (286, 104).
    const struct {
        const char* frame;
        float x, y;
    } stars[] = {{"ui_xx1.png", 70, 35}, {"ui_xx2.png", 143, 52}, {"ui_xx3.png", 240, 27}};
    for (const auto& star : stars) {
        engine::Sprite* sprite = frameSpriteOrEmpty(star.frame);
        sprite->setPosition(star.x * s, star.y * s);
        addChild(sprite);
    }
    return true;
}

}  // namespace VimbleDraw

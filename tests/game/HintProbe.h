#pragma once
// Follows the idle hint's hand the way a child watches it: through one whole gesture, wherever
// the hand shows, its fingertip must lie on the piece's touch area, where the piece itself shows
// (not on what lies over it), inside the window and above its bottom tenth (a gesture bar).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/support/SHIdleHint.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/Looks.h"

namespace probe {

// Waits for the hand (up to 5 s) and looks every 5 frames through its 2.3 s gesture; one line
// for each way the fingertip missed (the first such point and how often), or one saying the
// hand never came. `piece` is asked again at every look.
template <class Piece>
std::vector<std::string> hintMisses(carcare::Driver& driver, Piece piece) {
    SHIdleHint* hint = onStage<SHIdleHint>();
    if (!hint) return {"no idle hint on stage"};
    for (int i = 0; i < 60 * 5 && !hint->isShowing(); ++i) driver.step(1);
    if (!hint->isShowing()) return {"the hand did not come after the still time"};
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    const engine::Rect window = driver.windowInPoints();
    int seen = 0;
    std::map<std::string, std::pair<engine::Vec2, int>> missed;
    const auto miss = [&](const char* what, engine::Vec2 tip) { ++missed.try_emplace(what, tip, 0).first->second.second; };
    for (int frame = 0; frame < 150; frame += 5, driver.step(5)) {
        engine::Sprite* hand = hint->getHand();
        if (!hand->isVisible() || hand->getOpacity() == 0) continue;
        KXTouchableSprite* p = piece();
        if (!p) return {"no piece to press"};
        const engine::Vec2 tip = hand->getParent()->convertToWorldSpace(hand->getPosition());
        ++seen;
        if (!p->getRect().containsPoint(p->convertToNodeSpace(tip))) miss("off the piece's touch area", tip);
        if (!carcare::showsAt(scene, p, tip, {hint})) miss("where the piece does not show", tip);
        if (!window.containsPoint(tip)) miss("outside the window", tip);
        else if (tip.y < window.minY() + 0.1f * window.size.height) miss("in the window's bottom tenth", tip);
    }
    std::vector<std::string> out;
    if (seen <= 10) out.push_back("the hand showed in only " + std::to_string(seen) + " looks");
    for (const auto& [what, where] : missed)
        out.push_back("the hand's fingertip " + what + " in " + std::to_string(where.second) + " of " +
                      std::to_string(seen) + " looks, first at " + std::to_string(where.first.x) + ", " +
                      std::to_string(where.first.y));
    return out;
}

}  // namespace probe

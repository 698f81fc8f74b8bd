#pragma once
// Finds the "well done" burst on screen: how many run now, and whether their stars show.
#include "ScreenProbe.h"
#include "game/support/SHReward.h"

namespace probe {

inline int countRewards(engine::Node* root) {
    if (!root) return 0;
    int n = dynamic_cast<SHReward*>(root) && root->getChildrenCount() == SHReward::kStars;
    for (engine::Node* child : root->getChildren()) n += countRewards(child);
    return n;
}

// Bursts in the running scene, each with all its stars, drawn over everything else there (a
// direct child of the scene above its other children, so no station layer hides them).
inline int rewardsOnStage() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return 0;
    int n = 0;
    for (engine::Node* child : scene->getChildren()) {
        if (!dynamic_cast<SHReward*>(child)) continue;
        bool onTop = true;
        for (engine::Node* other : scene->getChildren())
            onTop &= dynamic_cast<SHReward*>(other) != nullptr || other->getZOrder() < child->getZOrder();
        n += onTop && countRewards(child);
    }
    return n;
}

}  // namespace probe

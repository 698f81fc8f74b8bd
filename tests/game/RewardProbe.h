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

// Bursts in the running scene, each with all its stars.
inline int rewardsOnStage() { return countRewards(engine::Director::getInstance()->getRunningScene()); }

}  // namespace probe

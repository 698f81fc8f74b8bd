#pragma once
// What the manual wash's water gun and sprayer show while they are held: handed the tool, they
// add their particles to it.
#include <functional>

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace ManualWashEffects {

using Load = std::function<engine::Sprite*(const char* file)>;

// The gun's spray: "penshui.plist" at its nozzle, then the gun picture again (made by `load`)
// over the spray's origin.
void spray(engine::Node* gun, const Load& load);
// One puff of "penwu.plist" at the sprayer's nozzle. A puff that has died away is started
// again: a new particle system every 0.7 s would allocate all the time the sprayer is held.
void puff(engine::Node* sprayer);

}  // namespace ManualWashEffects

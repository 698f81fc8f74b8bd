#pragma once
// The water drops both washes put on the car node and wipe off again (tags kFirstDrop ..,
// z 27), and the random numbers their places come from.
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace WaterDrops {

// A whole number in [low, high) from lrand48(), drawn in single precision like the original
// game, so every launch repeats the same choices.
int random(int low, int high);

// Adds the drops around (0.45, 0.355) of the car body, each fading in over 1 s as it runs down
// 6 points. The random draws happen even when the picture is missing, so later choices stay
// the same.
void appear(engine::Node* carNode, engine::Size body, const std::function<engine::Sprite*(const char*)>& loadPicture);

// Starts the 0.8 s fade-out of every visible drop whose box, converted into `space`, meets
// rect. A drop already in `fading` is left alone; `gone` runs when a fade has ended.
void wipe(engine::Node* carNode, const engine::Rect& rect, const engine::Node* space,
          std::vector<engine::RefPtr<engine::Node>>& fading, const std::function<void(engine::Node*)>& gone);

// Takes a faded drop off the car node and out of `fading`.
void remove(engine::Node* drop, std::vector<engine::RefPtr<engine::Node>>& fading);

// Takes every drop off the car node at once, and out of `fading`.
void removeAll(engine::Node* carNode, std::vector<engine::RefPtr<engine::Node>>& fading);

}  // namespace WaterDrops

#pragma once
// The "well done" moment when a station's job is done: a ring of stars flies out from a point
// and twinkles away while a cheerful sound plays. It lasts kDuration, never holds up what the
// station does next (it is only drawn, never touched) and removes itself.
#include "engine/scene/Node.h"

class SHReward : public engine::Node {
public:
    static constexpr int kTag = 7707;
    static constexpr int kStars = 12;
    static constexpr float kDuration = 1.2f;
    static constexpr int kSceneZ = 90000;

    // Shows the burst at `at` (parent's points) and plays "yay.wav"; null when parent is null.
    // It goes over the running scene at kSceneZ when parent is on stage, else into parent at z.
    // The stars are "reward_star.png"; without the picture only the sound is left.
    static SHReward* show(engine::Node* parent, engine::Vec2 at, int z = 1000);
    // The same burst kept inside parent at z, under what parent draws above z: for a station
    // whose tools and buttons share its layer and must stay in sight.
    static SHReward* showInside(engine::Node* parent, engine::Vec2 at, int z);
    bool init() override;
};

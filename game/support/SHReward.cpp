/*
 * Builds a burst whose whole life is scripted as actions in init(), so callers have nothing to
 * update or remove. show() chooses where the node hangs, the running scene or, through
 * showInside(), the given parent, and both paths place it, attach it and start the sound.
 */
#include "game/support/SHReward.h"

#include <cmath>

#include "engine/action/Actions.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/support/SHUtilities.h"

using namespace engine;

SHReward* SHReward::show(Node* parent, Vec2 at, int z) {
    if (!parent) return nullptr;
    // Over the whole scene: stations keep their car and tools in layers of their own, which
    // would otherwise draw over the stars.
    Director* director = Director::getInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    // These cases need no conversion to scene points, or have no scene to convert to; z matters
    // only on this path.
    if (!scene || parent == scene || !parent->getParent()) return showInside(parent, at, z);
    SHReward* reward = makeAutoreleased<SHReward>();
    if (!reward) return nullptr;
    reward->setPosition(scene->convertToNodeSpace(parent->convertToWorldSpace(at)));
    scene->addChild(reward, kSceneZ, kTag);
    AudioEngine::instance().playEffect("yay.wav");
    return reward;
}

SHReward* SHReward::showInside(Node* parent, Vec2 at, int z) {
    if (!parent) return nullptr;
    SHReward* reward = makeAutoreleased<SHReward>();
    if (!reward) return nullptr;
    reward->setPosition(at);
    parent->addChild(reward, z, kTag);
    AudioEngine::instance().playEffect("yay.wav");
    return reward;
}

bool SHReward::init() {
    if (!Node::init()) return false;
    for (int i = 0; i < kStars; ++i) {
        Sprite* star = SHUtilities::spriteOrEmpty("reward_star.png");
        // Steps of 30 degrees: star 0 flies to (110, 0), star 1 to about (61, 35).
        const float angle = float(i) * 2 * float(M_PI) / kStars;
        // Alternate stars fly farther, so the ring reads as a burst rather than a circle.
        const float reach = i % 2 ? 70.0f : 110.0f;
        star->setScale(0.2f);
        // All four run at once. Scaling (0.3 + 0.9) and fading (0.6 + 0.6) both end at 1.2
        // seconds, together with the removal below; the scale times don't follow kDuration.
        star->runAction(Spawn::create(
            MoveBy::create(0.9f, Vec2(std::cos(angle) * reach, std::sin(angle) * reach)),
            RotateBy::create(kDuration, i % 2 ? 360.0f : -360.0f),
            Sequence::create(ScaleTo::create(0.3f, i % 2 ? 0.9f : 1.2f), ScaleTo::create(0.9f, 0.3f)),
            Sequence::create(DelayTime::create(0.6f), FadeOut::create(kDuration - 0.6f))));
        addChild(star);
    }
    runAction(Sequence::create(DelayTime::create(kDuration), RemoveSelf::create()));
    return true;
}

/*
 * Both functions hang their particles on the tool as children, placed by fractions of its content
 * size, so the effects move with the tool and nothing is kept here between calls.
 */
#include "game/scenes/ManualWashEffects.h"

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace ManualWashEffects {

void spray(Node* gun, const Load& load) {
    if (!gun) return;
    const Size g = gun->getContentSize();
    if (ParticleSystem* particles = ParticleSystem::create("penshui.plist")) {
        particles->setPosition(0.08f * g.width, 0.97f * g.height);
        particles->setAutoRemoveOnFinish(true);
        particles->setVisible(true);
        gun->addChild(particles);
    }
    // An empty load would throw if called, so it is tested first; without it the spray goes
    // uncovered.
    if (Sprite* cover = load ? load("shuiqiangD.png") : nullptr) {
        cover->setPosition(g.width / 2, g.height / 2);
        gun->addChild(cover);
    }
}

void puff(Node* sprayer) {
    if (!sprayer) return;
    // Two or three are in the air at once.
    constexpr int kPuffTag = 4801;
    for (Node* child : sprayer->getChildren()) {
        auto* done = child->getTag() == kPuffTag ? dynamic_cast<ParticleSystem*>(child) : nullptr;
        // A stopped emitter may still have particles in flight, so the count must also be zero, or
        // the restart would cut off a visible puff.
        if (done && !done->isActive() && done->getParticleCount() == 0) {
            done->resetSystem();
            return;
        }
    }
    if (ParticleSystem* fresh = ParticleSystem::create("penwu.plist")) {
        const Size s = sprayer->getContentSize();
        fresh->setPosition(0.1f * s.width, 0.78f * s.height);
        fresh->setTag(kPuffTag);
        // At -1 it draws behind the sprayer's picture; it stays a child, for the loop above to
        // find by tag.
        sprayer->addChild(fresh, -1);
    }
}

}  // namespace ManualWashEffects

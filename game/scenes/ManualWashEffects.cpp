// Water drops, sprays and looping sounds of the manual wash tools.
#include <algorithm>
#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/WaterDrops.h"
#include "game/sprites/ToeSprite.h"

using namespace engine;

int ManualWashCarScene::getRandom(int low, int high) { return WaterDrops::random(low, high); }

void ManualWashCarScene::dropsAppears() {
    WaterDrops::appear(m_pCarNode, getCarSprite() ? getCarSprite()->getContentSize() : Size(),
                       [this](const char* file) { return loadSprite(file); });
}

void ManualWashCarScene::dropsDisAppear(const Rect& rect) {
    WaterDrops::wipe(m_pCarNode, rect, m_pToolLayer, m_pFadingDrops, [this](Node* n) { removeElement(n); });
}

void ManualWashCarScene::removeElement(Node* node) { WaterDrops::remove(node, m_pFadingDrops); }

void ManualWashCarScene::moveShuizhu() { WaterDrops::removeAll(m_pCarNode, m_pFadingDrops); }

void ManualWashCarScene::waterEffect() {
    KXTouchableSprite* gun = getTool(kWaterGun);
    if (!gun) return;
    const Size g = gun->getContentSize();
    if (ParticleSystem* spray = ParticleSystem::create("penshui.plist")) {
        spray->setPosition(0.08f * g.width, 0.97f * g.height);
        spray->setAutoRemoveOnFinish(true);
        spray->setVisible(true);
        gun->addChild(spray);
    }
    // The gun picture again, over the spray's origin.
    if (Sprite* cover = loadSprite("shuiqiangD.png")) {
        cover->setPosition(g.width / 2, g.height / 2);
        gun->addChild(cover);
    }
}

void ManualWashCarScene::penWuEffect(float) {
    KXTouchableSprite* sprayer = getTool(kSprayer);
    if (!sprayer) return;
    AudioEngine::instance().playEffect("ranfa.mp3");
    // A puff that has died away is started again: a new particle system every 0.7 s would
    // allocate all the time the sprayer is held. Two or three are in the air at once.
    constexpr int kPuffTag = 4801;
    ParticleSystem* puff = nullptr;
    for (Node* child : sprayer->getChildren()) {
        auto* done = child->getTag() == kPuffTag ? dynamic_cast<ParticleSystem*>(child) : nullptr;
        if (done && !done->isActive() && done->getParticleCount() == 0) {
            puff = done;
            break;
        }
    }
    if (puff) {
        puff->resetSystem();
    } else if ((puff = ParticleSystem::create("penwu.plist"))) {
        const Size s = sprayer->getContentSize();
        puff->setPosition(0.1f * s.width, 0.78f * s.height);
        puff->setTag(kPuffTag);
        sprayer->addChild(puff, -1);
    }
    // Already scheduled: only the interval is kept, so one timer runs while the sprayer is held.
    schedule(&ManualWashCarScene::penWuEffect, 0.7f);
}

void ManualWashCarScene::soundLinYuSchedule(float) {
    m_nShowerSoundId = AudioEngine::instance().playEffect("shower.mp3");
}

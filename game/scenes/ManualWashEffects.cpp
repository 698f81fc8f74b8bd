// Water drops, sprays and looping sounds of the manual wash tools.
#include <algorithm>
#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/sprites/ToeSprite.h"

using namespace engine;

int ManualWashCarScene::getRandom(int low, int high) {
    // Single precision on purpose: every launch must repeat the same choices as the original.
    int r;
    do {
        const float u = float(lrand48()) * (1.0f / 2147483648.0f);
        r = int(float(high) * u);
    } while (r < low);
    return r;
}

void ManualWashCarScene::dropsAppears() {
    const Size body = getCarSprite() ? getCarSprite()->getContentSize() : Size();
    const Vec2 c(0.45f * body.width, 0.355f * body.height);
    for (int i = 0; i < CarNodeTag::kDropCount; ++i) {
        Sprite* drop = loadSprite("qicheshuidi.png");
        // The draws happen even without a picture, so later random choices stay the same.
        const float scale = float(lrand48() % 21 + 80) * 0.01f;
        int dx = getRandom(10, 80);
        int dy;
        if (i <= 1) {
            dy = -getRandom(10, 20);
            dx = -dx;
        } else if (i == 2) {
            dy = getRandom(20, 35);
            dx = -dx;
        } else {
            dy = getRandom(20, 35);
        }
        if (!drop) continue;
        drop->setScale(scale);
        drop->setPosition(c.x + dx, c.y + dy);
        drop->setOpacity(0);
        m_pCarNode->addChild(drop, 27, CarNodeTag::kFirstDrop + i);
        drop->runAction(Spawn::create(FadeIn::create(1.0f), MoveBy::create(1.0f, Vec2(0, -6))));
    }
}

void ManualWashCarScene::dropsDisAppear(const Rect& rect) {
    for (int tag = CarNodeTag::kFirstDrop; tag < CarNodeTag::kFirstDrop + CarNodeTag::kDropCount; ++tag) {
        Node* drop = m_pCarNode->getChildByTag(tag);
        if (!drop || !drop->isVisible()) continue;
        const Vec2 p = convert(m_pCarNode, drop->getPosition(), m_pToolLayer);
        const Size s = drop->getContentSize();
        if (!rect.intersectsRect(Rect(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height))) continue;
        const bool fading = std::any_of(m_pFadingDrops.begin(), m_pFadingDrops.end(),
                                        [drop](const RefPtr<Node>& d) { return d.get() == drop; });
        if (fading) continue;
        m_pFadingDrops.emplace_back(drop);
        drop->runAction(Sequence::create(FadeOut::create(0.8f), CallFuncN::create([this](Node* n) { removeElement(n); })));
    }
}

void ManualWashCarScene::removeElement(Node* node) {
    RefPtr<Node> keep(node);  // the list may hold the last reference
    node->removeFromParentAndCleanup(true);
    std::erase_if(m_pFadingDrops, [node](const RefPtr<Node>& d) { return d.get() == node; });
}

void ManualWashCarScene::moveShuizhu() {
    for (int tag = CarNodeTag::kFirstDrop; tag < CarNodeTag::kFirstDrop + CarNodeTag::kDropCount; ++tag)
        if (Node* drop = m_pCarNode->getChildByTag(tag)) drop->removeFromParentAndCleanup(true);
}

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
    const Size s = sprayer->getContentSize();
    if (ParticleSystem* puff = ParticleSystem::create("penwu.plist")) {
        puff->setPosition(0.1f * s.width, 0.78f * s.height);
        puff->setAutoRemoveOnFinish(true);
        puff->setVisible(true);
        sprayer->addChild(puff, -1);
    }
    // Already scheduled: only the interval is kept, so one timer runs while the sprayer is held.
    schedule(&ManualWashCarScene::penWuEffect, 0.7f);
}

void ManualWashCarScene::soundLinYuSchedule(float) {
    m_nShowerSoundId = AudioEngine::instance().playEffect("shower.mp3");
}

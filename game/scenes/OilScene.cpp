#include "game/scenes/OilScene.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/scenes/TW_OilTipLayer.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHReward.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
constexpr int kChiLunCount = 5;
// Marks the glide home so that a new grab can stop just that action and leave others on the gear
// running.
constexpr int kChiLunReturnTag = 481;

// Where each gear goes, in 960 × 640 numbers.
constexpr std::array<Vec2, kChiLunCount> kChiLunTargets{Vec2(185, 235), Vec2(454, 174), Vec2(282, 360), Vec2(379, 325),
                                                        Vec2(369, 255)};

}  // namespace

Scene* OilScene::scene() {
    Scene* scene = beginStationScene("fdjbg.png");
    if (OilScene* layer = create()) layer->addToScene(scene);
    return scene;
}

OilScene* OilScene::create() {
    return createStation<OilScene>();
}

// The layer's timers die with the node; only the sound outlives it unless stopped.
OilScene::~OilScene() {
    if (m_nEngineSoundId != unsigned(-1)) AudioEngine::instance().stopEffect(m_nEngineSoundId);
    m_tPourSound.stop();
}

// Numbers are 1-based: 2 gives (454, 174) times sizeScale. A number outside 1 to 5 gives the zero
// vector instead of reading past the table.
Vec2 OilScene::chiLunTarget(int n) {
    if (n < 1 || n > kChiLunCount) return Vec2();
    return kChiLunTargets[n - 1] * sizeScale;
}

// The table is rebuilt from the members on each call, so it shows their present values. The result
// is null for a number out of range and also for a gear whose picture failed to load, so callers
// must check it.
KXTouchableSprite* OilScene::getChiLun(int n) const {
    const std::array<KXTouchableSprite*, kChiLunCount> all{m_pChiLun1, m_pChiLun2, m_pChiLun3, m_pChiLun4, m_pChiLun5};
    return n >= 1 && n <= kChiLunCount ? all[n - 1] : nullptr;
}

Vec2 OilScene::getChiLunHome(int n) const {
    const std::array<Vec2, kChiLunCount> all{m_tChiLunHome1, m_tChiLunHome2, m_tChiLunHome3, m_tChiLunHome4,
                                             m_tChiLunHome5};
    return n >= 1 && n <= kChiLunCount ? all[n - 1] : Vec2();
}

// Finds the number by comparing pointers. 0 means "not a gear", which is how the touch handlers
// tell the gears from the oil can. The null test comes first because a missing gear is stored as
// null and would otherwise match.
int OilScene::chiLunNumber(const KXTouchableSprite* sprite) const {
    if (!sprite) return 0;
    for (int n = 1; n <= kChiLunCount; ++n)
        if (getChiLun(n) == sprite) return n;
    return 0;
}

void OilScene::layout() { SHUtilities::scaleLayerToMiddleBottom(this, m_tDesignSize); }

bool OilScene::init() {
    if (!SHStageScene::init()) return false;
    m_nChiLunPlaced = 0;
    m_fOilPercent = 0;
    m_fChiLunAngle = 0;
    m_fChiLunAngleReverse = 0;
    m_nEngineSoundId = unsigned(-1);
    m_bPowerPressed = false;
    SHUtilities::scaleLayerToMiddleBottom(this, m_tDesignSize);
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;

    m_pEngineSprite = SHUtilities::spriteOrEmpty("fdj.png");
    const Size es = m_pEngineSprite->getContentSize();
    m_pEngineSprite->setPosition(es.width / 2, es.height / 2);
    addChild(m_pEngineSprite, 0);

    KXTouchableSprite** gears[kChiLunCount] = {&m_pChiLun1, &m_pChiLun2, &m_pChiLun3, &m_pChiLun4, &m_pChiLun5};
    Vec2* homes[kChiLunCount] = {&m_tChiLunHome1, &m_tChiLunHome2, &m_tChiLunHome3, &m_tChiLunHome4, &m_tChiLunHome5};
    float x = W - kEdgeGap;  // right edge of the gear row so far
    float y = 0;
    bool first = true;
    for (int i = 0; i < kChiLunCount; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "cl_%d.png", i + 1);
        KXTouchableSprite* gear = KXTouchableSprite::spriteWithFileName(file);
        if (!gear) {
            // The engine can then never be started; the rest of the station still works.
            logOnce(std::string("oil:") + file, "oil change: missing picture %s, the gear cannot be placed", file);
            continue;
        }
        const Size gs = gear->getContentSize();
        // The row hangs from the top-right corner at gear 1's height, each gear touching the last.
        if (first) y = H - kEdgeGap - gs.height / 2;
        first = false;
        gear->setPosition(x - gs.width / 2, y);
        x -= gs.width;
        gear->setDelegate(this);
        gear->setTouchEnabled(true);
        addChild(gear, 3);
        *gears[i] = gear;
        *homes[i] = gear->getPosition();
    }

    m_pOilProgress = ProgressTimer::create(SHUtilities::spriteOrEmpty("oil1.png"));
    m_pOilProgress->setType(ProgressTimerType::Bar);
    m_pOilProgress->setMidpoint(Vec2(0, 0));
    m_pOilProgress->setBarChangeRate(Vec2(0, 1));
    m_pOilProgress->setAnchorPoint(Vec2(0.5f, 0));
    m_pOilProgress->setPercentage(0);
    m_pOilProgress->setPosition(
        convertToNodeSpace(m_pEngineSprite->convertToWorldSpace(Vec2(681 * sizeScale, 163 * sizeScale))));
    addChild(m_pOilProgress, 2);

    // Between the radiator's top and the gears' row, on the right: the can, and after it the
    // power button, wait there clear of the radiator, the gears and the filler.
    float rowBottom = H;
    for (KXTouchableSprite* gear : {m_pChiLun1, m_pChiLun2, m_pChiLun3, m_pChiLun4, m_pChiLun5})
        if (gear) rowBottom = std::min(rowBottom, gear->getPositionY() - gear->getContentSize().height / 2);
    const float overRadiator = (kRadiator.maxY() + rowBottom) / 2;

    m_pOilCan = KXTouchableSprite::spriteWithFileName("jiyou.png");
    if (m_pOilCan) {
        addCanLabel(m_pOilCan, false);
        m_pOilCan->setPosition(W - kEdgeGap - m_pOilCan->getContentSize().width / 2, overRadiator);
        m_pOilCan->setDelegate(this);
        m_pOilCan->setTouchEnabled(true);
        addChild(m_pOilCan, 4);
        m_tOilCanHome = m_pOilCan->getPosition();
    } else {
        logOnce("oil-can", "oil change: missing picture jiyou.png, the oil cannot be poured");
    }

    const Vec2 gauge = m_pOilProgress->getPosition();
    m_tPourPosition =
        Vec2(gauge.x + 12 * sizeScale + m_pOilProgress->getContentSize().width * 0.5f, gauge.y + 340 * sizeScale);
    // The gears wait in a row along the top edge, right above the filler: the can stands just
    // under the row instead of over a gear the child still has to pick up.
    if (m_pOilCan) {
        m_tPourPosition.y = std::min(m_tPourPosition.y, rowBottom - m_pOilCan->getContentSize().height / 2 - 1);
    }

    m_pOilPourSprite = KXPourOutAccelerateSprite::spriteWithFileName("jiyou.png");
    if (m_pOilPourSprite) {
        addCanLabel(m_pOilPourSprite, true);
        addChild(m_pOilPourSprite, 4);
        m_pOilPourSprite->setPourOutAngleRange(0, -120, 0);
        m_pOilPourSprite->setPosition(m_tPourPosition);
        m_pOilPourSprite->setAccelerometerEnabled(false);
        m_pOilPourSprite->setDelegate(this);
        m_pOilPourSprite->setVisible(false);
        m_pOilPourSprite->setTouchEnabled(false);
    }

    MenuItemImage* power = MenuItemImage::create("engine1.png", "engine2.png", [this](Ref*) { OnPowerMenuClick(); });
    // Without its normal picture the button would have no area to press and the station no end.
    if (power->getContentSize().width <= 0)
        if (Node* pressed = power->getSelectedImage()) power->setContentSize(pressed->getContentSize());
    const Size ps = power->getContentSize();
    power->setPosition(W - kEdgeGap - ps.width / 2, overRadiator);
    power->setVisible(false);
    m_pPowerItem = power;
    Menu* menu = Menu::createWithItems({power});
    menu->setPosition(0, 0);
    addChild(menu);

    // Idle: the hand takes the next loose gear to its place, then the can to the engine, then
    // presses the power button.
    addChild(SHIdleHint::create([this](Vec2& from, Vec2& to) {
        for (int n = 1; n <= kChiLunCount; ++n) {
            KXTouchableSprite* gear = getChiLun(n);
            if (!gear || !gear->isTouchEnabled()) continue;
            from = gear->getPosition();
            to = chiLunTarget(n);
            return true;
        }
        if (m_pOilCan && m_pOilCan->isTouchEnabled()) {
            from = m_pOilCan->getPosition();
            to = m_tPourPosition;
            return true;
        }
        if (m_pPowerItem && m_pPowerItem->isVisible() && !m_bRewarded) {
            from = to = m_pPowerItem->getPosition();
            return true;
        }
        return false;
    }), 100);
    layout();
    return true;
}

void OilScene::addCanLabel(Sprite* can, bool keepUpright) {
    Sprite* label = Sprite::create("jiyou_label.png");
    if (!label) return;  // logged by the sprite; the can is still a can
    // On the middle of the can's body.
    label->setPosition(0.595f * can->getContentSize().width, 0.35f * can->getContentSize().height);
    can->addChild(label, 1, kCanLabelTag);
    // Tipped, the can turns; its word turns back, so it still reads while the oil pours.
    if (keepUpright) label->schedule([label](float) { label->setRotation(-label->getParent()->getRotation()); }, "upright");
}

// The can reacts to the start of the touch, not to a drag, whereas a gear is judged on release.
void OilScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    if (int n = chiLunNumber(sprite)) {
        // A gear grabbed while it glides home follows the finger, not the glide.
        getChiLun(n)->stopActionByTag(kChiLunReturnTag);
        return;
    }
    // The null test matters once the can is gone: m_pOilCan is then null too, and a null sprite
    // would pass the comparison.
    if (!sprite || sprite != m_pOilCan || m_fOilPercent >= 100) return;
    // The can flies by itself; a second touch on the way must not start a second flight.
    m_pOilCan->setTouchEnabled(false);
    m_pOilCan->runAction(
        Sequence::create(MoveTo::create(0.3f, m_tPourPosition), CallFunc::create([this] { oilMoveEnd(); })));
}

void OilScene::didMoveSprite(KXTouchableSprite*) {}

// Releasing the can also arrives here and is ignored, as it has no gear number.
void OilScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    const int n = chiLunNumber(sprite);
    if (!n) return;
    const Vec2 target = chiLunTarget(n);
    const Size s = sprite->getContentSize();
    // The area is as large as the gear and centred on the target. A gear 100 wide with its target
    // at x = 185 is accepted with its centre between 135 and 235.
    const Rect place(target.x - s.width / 2, target.y - s.height / 2, s.width, s.height);
    if (place.containsPoint(sprite->getPosition())) {
        // With touch off the gear cannot be released again, so it adds to the count once. The
        // count rises before the glide ends, while the check for the power button waits for the
        // glide.
        sprite->setTouchEnabled(false);
        ++m_nChiLunPlaced;
        playActionSound("gear.wav");
        sprite->runAction(
            Sequence::create(MoveTo::create(0.3f, target), CallFunc::create([this] { chiLunMoveCall(); })));
    } else {
        Action* home = MoveTo::create(0.3f, getChiLunHome(n));
        home->setTag(kChiLunReturnTag);
        sprite->runAction(home);
    }
}

void OilScene::didCheckPourOutSpriteAngle(float) {}

// The tipping can is shown before the first one is removed, and both stand at m_tPourPosition, so
// the swap looks like one can.
void OilScene::oilMoveEnd() {
    if (m_pOilPourSprite) {
        m_pOilPourSprite->startAccelerateTipAction();
        m_pOilPourSprite->setVisible(true);
        m_pOilPourSprite->setAccelerometerEnabled(true);
        m_pOilPourSprite->setTouchEnabled(true);
    }
    if (m_pOilCan) {
        m_pOilCan->removeFromParentAndCleanup(true);
        m_pOilCan = nullptr;
    }
}

// Input and the rocking hint stop before the pour begins, so the can holds its tilt while the oil
// flows. The comparison also guarantees startPourDongHua a can that exists.
void OilScene::startPourOut(KXPourOutAccelerateSprite* sprite) {
    if (!sprite || sprite != m_pOilPourSprite) return;
    sprite->setTouchEnabled(false);
    sprite->setAccelerometerEnabled(false);
    sprite->stopAccelerateTipAction();
    startPourDongHua();
}

void OilScene::startPourDongHua() {
    if (ParticleSystem* stream = ParticleSystem::create("oil2_particle.plist")) {
        stream->setAnchorPoint(Vec2(0.5f, 1));
        stream->setAutoRemoveOnFinish(true);
        // Near the spout of the tipped can.
        const float h = m_pOilPourSprite->getContentSize().height;
        const Vec2 spout = m_pOilPourSprite->convertToWorldSpace(Vec2(15 * sizeScale, h - 10 * sizeScale));
        stream->setPosition(convertToNodeSpace(spout));
        addChild(stream, 0, kOilStreamTag);
    }
    // One percent a tick at 0.06 s fills the gauge in about 6 s.
    schedule(&OilScene::oilAction, 0.06f);
    m_tPourSound.moved("pour_loop.wav", true);
}

// Calls 1 to 100 raise the gauge, and call 101 finds it full and does the clean-up. Unscheduling
// there keeps the farewell below from running twice.
void OilScene::oilAction(float) {
    if (m_fOilPercent < 100) {
        m_fOilPercent += 1;
        m_pOilProgress->setPercentage(m_fOilPercent);
        return;
    }
    unschedule(&OilScene::oilAction);
    m_tPourSound.stop();
    if (m_pOilPourSprite) {
        // Half a can beyond the right edge: with a layer 960 wide and a can 200 wide the centre
        // goes to 1060, so the can's left edge ends at 960. It turns upright on the way.
        const Vec2 away(m_tDesignSize.width + m_pOilPourSprite->getContentSize().width * 0.5f, m_tOilCanHome.y);
        m_pOilPourSprite->runAction(
            Sequence::create(Spawn::create(MoveTo::create(0.3f, away), RotateTo::create(0.3f, 0)),
                             CallFunc::create([this] { oilAddEnd(); })));
    }
    if (Node* stream = getChildByTag(kOilStreamTag)) stream->setVisible(false);
    // Covers the case where the gears were finished first. If gears are still loose, the last one
    // placed makes this call instead.
    chiLunMoveCall();
}

void OilScene::oilAddEnd() {
    if (!m_pOilPourSprite) return;
    m_pOilPourSprite->removeFromParentAndCleanup(true);
    m_pOilPourSprite = nullptr;
}

void OilScene::chiLunMoveCall() {
    if (finished()) m_pPowerItem->setVisible(true);
}

// A press schedules three things: the running sound after 1 s, the turning gears at once, and the
// tip after 2 s.
void OilScene::OnPowerMenuClick() {
    // Pressed once, it is done: more presses would stack the engine sounds.
    if (!finished()) return;
    if (m_bPowerPressed) {
        m_pPowerItem->selected();  // the menu let go of it; it stays pressed
        return;
    }
    m_bPowerPressed = true;
    AudioEngine::instance().playEffect("engine.wav");
    scheduleOnce(&OilScene::startFaDongSoundSchedule, 1.0f);
    if (!m_bRewarded) SHReward::show(this, Vec2(m_tDesignSize.width * 0.5f, m_tDesignSize.height * 0.6f));
    m_bRewarded = true;
    m_pPowerItem->selected();
    schedule(&OilScene::ChiLunRotationSchedule, 0.001f);
    scheduleOnce(&OilScene::goNextScene, 2.0f);
}

void OilScene::startFaDongSoundSchedule(float) {
    // The id is replaced at each play, so it names the latest sound, which the destructor stops.
    m_nEngineSoundId = AudioEngine::instance().playEffect("fadongxunhan.wav");
    schedule(&OilScene::soundFaDongSchedule, 1.0f);
}

void OilScene::soundFaDongSchedule(float) {
    m_nEngineSoundId = AudioEngine::instance().playEffect("fadongxunhan.wav");
}

// The two angles mirror each other: after 10 calls gears 1, 2 and 4 stand at 60 degrees and gears
// 3 and 5 at -60. The interval asked for is shorter than a frame, so it runs once a frame.
void OilScene::ChiLunRotationSchedule(float) {
    m_fChiLunAngle += 6;
    m_fChiLunAngleReverse -= 6;
    for (int n = 1; n <= kChiLunCount; ++n)
        if (KXTouchableSprite* gear = getChiLun(n))
            gear->setRotation(n == 3 || n == 5 ? m_fChiLunAngleReverse : m_fChiLunAngle);
}

void OilScene::goNextScene(float) {
    GameSharedService::getGameInstance()->m_tCarProgress.oilChanged = true;
    TW_OilTipLayer* tip = TW_OilTipLayer::create(1);
    if (!tip) return;
    Node* stage = Director::getInstance()->getRunningScene();
    if (!stage) stage = getParent();
    if (!stage) return;
    stage->addChild(tip, 10);
}

/*
 * Runs a fuelling station in which a dragged nozzle drives everything. The drag callbacks test the
 * nozzle's anchor against the tank mask's box; a hit locks the nozzle and glides it in, and a
 * release outside sends it home. The end of the glide starts two timers, one repeating the pump
 * sound and one raising the fuel level, which moves the bar and the needle. At 100 both timers
 * stop, a reward is shown and a tip layer is put on the running scene. The bar, needle, mask and
 * nozzle are children within the background's tree, so their positions are fractions of its size
 * or of the design size.
 */
#include "game/scenes/RefuelScene.h"

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/scenes/TW_OilTipLayer.h"
#include "game/support/SHHose.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHReward.h"
#include "game/support/SHStationPictures.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
constexpr int kNozzleReturnTag = 301;
}  // namespace

// If the layer cannot be created, the caller still gets the scene, without the station in it.
Scene* RefuelScene::scene() {
    Scene* scene = beginStationScene();
    if (RefuelScene* layer = create()) layer->addToScene(scene);
    return scene;
}

RefuelScene* RefuelScene::create() { return createStation<RefuelScene>(); }

void RefuelScene::layout() {
    SHUtilities::scaleLayerToMiddleBottom(this, m_tDesignSize);
    SHStationPictures::showBleed(m_pBleed, m_tDesignSize);
}

// Builds the tree from the background up, since the later pieces are placed by its size. The hint
// and targetRect() in turn rely on the tank mask being there.
bool RefuelScene::init() {
    if (!SHStageScene::init()) return false;
    showBanner(BannerEdge::kNone);

    m_fFuelLevel = 0;
    m_nFuelSoundId = unsigned(-1);
    SHUtilities::scaleLayerToMiddleBottom(this, m_tDesignSize);
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;

    // Sky, floor and flank continue past the close-up on wide and tall windows.
    m_pBleed = SHUtilities::addBleed(this, "jyjm_bleed.png", m_tDesignSize, -10);
    m_pBackground = SHUtilities::spriteOrEmpty("jyjm.png");
    m_pBackground->setPosition(0.5f * W, 0.5f * H);
    addChild(m_pBackground, 0);
    const Size bg = m_pBackground->getContentSize();

    m_pNozzle = KXTouchableSprite::spriteWithFileName("youqiang.png");
    if (m_pNozzle) {
        // The anchor is the top right corner, so getPosition() gives that corner: the point tested
        // against the target and moved into it.
        m_pNozzle->setAnchorPoint(Vec2(1, 1));
        m_pNozzle->setPosition(0.3f * W, 0.75f * H);
        m_pNozzle->setDelegate(this);
        m_pNozzle->setTouchEnabled(true);
        // The pump's hose runs to the butt of the handle, wherever the nozzle is taken.
        const SHHose::Look hose{"hose_dot.png", 5, 2, Color3B{71, 74, 87}, Color3B{51, 33, 46}, 24, 8};
        const Vec2 pumpOutlet(0.625f * bg.width, 0.375f * bg.height);
        if (SHHose* h = SHHose::create(hose, pumpOutlet, m_pNozzle, Vec2(31, 6))) m_pBackground->addChild(h, 1);
        m_pBackground->addChild(m_pNozzle, 1);
    } else {
        logOnce("refuel-nozzle", "refuel: no nozzle (youqiang.png), the tank cannot be filled");
    }

    m_pFuelBar = ProgressTimer::create(SHUtilities::spriteOrEmpty("oil.png"));
    m_pFuelBar->setType(ProgressTimerType::Bar);
    // With the midpoint at the bottom and a change rate of (0, 1), the bar keeps its full width
    // and grows upwards.
    m_pFuelBar->setMidpoint(Vec2(0, 0));
    m_pFuelBar->setBarChangeRate(Vec2(0, 1));
    m_pFuelBar->setAnchorPoint(Vec2(0.5f, 0));
    m_pFuelBar->setPosition(0.724f * bg.width, 0.075f * bg.height);
    m_pFuelBar->setPercentage(0);
    m_pBackground->addChild(m_pFuelBar, 12);

    m_pTankMask = SHUtilities::spriteOrEmpty("youxiangzhezhao.png");
    m_pTankMask->setAnchorPoint(Vec2(0, 1));
    m_pTankMask->setPosition(0.41f * bg.width, 0.915f * bg.height);
    m_pBackground->addChild(m_pTankMask, 10);

    Sprite* gauge = SHUtilities::spriteOrEmpty("yb.png");
    gauge->setAnchorPoint(Vec2(0.5f, 0));
    // Lifted off the window's edge, which would cut the dial's rim.
    gauge->setPosition(0.18f * bg.width, sizeScale * 16);
    m_pBackground->addChild(gauge);
    m_pGaugeNeedle = SHUtilities::spriteOrEmpty("zz.png");
    m_pGaugeNeedle->setAnchorPoint(Vec2(0.5f, 0));
    m_pGaugeNeedle->setPosition(gauge->getContentSize().width / 2, sizeScale * 10);
    // 270 degrees is the empty mark; oilAction() turns the needle on from here.
    m_pGaugeNeedle->setRotation(270);
    gauge->addChild(m_pGaugeNeedle);

    const Vec2 mask = m_pTankMask->getPosition();
    const Size ms = m_pTankMask->getContentSize();
    m_pHint = SHUtilities::spriteOrEmpty("tishi.png");
    m_pHint->setPosition(mask.x + 0.4f * ms.width, mask.y - 0.6f * ms.height);
    m_pBackground->addChild(m_pHint, 15);
    m_pHint->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.6f), FadeOut::create(0.6f))));
    m_pHint->setVisible(false);

    // Idle: the hand takes the nozzle to the filler cap, until the nozzle is in.
    m_pBackground->addChild(SHIdleHint::create([this](Vec2& from, Vec2& to) {
        // No hint is given while the nozzle is missing, locked in the filler or once fuel has run.
        // didMoveSprite() turns touch off at the snap, so the hint stops before the first fill
        // tick.
        if (!m_pNozzle || !m_pNozzle->isTouchEnabled() || m_fFuelLevel > 0) return false;
        const Size n = m_pNozzle->getContentSize();
        // Half the size is taken off because the position is the top right corner; the hand then
        // starts at the nozzle's middle.
        from = m_pNozzle->getPosition() - Vec2(n.width / 2, n.height / 2);
        const Rect target = targetRect();
        to = Vec2(target.midX(), target.midY());
        return true;
    }), 100);
    layout();
    return true;
}

// The mask is anchored at its top left, while a Rect starts at its lower left, hence the height
// taken off y. A mask at (400, 500) of size 100 by 80 gives a box from (400, 420) to (500, 500).
Rect RefuelScene::targetRect() const {
    const Vec2 p = m_pTankMask->getPosition();
    const Size s = m_pTankMask->getContentSize();
    return Rect(p.x, p.y - s.height, s.width, s.height);
}

void RefuelScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    if (sprite != m_pNozzle) return;
    // A nozzle grabbed while it glides home follows the finger, not the glide.
    m_pNozzle->stopActionByTag(kNozzleReturnTag);
    m_pHint->setVisible(true);
}

// Follows the drag: holds the nozzle below 95% of the design height and, once its corner is inside
// the target, starts the snap.
void RefuelScene::didMoveSprite(KXTouchableSprite* sprite) {
    if (sprite != m_pNozzle) return;
    const Vec2 p = m_pNozzle->getPosition();
    m_pHint->setVisible(true);
    if (m_pNozzle->getPositionY() > 0.95f * m_tDesignSize.height) m_pNozzle->setPositionY(0.95f * m_tDesignSize.height);
    const Rect target = targetRect();
    if (!target.containsPoint(p)) return;

    m_pHint->setVisible(false);
    // Touch goes off before the glide starts, so the nozzle cannot be taken out again while it
    // snaps in or while the tank fills.
    m_pNozzle->setTouchEnabled(false);
    const Size ms = m_pTankMask->getContentSize();
    if (ParticleSystem* fuel = ParticleSystem::create("oil_particle.plist")) {
        // The fuel runs into the filler hole: drops born around it are drawn in and shrink away,
        // where falling from the cap they would read as a leak.
        fuel->setPosition(0.5f * ms.width, 0.5f * ms.height);
        // These coordinates are the mask's own, as the particles are its child: they start up to a
        // fifth of its size either side of the centre.
        fuel->setPosVar(Vec2(0.2f * ms.width, 0.2f * ms.height));
        fuel->setGravity(Vec2(0, 0));
        fuel->setSpeed(0);
        fuel->setSpeedVar(0);
        fuel->setRadialAccel(-400);
        fuel->setRadialAccelVar(60);
        fuel->setLife(0.4f);
        fuel->setLifeVar(0.05f);
        fuel->setEndSize(0);
        fuel->setAutoRemoveOnFinish(true);
        m_pTankMask->addChild(fuel);
    }
    // The glide ends halfway across the mask and 36% down from its top, tilted by 30 degrees. The
    // move and the turn share 0.3 s, and endMove() runs after both.
    const Vec2 mask = m_pTankMask->getPosition();
    m_pNozzle->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, Vec2(mask.x + 0.5f * ms.width, mask.y - 0.36f * ms.height)),
                      RotateTo::create(0.3f, 30)),
        CallFunc::create([this] { endMove(); })));
}

void RefuelScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    if (sprite != m_pNozzle) return;
    m_pHint->setVisible(false);
    // A release inside the target belongs to the snap, so it must not start the journey home as
    // well.
    if (targetRect().containsPoint(m_pNozzle->getPosition())) return;
    // The resting place repeats the one set in init(); change both together. Tagging the whole
    // Spawn lets a new grab stop the move and the turn at once.
    Action* home = Spawn::create(MoveTo::create(0.3f, Vec2(0.3f * m_tDesignSize.width, 0.75f * m_tDesignSize.height)),
                                 RotateTo::create(0.3f, 0));
    home->setTag(kNozzleReturnTag);
    m_pNozzle->runAction(home);
}

void RefuelScene::endMove() {
    // Plays the first sound directly, as the repeating timer has its first turn 2 s later.
    m_nFuelSoundId = AudioEngine::instance().playEffect("jiayou.wav");
    schedule(&RefuelScene::soundJiaYouSchedule, 2.0f);
    schedule(&RefuelScene::oilAction, 0.06f);
}

// Stores the new id each time, so filled() stops the sound that started last.
void RefuelScene::soundJiaYouSchedule(float) { m_nFuelSoundId = AudioEngine::instance().playEffect("jiayou.wav"); }

void RefuelScene::oilAction(float) {
    if (m_fFuelLevel < 100) {
        m_fFuelLevel += 1;
        m_pFuelBar->setPercentage(m_fFuelLevel);
        // The half circle is spread over 100 steps: level 50 gives 50 * 180 / 100 + 270 = 360,
        // straight up, and level 100 gives 450, the same direction as 90.
        m_pGaugeNeedle->setRotation(m_fFuelLevel * 180 / 100 + 270);
    }
    // Finishing on the tick that reaches 100 stops the pump the moment the tank is full.
    if (m_fFuelLevel >= 100) filled();
}

// Unscheduling the repeat before stopping the sound leaves nothing to start it again. Removing the
// fill tick as well keeps this ending from being run by a further tick.
void RefuelScene::filled() {
    unschedule(&RefuelScene::soundJiaYouSchedule);
    AudioEngine::instance().stopEffect(m_nFuelSoundId);
    unschedule(&RefuelScene::oilAction);
    // Well done: the stars burst over the station, just under the tip that follows (z 10), so
    // the tip's panel comes up over them and its text and OK button stay clear.
    Node* running = Director::getInstance()->getRunningScene();
    SHReward::show(running ? running : this, Vec2(m_tDesignSize.width * 0.5f, m_tDesignSize.height * 0.6f), 9);

    TW_OilTipLayer* tip = TW_OilTipLayer::create(2);
    if (!tip) return;
    Node* stage = Director::getInstance()->getRunningScene();
    // Without a running scene, the tip goes to this layer's parent; with neither there is nowhere
    // to show it, and the station stays with its full tank.
    if (!stage) stage = getParent();
    if (!stage) return;
    stage->addChild(tip, 10);
    tip->scheduleOnce(&TW_OilTipLayer::loadCB, 0.6f);
}

/*
 * Turns a sprite towards an angle set by the device tilt, or in one timed rotation after a touch,
 * and tells a delegate when it is fully tipped. didAccelerate() only moves the target angle;
 * update() does the turning, a step a frame, and reports the rotation. A touch inside the picture
 * changes the mode, which the next update() notices: it stops itself and starts an action that
 * ends in startPourOut(). The touch and tilt flags keep what is wanted while the sprite is off
 * stage, and onEnter() acts on them.
 */
#include "game/sprites/KXPourOutAccelerateSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

using namespace engine;

namespace {
// Sets how long the touch-mode turn takes: from 0 to a minimum of -90 it lasts 0.9 s.
constexpr float kTouchTurnDegreesPerSecond = 100;
constexpr int kTipSwing = 40;

// Peeking and testing for null lets the destructor run when there is no Director.
void clearAccelerometerIf(AccelerometerDelegate* self) {
    Director* d = Director::peekInstance();
    if (d && d->getAccelerometer()->getDelegate() == self) d->getAccelerometer()->setDelegate(nullptr);
}
}  // namespace

KXPourOutAccelerateSprite* KXPourOutAccelerateSprite::spriteWithFileName(const char* file) {
    return makeAutoreleased<KXPourOutAccelerateSprite>(file);
}

bool KXPourOutAccelerateSprite::init(const char* file) {
    if (!file || !initWithFile(file)) return false;
    return initSprite();
}

// Touch registration may outlive the stage (it is made off stage too), and neither dispatcher
// holds a reference: leave neither pointing at a dead sprite.
KXPourOutAccelerateSprite::~KXPourOutAccelerateSprite() {
    if (Director* d = Director::peekInstance()) d->getTouchDispatcher()->removeDelegate(this);
    clearAccelerometerIf(this);
}

// Sets the flags directly instead of through the setters, so nothing is registered yet; onEnter()
// does that from the flags.
bool KXPourOutAccelerateSprite::initSprite() {
    m_bTouchEnabled = true;
    m_bAccelerometerStatu = true;
    m_ePourOutOrientation = kPourOutOrientationLeft;
    m_ePourOutMode = kPourOutModeAccelerate;
    m_fMinAngle = 0;
    m_fMaxAngle = 0;
    m_fTargetAngle = 0;
    m_fRotateStep = 2.0f;
    m_fAccelerateThreshold = 20.0f;
    return true;
}

// The start must lie between minAngle and maxAngle, since update() does not steer a rotation
// outside them. The target angle keeps its old value until a tilt reading changes it.
void KXPourOutAccelerateSprite::setPourOutAngleRange(float start, float minAngle, float maxAngle) {
    if (m_ePourOutOrientation != kPourOutOrientationLeft) return;
    setRotation(start);
    m_fMinAngle = minAngle;
    m_fMaxAngle = maxAngle;
}

// Touch mode is only recorded here. The turn begins in the next update(), so it needs update() to
// be still scheduled, which it no longer is once a pour has begun.
void KXPourOutAccelerateSprite::setSpritePourOutMode(PourOutModeEnum mode) {
    m_ePourOutMode = mode;
    if (mode == kPourOutModeAccelerate) {
        setAccelerometerEnabled(true);
        setTouchEnabled(false);
    } else if (mode == kPourOutModeTouch) {
        setTouchEnabled(false);
        setAccelerometerEnabled(false);
    }
}

// Off the stage only the flag changes, and onEnter() sets the listener later.
void KXPourOutAccelerateSprite::setAccelerometerEnabled(bool enabled) {
    if (enabled == m_bAccelerometerStatu) return;
    m_bAccelerometerStatu = enabled;
    if (!isRunning()) return;
    if (enabled)
        Director::getInstance()->getAccelerometer()->setDelegate(this);
    else
        clearAccelerometerIf(this);  // another listener that took over keeps its place
}

void KXPourOutAccelerateSprite::setTouchEnabled(bool enabled) {
    if (enabled != m_bTouchEnabled) {
        TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
        if (enabled) {
            if (!dispatcher->hasDelegate(this)) dispatcher->addTargetedDelegate(this, kTouchPriority, false);
        } else {
            dispatcher->removeDelegate(this);
        }
    }
    m_bTouchEnabled = enabled;
}

void KXPourOutAccelerateSprite::didAccelerate(const Acceleration& acceleration) {
    if (!m_bAccelerometerStatu || m_ePourOutMode != kPourOutModeAccelerate) return;
    if (m_ePourOutOrientation != kPourOutOrientationLeft) return;
    // Tilting the other way leaves the target where it is.
    if (acceleration.x >= 0) return;
    // With a range of -90 to 0 and the target at 0, x = -0.1 gives -30, which is more than 20 away
    // and becomes the target. A following -0.15 gives -45, only 15 away, and is ignored; -0.5
    // gives -150 and is clamped to -90.
    const float candidate = float(acceleration.x * 300.0);
    if (std::fabs(m_fTargetAngle - candidate) <= m_fAccelerateThreshold) return;
    if (candidate > m_fMaxAngle)
        m_fTargetAngle = m_fMaxAngle;
    else if (candidate < m_fMinAngle)
        m_fTargetAngle = m_fMinAngle;
    else
        m_fTargetAngle = candidate;
}

void KXPourOutAccelerateSprite::update(float) {
    if (m_ePourOutMode == kPourOutModeTouch) {
        // Unscheduled first, so the turn is started once and not again on each frame.
        unscheduleUpdate();
        const float turn = std::fabs(getRotation() - m_fMinAngle) / kTouchTurnDegreesPerSecond;
        runAction(Sequence::create(RotateTo::create(turn, m_fMinAngle),
                                   CallFunc::create([this] { startSpritePourOutInTouchCallFunc(); })));
        return;
    }
    // With tilt off the delegate gets no angle reports either.
    if (!m_bAccelerometerStatu || m_ePourOutOrientation != kPourOutOrientationLeft) return;

    const float r = getRotation(), s = m_fRotateStep, t = m_fTargetAngle;
    // No step is taken within one step of the target, otherwise the sprite would jitter around it.
    // With a step of 2 and a target of -90 it comes to rest at -88.
    if (r >= m_fMinAngle && r <= m_fMaxAngle && std::fabs(r - t) > s) {
        if (r <= t) {
            setRotation(std::min(r + s, m_fMaxAngle));
        } else {
            const float next = r - s;
            setRotation(next);
            // Steering rests one step above its target, so one step above the minimum is "all the way".
            if (next == m_fMinAngle + s) {
                // Steering is shut down before the delegate hears, so the pour is reported once.
                // The comparison above is exact, so the minimum must lie a whole number of steps
                // below the start: from 0 with a minimum of -90 and a step of 2, the frame that
                // goes from -86 to -88 triggers it.
                m_bAccelerometerStatu = false;
                unscheduleUpdate();
                if (m_pDelegate) m_pDelegate->startPourOut(this);
                return;
            }
            if (next < m_fMinAngle) setRotation(m_fMinAngle);
        }
    }
    // Reached on resting frames too, so the delegate hears the angle even when it has not changed.
    if (m_pDelegate) m_pDelegate->didCheckPourOutSpriteAngle(getRotation());
}

void KXPourOutAccelerateSprite::startSpritePourOutInTouchCallFunc() {
    if (m_pDelegate) m_pDelegate->startPourOut(this);
}

bool KXPourOutAccelerateSprite::touchBegan(Touch* touch, Event*) {
    // Passing the sprite itself gives a point in its own space, which is what getRect() is
    // measured in. The mode switch also turns touch off, so a second touch cannot restart the
    // turn.
    if (getRect().containsPoint(getPointInParentNode(touch, this))) setSpritePourOutMode(kPourOutModeTouch);
    return true;
}

Rect KXPourOutAccelerateSprite::getRect() const {
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height);
}

Vec2 KXPourOutAccelerateSprite::getPointInParentNode(Touch* touch, Node* node) const {
    const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    return node ? node->convertToNodeSpace(gl) : gl;
}

void KXPourOutAccelerateSprite::onEnter() {
    Sprite::onEnter();
    Director* d = Director::getInstance();
    // setTouchEnabled() may already have registered the sprite before it came on stage.
    if (m_bTouchEnabled && !d->getTouchDispatcher()->hasDelegate(this))
        d->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    if (m_bAccelerometerStatu) d->getAccelerometer()->setDelegate(this);
    scheduleUpdate();
}

void KXPourOutAccelerateSprite::onExit() {
    // Whatever the flag says: a pour that ended by itself leaves the flag off but the listener set.
    clearAccelerometerIf(this);
    Sprite::onExit();
    // The flag stays on, so the next onEnter() registers again.
    if (m_bTouchEnabled) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void KXPourOutAccelerateSprite::startAccelerateTipAction() {
    // A second start must not leave the first hint behind, frozen.
    stopAccelerateTipAction();
    Node* parent = getParent();
    if (!parent) return;
    m_pTipSprite = Sprite::create("zzgc_gj_zsjt.png");
    if (!m_pTipSprite) return;
    // The hint is a sibling, not a child, so it does not turn with the container. It takes the
    // container's position once and does not follow it afterwards.
    parent->addChild(m_pTipSprite, 5);
    m_pTipSprite->setPosition(getPosition());
    m_nTipMaxAngle = kTipSwing;
    m_nTipAngle = 0;
    m_bTipRotateForward = true;
    schedule(&KXPourOutAccelerateSprite::updateTipSpriteRotation, 0.01f);
}

// The parent owns the hint and the pointer here is a plain one, so take the hint off through this
// method, which also clears the pointer.
void KXPourOutAccelerateSprite::stopAccelerateTipAction() {
    unschedule(&KXPourOutAccelerateSprite::updateTipSpriteRotation);
    if (!m_pTipSprite) return;
    m_pTipSprite->removeFromParentAndCleanup(true);
    m_pTipSprite = nullptr;
}

// Counts 0 up to 40 and back to 0, so a full swing takes 80 calls. The sign is flipped on output
// to rock the hint in the pouring direction.
void KXPourOutAccelerateSprite::updateTipSpriteRotation(float) {
    m_nTipAngle += m_bTipRotateForward ? 1 : -1;
    if (m_nTipAngle == m_nTipMaxAngle) m_bTipRotateForward = false;
    if (m_nTipAngle == 0) m_bTipRotateForward = true;
    if (m_pTipSprite) m_pTipSprite->setRotation(float(-m_nTipAngle));
}

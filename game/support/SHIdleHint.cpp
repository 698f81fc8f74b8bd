#include "game/support/SHIdleHint.h"

#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchPriority.h"
#include "engine/scene/Sprite.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
// Before every menu and sprite: the hint only looks at the touch and lets it pass.
constexpr int kWatchPriority = TouchPriority::kWatch;
constexpr int kHandMoveTag = 1;
}  // namespace

SHIdleHint* SHIdleHint::create(NextDrag next) { return makeAutoreleased<SHIdleHint>(std::move(next)); }

bool SHIdleHint::init(NextDrag next) {
    if (!Layer::init()) return false;
    m_fNext = std::move(next);
    m_touchMode = TouchMode::OneByOne;
    setTag(kTag);
    m_pHand = SHUtilities::spriteOrEmpty("hint_hand.png");
    // The fingertip (top middle of the picture) is the point that travels.
    m_pHand->setAnchorPoint(Vec2(0.5f, 1.0f));
    m_pHand->setVisible(false);
    addChild(m_pHand);
    setTouchEnabled(true);
    return true;
}

void SHIdleHint::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
}

void SHIdleHint::onExit() {
    unscheduleUpdate();
    Layer::onExit();
}

bool SHIdleHint::isShowing() const { return m_pHand->isVisible() && m_pHand->getActionByTag(kHandMoveTag); }

void SHIdleHint::update(float dt) {
    m_fIdle += dt;
    // The count is not reset here, so when the callback has no drag to offer it is asked again on
    // the next update.
    if (m_fIdle >= kIdleSeconds && !isShowing()) showHand();
}

void SHIdleHint::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kWatchPriority, false);
}

bool SHIdleHint::touchBegan(Touch*, Event*) {
    m_fIdle = 0;
    hideHand();
    return false;
}

void SHIdleHint::showHand() {
    Vec2 from, to;
    if (!m_fNext || !m_fNext(from, to)) return;
    // Press, drag, lift, rest; again until a touch.
    ActionInterval* once = Sequence::create(
        Place::create(from), FadeIn::create(0.2f), ScaleTo::create(0.15f, 0.85f), MoveTo::create(1.0f, to),
        ScaleTo::create(0.15f, 1.0f), FadeOut::create(0.3f), DelayTime::create(0.5f));
    Action* loop = RepeatForever::create(once);
    loop->setTag(kHandMoveTag);
    // The sequence takes its first step next frame: until then the hand waits where it presses,
    // unseen, instead of showing a frame where it last was (at first, its layer's corner).
    m_pHand->setPosition(from);
    m_pHand->setOpacity(0);
    m_pHand->setScale(1.0f);
    m_pHand->setVisible(true);
    m_pHand->runAction(loop);
}

void SHIdleHint::hideHand() {
    m_pHand->stopActionByTag(kHandMoveTag);
    m_pHand->setVisible(false);
}

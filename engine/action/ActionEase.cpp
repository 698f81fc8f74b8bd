/*
 * Reshapes the progress of an inner action. The wrapper takes its length from the inner action and
 * passes start and stop on to it; update() sends t through the ease() curve of the subclass and
 * hands the result to the inner update(). The inner action is never stepped, so its own clock does
 * not matter.
 */
#include "engine/action/ActionEase.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

FiniteTimeAction* cloneOf(const FiniteTimeAction* action) {
    return action ? dynamic_cast<FiniteTimeAction*>(action->clone()) : nullptr;
}

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

}  // namespace

bool ActionEase::init(FiniteTimeAction* inner) {
    if (!inner) return false;
    m_inner = inner;
    // The length is read once, here; a later setDuration on the inner action does not change the
    // ease.
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action has no target if it was never started or has already been stopped.
    if (m_inner->getTarget()) m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The ends are pinned so float curves cannot leave the inner action short of its target.
    m_inner->update(t <= 0 ? 0 : t >= 1 ? 1 : ease(t));
}

bool EaseRateAction::init(FiniteTimeAction* inner, float rate) {
    // A rate of zero or below becomes 1, the straight line; this also keeps EaseOut from dividing
    // by zero.
    m_rate = rate > 0 ? rate : 1;
    return ActionEase::init(inner);
}

EaseIn* EaseIn::create(FiniteTimeAction* inner, float rate) { return makeAutoreleased<EaseIn>(inner, rate); }
// With rate 2, half the time gives a quarter of the way.
float EaseIn::ease(float t) const { return std::pow(t, m_rate); }
EaseIn* EaseIn::clone() const { return create(cloneOf(m_inner.get()), m_rate); }

EaseOut* EaseOut::create(FiniteTimeAction* inner, float rate) { return makeAutoreleased<EaseOut>(inner, rate); }
// With rate 2, a quarter of the time already gives half the way.
float EaseOut::ease(float t) const { return std::pow(t, 1 / m_rate); }
EaseOut* EaseOut::clone() const { return create(cloneOf(m_inner.get()), m_rate); }

EaseInOut* EaseInOut::create(FiniteTimeAction* inner, float rate) { return makeAutoreleased<EaseInOut>(inner, rate); }
float EaseInOut::ease(float t) const {
    // With rate 2, t = 0.25 gives u = 0.5 and 0.125; t = 0.75 gives u = 1.5 and 0.875, the mirror
    // value.
    const float u = t * 2;
    return u < 1 ? 0.5f * std::pow(u, m_rate) : 1 - 0.5f * std::pow(2 - u, m_rate);
}
EaseInOut* EaseInOut::clone() const { return create(cloneOf(m_inner.get()), m_rate); }

EaseSineIn* EaseSineIn::create(FiniteTimeAction* inner) { return makeAutoreleased<EaseSineIn>(inner); }
float EaseSineIn::ease(float t) const { return 1 - std::cos(t * kHalfPi); }
EaseSineIn* EaseSineIn::clone() const { return create(cloneOf(m_inner.get())); }

EaseSineOut* EaseSineOut::create(FiniteTimeAction* inner) { return makeAutoreleased<EaseSineOut>(inner); }
float EaseSineOut::ease(float t) const { return std::sin(t * kHalfPi); }
EaseSineOut* EaseSineOut::clone() const { return create(cloneOf(m_inner.get())); }

EaseSineInOut* EaseSineInOut::create(FiniteTimeAction* inner) { return makeAutoreleased<EaseSineInOut>(inner); }
// Twice kHalfPi is pi, so the cosine runs from 1 to -1 and the result from 0 to 1.
float EaseSineInOut::ease(float t) const { return 0.5f * (1 - std::cos(t * 2 * kHalfPi)); }
EaseSineInOut* EaseSineInOut::clone() const { return create(cloneOf(m_inner.get())); }

}  // namespace engine

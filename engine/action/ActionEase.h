#pragma once
// Ease wrappers: run an inner interval action with its progress reshaped by a curve. The curves
// start at 0 and end exactly at 1, so the inner action still lands on its end value.
#include "engine/action/Action.h"

namespace engine {

// Base of every ease: forwards start, stop and the reshaped progress to the inner action.
class ActionEase : public ActionInterval {
public:
    bool init(FiniteTimeAction* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }
    // The curve: progress in 0..1 to reshaped progress.
    virtual float ease(float t) const = 0;

protected:
    RefPtr<FiniteTimeAction> m_inner;
};

// An ease with a rate (an exponent): larger rates bend the curve more; 1 is linear.
class EaseRateAction : public ActionEase {
public:
    bool init(FiniteTimeAction* inner, float rate);
    float getRate() const { return m_rate; }

protected:
    float m_rate = 1;
};

// Starts slowly, speeds up: t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(FiniteTimeAction* inner, float rate);
    float ease(float t) const override;
    EaseIn* clone() const override;
};

// Starts fast, slows down at the end: t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(FiniteTimeAction* inner, float rate);
    float ease(float t) const override;
    EaseOut* clone() const override;
};

// Slow at both ends: the first half is EaseIn's curve, the second its mirror; half way at t = 0.5.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(FiniteTimeAction* inner, float rate);
    float ease(float t) const override;
    EaseInOut* clone() const override;
};

// Quarter sine wave, slow start: 1 - cos(t * pi / 2).
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(FiniteTimeAction* inner);
    float ease(float t) const override;
    EaseSineIn* clone() const override;
};

// Quarter sine wave, slow end: sin(t * pi / 2).
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(FiniteTimeAction* inner);
    float ease(float t) const override;
    EaseSineOut* clone() const override;
};

// Half cosine wave, slow at both ends.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(FiniteTimeAction* inner);
    float ease(float t) const override;
    EaseSineInOut* clone() const override;
};

}  // namespace engine

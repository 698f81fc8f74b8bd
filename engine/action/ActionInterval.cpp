/*
 * Changes one property of a node gradually. startWithTarget() records the node's current value,
 * and update(t) computes the new value from that record and t instead of adding small steps, so
 * the frame rate does not affect where it ends. Start must therefore come before update, and it
 * needs a real node, as it reads from it at once. The actions with an absolute goal store the end
 * value, the relative ones a change; clone() passes on these parameters and not the recorded
 * start.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// t = 1 returns `to` itself: from + (to - from) * 1 can miss it by a rounding step.
float lerp(float from, float to, float t) { return t >= 1 ? to : from + (to - from) * t; }
// Ends on `to` itself for the same reason as the float version.
Vec2 lerp(Vec2 from, Vec2 to, float t) { return t >= 1 ? to : from + (to - from) * t; }

// Takes ints so that an end value may lie outside a byte. From 250 to 270, t = 0.5 gives 260,
// which is clamped to 255 instead of wrapping round to 4.
uint8_t lerpByte(int from, int to, float t) {
    if (t >= 1) return uint8_t(std::clamp(to, 0, 255));
    return uint8_t(std::clamp(int(std::lround(from + (to - from) * t)), 0, 255));
}

// Relative moves stack: when something else moved the node since our last step (another
// MoveBy in the same Spawn, a drag), that change is folded into our base instead of undone.
// Untouched, the node ends exactly on start + delta.
Vec2 stackedPosition(const Node* target, Vec2& base, Vec2& last, Vec2 offset) {
    const Vec2 now = target->getPosition();
    // Say base is 0, the last step set 30 and a drag moved the node to 45. Base becomes 15, and an
    // offset of 40 now gives 55. Both base and last are the caller's fields and are changed here.
    if (now != last) base += now - last;
    last = base + offset;
    return last;
}

}  // namespace

MoveTo* MoveTo::create(float duration, Vec2 position) { return makeAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, Vec2 position) {
    m_end = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in init(), since the node may move between the creation of the
    // action and its turn.
    m_start = target->getPosition();
}

void MoveTo::update(float t) {
    // The position is written outright, so a move made by something else in the meantime is
    // overwritten, unlike with MoveBy.
    if (m_target) m_target->setPosition(lerp(m_start, m_end, t));
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

MoveBy* MoveBy::create(float duration, Vec2 delta) { return makeAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, Vec2 delta) {
    m_delta = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    // The two must start equal, or the first update would take the difference for an outside move.
    m_last = m_start;
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // At the end the delta is used as it is, without a multiplication that could round it.
    m_target->setPosition(stackedPosition(m_target, m_start, m_last, t >= 1 ? m_delta : m_delta * t));
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, unsigned jumps) {
    return makeAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, Vec2 delta, float height, unsigned jumps) {
    m_delta = delta;
    m_height = height;
    m_jumps = jumps;
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_last = m_start;
}

void JumpBy::update(float t) {
    if (!m_target) return;
    // At t = 1 this plain delta stands, so the node lands with no height left.
    Vec2 offset = m_delta;
    if (t < 1) {
        // Each hop is a parabola over its share of the time, zero at both ends.
        const float phase = t * float(m_jumps);
        // The fraction of the current hop. 4f(1 - f) is 0 at both ends and 1 in the middle: with 2
        // jumps, t = 0.25 gives phase 0.5 and the full height, t = 0.5 gives phase 1 and height 0.
        // With 0 jumps the phase stays 0 and the move is a straight line.
        const float f = phase - std::floor(phase);
        offset = m_delta * t + Vec2(0, m_height * 4 * f * (1 - f));
    }
    m_target->setPosition(stackedPosition(m_target, m_start, m_last, offset));
}

JumpBy* JumpBy::clone() const { return create(m_duration, m_delta, m_height, m_jumps); }

JumpTo* JumpTo::create(float duration, Vec2 position, float height, unsigned jumps) {
    return makeAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, Vec2 position, float height, unsigned jumps) {
    m_end = position;
    // The delta is not known yet, as it depends on where the node is at the start;
    // startWithTarget() fills it in.
    return JumpBy::init(duration, Vec2(), height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // JumpBy::update shifts m_start when something else moves the node, so this untouched copy
    // lets update() tell whether that happened.
    m_origin = m_start;
    m_delta = m_end - m_start;
}

void JumpTo::update(float t) {
    JumpBy::update(t);
    // start + (end - start) can miss end by a rounding step; land on it when nothing else moved us.
    if (t >= 1 && m_target && m_start == m_origin) {
        m_target->setPosition(m_end);
        // Keeps the record in step with the correction above, or a further update would take it
        // for an outside move.
        m_last = m_end;
    }
}

// Passes the end point and not m_delta, which belongs to the start position of one run.
JumpTo* JumpTo::clone() const { return create(m_duration, m_end, m_height, m_jumps); }

ScaleTo* ScaleTo::create(float duration, float scale) { return makeAutoreleased<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The axes are recorded and changed separately, so a node with unequal scales reaches both end
    // values together.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(lerp(m_startX, m_endX, t));
    m_target->setScaleY(lerp(m_startY, m_endY, t));
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::create(float duration, float factor) { return makeAutoreleased<ScaleBy>(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return makeAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    m_factorX = factorX;
    m_factorY = factorY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target) {
    // Must come first, as it records the start scales used below. ScaleTo's update then does the
    // rest.
    ScaleTo::startWithTarget(target);
    // The factor applies to the scale at the start: 2 with a factor of 1.5 ends at 3, and a second
    // run takes it to 4.5.
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

// The factors are passed on, not the end scales, so the copy works from the scale of its own node.
ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }

RotateTo* RotateTo::create(float duration, float degrees) { return makeAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    m_end = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateTo::update(float t) {
    // The angle goes straight from one number to the other and does not look for the shorter way:
    // from 350 to 10 it turns back through 340 degrees.
    if (m_target) m_target->setRotation(lerp(m_start, m_end, t));
}

RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }

RotateBy* RotateBy::create(float duration, float degrees) { return makeAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    m_delta = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    // The angle is always counted from the one at the start. Other rotations made meanwhile are
    // overwritten, not added as in MoveBy.
    if (m_target) m_target->setRotation(lerp(m_start, m_start + m_delta, t));
}

RotateBy* RotateBy::clone() const { return create(m_duration, m_delta); }

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return makeAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    m_end = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade starts from the present opacity, so one that follows an interrupted fade does not
    // jump.
    m_start = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(m_start, m_end, t));
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_end); }

FadeIn* FadeIn::create(float duration) { return makeAutoreleased<FadeIn>(duration); }
FadeIn* FadeIn::clone() const { return create(m_duration); }
FadeOut* FadeOut::create(float duration) { return makeAutoreleased<FadeOut>(duration); }
FadeOut* FadeOut::clone() const { return create(m_duration); }

TintTo* TintTo::create(float duration, Color3B color) { return makeAutoreleased<TintTo>(duration, color); }

bool TintTo::init(float duration, Color3B color) {
    m_end = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    // Each channel is blended and rounded by itself, and all three reach the end colour exactly at
    // t = 1.
    m_target->setColor(
        {lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t), lerpByte(m_start.b, m_end.b, t)});
}

TintTo* TintTo::clone() const { return create(m_duration, m_end); }

TintBy* TintBy::create(float duration, int dr, int dg, int db) {
    return makeAutoreleased<TintBy>(duration, dr, dg, db);
}

// The changes are signed, so a channel can also be darkened.
bool TintBy::init(float duration, int dr, int dg, int db) {
    m_dr = dr;
    m_dg = dg;
    m_db = db;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintBy::update(float t) {
    if (!m_target) return;
    // A channel that starts at 200 with a change of 100 aims for 300 and stays at 255 once it gets
    // there. Running the opposite change afterwards then gives 155, not 200.
    m_target->setColor({lerpByte(m_start.r, m_start.r + m_dr, t), lerpByte(m_start.g, m_start.g + m_dg, t),
                        lerpByte(m_start.b, m_start.b + m_db, t)});
}

TintBy* TintBy::clone() const { return create(m_duration, m_dr, m_dg, m_db); }

DelayTime* DelayTime::create(float duration) { return makeAutoreleased<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(m_duration); }

Blink* Blink::create(float duration, unsigned times) { return makeAutoreleased<Blink>(duration, times); }

bool Blink::init(float duration, unsigned times) {
    m_times = times;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Kept so that a node that was hidden before the blink is hidden again after it.
    m_originalVisible = target->isVisible();
}

void Blink::stop() {
    // A blink cut short must not leave the node hidden.
    if (m_target) m_target->setVisible(m_originalVisible);
    // This clears m_target, so it has to follow the line that restores the visibility.
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!m_target) return;
    // With no blinks asked for, the node keeps its visibility for the whole duration.
    if (t >= 1 || m_times == 0) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    // Each blink spends its first half hidden and its second half shown.
    const float phase = t * float(m_times);
    // With 2 blinks, t = 0.1 gives phase 0.2 and hides the node, t = 0.3 gives 0.6 and shows it,
    // and t = 0.5 begins the second blink hidden.
    m_target->setVisible(phase - std::floor(phase) >= 0.5f);
}

Blink* Blink::clone() const { return create(m_duration, m_times); }

ActionFloat* ActionFloat::create(float duration, float from, float to, std::function<void(float)> apply) {
    return makeAutoreleased<ActionFloat>(duration, from, to, std::move(apply));
}

bool ActionFloat::init(float duration, float from, float to, std::function<void(float)> apply) {
    // Without a function there is nothing to drive, and update() calls it unchecked.
    if (!apply) return false;
    m_from = from;
    m_to = to;
    m_apply = std::move(apply);
    return initWithDuration(duration);
}

// The node is not touched; only the function gets the value. From 10 to 20, t = 0.25 passes 12.5,
// and the last call passes `to` exactly.
void ActionFloat::update(float t) { m_apply(lerp(m_from, m_to, t)); }

ActionFloat* ActionFloat::clone() const { return create(m_duration, m_from, m_to, m_apply); }

}  // namespace engine

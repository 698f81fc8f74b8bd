/*
 * Runs child actions one after another, together or repeatedly on one node. The composite alone
 * keeps time: it works out in seconds how far a child has come and calls the child's update
 * directly, not its step, so the child's own elapsed time plays no part. A child is started before
 * its first update and stopped after its last. An update may run a callback that stops or restarts
 * the composite, so start and stop change m_run, and the loops compare it with the value they
 * began with before they touch more state.
 */
#include "engine/action/ActionComposite.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Gives null for a null action, and also when clone() fails or yields something that is not a
// FiniteTimeAction.
FiniteTimeAction* cloneOf(const FiniteTimeAction* action) {
    return action ? dynamic_cast<FiniteTimeAction*>(action->clone()) : nullptr;
}

// Keeps the non-null children. One instance appearing twice would have to run twice at once,
// so later appearances are replaced by copies.
std::vector<RefPtr<FiniteTimeAction>> collect(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        const bool seen = std::any_of(kept.begin(), kept.end(), [a](const auto& k) { return k.get() == a; });
        // For {a, b, a} this keeps a, b and a copy of a. A copy that could not be made is left
        // out.
        if (FiniteTimeAction* child = seen ? cloneOf(a) : a) kept.emplace_back(child);
    }
    return kept;
}

// The raw pointers own nothing; the composite built from them takes the references in collect(),
// which also drops nulls.
std::vector<FiniteTimeAction*> clones(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (const auto& a : actions) out.push_back(cloneOf(a.get()));
    return out;
}

// Inner actions shorter than this repeat once a frame instead of thousands of times.
constexpr float kShortestCycle = 1e-4f;
constexpr int kMaxCyclesPerStep = 1000;

}  // namespace

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    m_actions = collect(actions);
    float total = 0;
    // Instant actions add 0. An empty list totals 0, which initWithDuration raises to a tiny
    // positive length.
    for (const auto& a : m_actions) total += a->getDuration();
    return initWithDuration(total);
}

// No child starts here. Each waits for its turn in update(), so that it reads the node as the
// earlier children left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++m_run;
    m_index = 0;
    m_childStarted = false;
    m_childStart = 0;
}

void Sequence::stop() {
    ++m_run;
    // Only the current child can be running: earlier ones were stopped in update() and later ones
    // have not started.
    if (m_childStarted && m_index < m_actions.size()) m_actions[m_index]->stop();
    m_childStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!m_target) return;
    const unsigned run = m_run;
    // The last step finishes by this flag and not by comparing times, since rounding could leave
    // the time just short of the summed end.
    const bool finishing = t >= 1;
    // With children of 1, 0 and 2 seconds, t = 0.5 gives 1.5 s: the first two finish in this call
    // and the third gets (1.5 - 1) / 2 = 0.25.
    const float now = t * m_duration;
    // Children are finished in order up to the current time, so one frame can run several.
    while (m_index < m_actions.size()) {
        FiniteTimeAction* child = m_actions[m_index].get();
        if (!m_childStarted) {
            m_childStarted = true;
            child->startWithTarget(m_target);
        }
        const float d = child->getDuration();
        const float end = m_childStart + d;
        if (!finishing && now < end) {
            child->update(std::clamp((now - m_childStart) / d, 0.0f, 1.0f));
            return;
        }
        child->update(1);
        if (run != m_run) return;  // the child stopped or restarted us (a callback, RemoveSelf)
        child->stop();
        m_childStarted = false;
        m_childStart = end;
        ++m_index;
    }
}

// The children are copied too, because a child holds the state of one run and cannot serve two
// sequences.
Sequence* Sequence::clone() const { return create(clones(m_actions)); }

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return makeAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    m_actions = collect(actions);
    float longest = 0;
    for (const auto& a : m_actions) longest = std::max(longest, a->getDuration());
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++m_run;
    m_finished.assign(m_actions.size(), false);
    // Unlike in Sequence, all children start now, so they all read the node's state before any of
    // them has changed it.
    for (auto& a : m_actions) a->startWithTarget(target);
}

void Spawn::stop() {
    ++m_run;
    // The check against m_finished.size() covers a stop before the first start, when that list is
    // still empty.
    for (std::size_t i = 0; i < m_actions.size() && i < m_finished.size(); ++i)
        if (!m_finished[i]) m_actions[i]->stop();
    m_finished.assign(m_actions.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!m_target) return;
    const unsigned run = m_run;
    const float now = t * m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* child = m_actions[i].get();
        const float d = child->getDuration();
        // A child of zero length counts as done at once, so the division below never sees d = 0.
        // With children of 1 and 2 seconds, t = 0.75 gives 1.5 s: the first ends, the second gets
        // 0.75.
        const bool done = t >= 1 || now >= d;
        child->update(done ? 1 : now / d);
        if (run != m_run) return;
        if (done) {
            child->stop();
            m_finished[i] = true;
        }
    }
}

Spawn* Spawn::clone() const { return create(clones(m_actions)); }

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return makeAutoreleased<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    m_inner = action;
    m_times = times;
    // With times = 0 the inner action is never started, and the repeat is over almost at once.
    return initWithDuration(action->getDuration() * float(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++m_run;
    m_completed = 0;
    if (m_times > 0) m_inner->startWithTarget(target);
}

void Repeat::stop() {
    ++m_run;
    // The inner action has no target if the repeat was never started, so there is nothing to stop.
    if (m_completed < m_times && m_inner->getTarget()) m_inner->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!m_target) return;
    const unsigned run = m_run;
    const float d = m_inner->getDuration();
    const float now = t * m_duration;
    while (m_completed < m_times) {
        // For a 2 s action repeated 3 times, t = 0.75 gives 4.5 s: two cycles are completed and
        // the third, begun at 4 s, gets 0.25.
        const float cycleStart = d * float(m_completed);
        if (t < 1 && now < cycleStart + d) {
            m_inner->update(std::clamp((now - cycleStart) / d, 0.0f, 1.0f));
            return;
        }
        m_inner->update(1);
        if (run != m_run) return;
        m_inner->stop();
        // Starting again makes the inner action read the node afresh, so a MoveBy goes on from
        // where the last cycle ended. After the last cycle it stays stopped.
        if (++m_completed < m_times) m_inner->startWithTarget(m_target);
    }
}

Repeat* Repeat::clone() const { return create(cloneOf(m_inner.get()), m_times); }

RepeatForever* RepeatForever::create(FiniteTimeAction* action) { return makeAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    m_inner = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    ++m_run;
    m_elapsed = 0;
    m_firstTick = true;
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    ++m_run;
    if (m_inner->getTarget()) m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_target) return;
    const unsigned run = m_run;
    // Like any interval action, the first step shows the start (t = 0) and time counts after it.
    if (m_firstTick)
        m_firstTick = false;
    else
        m_elapsed += dt;

    const float d = m_inner->getDuration();
    // Such a short cycle runs once and the elapsed time is dropped, which also keeps a zero d out
    // of the divisions below.
    if (d < kShortestCycle) {
        m_inner->update(1);
        if (run != m_run) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        m_elapsed = 0;
        return;
    }
    int cycles = 0;
    // With d = 0.5 and 1.2 s elapsed, two cycles complete and 0.2 s remain, so the inner action
    // ends the frame at progress 0.4.
    while (m_elapsed >= d) {
        m_inner->update(1);
        if (run != m_run) return;
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        m_elapsed -= d;
        // A huge frame (back from the background) must not spin here; the phase is kept.
        if (++cycles >= kMaxCyclesPerStep) m_elapsed = std::fmod(m_elapsed, d);
    }
    m_inner->update(m_elapsed / d);
}

RepeatForever* RepeatForever::clone() const { return create(cloneOf(m_inner.get())); }

}  // namespace engine

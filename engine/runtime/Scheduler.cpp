/*
 * Runs per-frame callbacks and interval timers for targets, in the order the targets were first
 * scheduled. Each target has one entry holding its timers, its update callback and a paused flag;
 * m_entries finds it by pointer and m_order gives the sequence. During update(), unscheduling only
 * sets flags, and compact() erases the leftovers once the tick is over. Callbacks may therefore
 * schedule or unschedule freely while the loops are walking by index.
 */
#include "engine/runtime/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Timer* Scheduler::find(Entry& entry, SelSchedule selector, const std::string& name) {
    for (Timer& t : entry.timers)
        if (!t.removed && t.selector == selector && t.name == name) return &t;
    return nullptr;
}

void Scheduler::schedule(Ref* target, SelSchedule selector, Callback callback, const std::string& name,
                         float interval, unsigned repeat, float delay, bool paused) {
    auto [it, inserted] = m_entries.try_emplace(target);
    Entry& entry = it->second;
    // The paused argument counts only for a new entry; a known target keeps its current state.
    if (inserted) {
        entry.paused = paused;
        m_order.push_back(target);
    }
    // Only the interval changes. The stored callback, repeat count, delay and elapsed time stay,
    // and the new arguments for them are ignored.
    if (Timer* existing = find(entry, selector, name)) {
        existing->interval = interval;  // re-scheduling keeps one timer
        return;
    }
    Timer t;
    t.selector = selector;
    t.name = name;
    t.callback = std::make_shared<const Callback>(std::move(callback));
    t.interval = interval;
    t.repeat = repeat;
    t.delay = delay;
    t.useDelay = delay > 0;
    entry.timers.push_back(std::move(t));
}

void Scheduler::unschedule(Ref* target, SelSchedule selector, const std::string& name) {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return;
    if (Timer* t = find(it->second, selector, name)) t->removed = true;
    if (!m_updating) compact();
}

bool Scheduler::isScheduled(Ref* target, SelSchedule selector, const std::string& name) const {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return false;
    return const_cast<Scheduler*>(this)->find(const_cast<Entry&>(it->second), selector, name) != nullptr;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return;
    for (Timer& t : it->second.timers) t.removed = true;
    it->second.hasUpdate = false;
    if (!m_updating) compact();
}

void Scheduler::scheduleUpdate(Ref* target, Callback callback, bool paused) {
    auto [it, inserted] = m_entries.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
        m_order.push_back(target);
    }
    it->second.update = std::make_shared<const Callback>(std::move(callback));
    it->second.hasUpdate = true;
}

void Scheduler::unscheduleUpdate(Ref* target) {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return;
    it->second.hasUpdate = false;
    if (!m_updating) compact();
}

// The flag lives in the entry, so pausing a target that has nothing scheduled has no effect, and
// the state is lost when compact() drops the entry.
void Scheduler::pauseTarget(Ref* target) {
    auto it = m_entries.find(target);
    if (it != m_entries.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = m_entries.find(target);
    if (it != m_entries.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    auto it = m_entries.find(target);
    return it != m_entries.end() && it->second.paused;
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (auto& [target, entry] : m_entries)
        for (const Timer& t : entry.timers) n += t.removed ? 0 : 1;
    return n;
}

// Must not run during a tick: it shifts both the timer indices and the m_order indices that
// update() is using.
void Scheduler::compact() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto& timers = it->second.timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.removed; }),
                     timers.end());
        if (timers.empty() && !it->second.hasUpdate) {
            // An entry and its place in m_order are created together and erased together, so the
            // search finds the target.
            m_order.erase(std::find(m_order.begin(), m_order.end(), it->first));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::update(float dt) {
    dt *= m_timeScale;
    m_updating = true;
    // Targets added during this tick wait for the next one; indices stay valid because
    // m_order only grows while updating.
    const std::size_t targets = m_order.size();
    for (std::size_t i = 0; i < targets; ++i) {
        auto it = m_entries.find(m_order[i]);
        if (it != m_entries.end() && it->second.hasUpdate && !it->second.paused) {
            const auto cb = it->second.update;  // the callback may unschedule itself
            if (cb && *cb) (*cb)(dt);
        }
    }
    // Timers run after all update callbacks. One that an update callback adds to a target already
    // in this tick is included, since the timer count is read only when its target is reached.
    for (std::size_t i = 0; i < targets; ++i) {
        auto it = m_entries.find(m_order[i]);
        if (it == m_entries.end() || it->second.paused) continue;
        // Index loop: callbacks may append timers (they start next frame) or remove them.
        const std::size_t count = it->second.timers.size();
        for (std::size_t k = 0; k < count; ++k) {
            // Looked up again for each timer, because the previous callback may have paused the
            // target, rehashed the map or reallocated the timer vector.
            auto entryIt = m_entries.find(m_order[i]);
            if (entryIt == m_entries.end() || entryIt->second.paused) break;
            Timer* t = &entryIt->second.timers[k];
            if (t->removed) continue;
            t->elapsed += dt;
            float passed = t->elapsed;
            if (t->useDelay) {
                // The delay replaces the interval for the first firing only, and any overshoot is
                // dropped. With delay 1 and interval 0.5, the second firing comes 0.5 after the
                // first.
                if (t->elapsed < t->delay) continue;
                t->elapsed = 0;
                t->useDelay = false;
            } else {
                // With interval 0.5 and elapsed 0.6, the timer fires and keeps 0.1. At elapsed 2.0
                // the remainder of 1.5 is capped to 0.5, so a long frame leaves at most one firing
                // owed. Interval 0 fires every tick.
                if (t->elapsed < t->interval) continue;
                // Fire at most once per frame; keep the remainder so the cadence does not drift.
                t->elapsed = t->interval > 0 ? std::min(t->elapsed - t->interval, t->interval) : 0;
            }
            // repeat excludes the first firing: 0 fires once, and 2 fires three times, the last
            // when fired is already 2.
            bool last = t->repeat != kRepeatForever && t->fired >= t->repeat;
            ++t->fired;
            // All bookkeeping comes before the callback, which may append timers and leave t
            // dangling. Marking the last firing first also lets the callback schedule the same key
            // as a fresh timer.
            if (last) t->removed = true;
            const auto cb = t->callback;
            if (cb && *cb) (*cb)(passed);
        }
    }
    m_updating = false;
    compact();
}

}  // namespace engine

#pragma once
// Timers keyed by (target, selector or name). Advanced once per frame by the director.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // Adds or re-times the timer (target, key). A paused target's new timers start paused.
    void schedule(Ref* target, SelSchedule selector, Callback callback, const std::string& name,
                  float interval, unsigned repeat, float delay, bool paused);
    void unschedule(Ref* target, SelSchedule selector, const std::string& name);
    bool isScheduled(Ref* target, SelSchedule selector, const std::string& name) const;
    void unscheduleAllForTarget(Ref* target);
    // Calls callback(dt) every frame before the timers, until unscheduled.
    void scheduleUpdate(Ref* target, Callback callback, bool paused);
    void unscheduleUpdate(Ref* target);
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;
    // Global time scale (1 = normal).
    void setTimeScale(float scale) { m_timeScale = scale; }

    void update(float dt);
    std::size_t timerCount() const;

private:
    struct Timer {
        SelSchedule selector = nullptr;
        std::string name;
        // Shared, so the tick can hold it while it runs (it may unschedule itself) without a copy.
        std::shared_ptr<const Callback> callback;
        float interval = 0, elapsed = 0, delay = 0;
        unsigned repeat = kRepeatForever;  // further firings after the first
        unsigned fired = 0;
        bool useDelay = false;
        bool removed = false;
    };
    struct Entry {
        std::vector<Timer> timers;
        std::shared_ptr<const Callback> update;
        bool hasUpdate = false;
        bool paused = false;
    };
    Timer* find(Entry& entry, SelSchedule selector, const std::string& name);
    void compact();

    std::unordered_map<Ref*, Entry> m_entries;
    std::vector<Ref*> m_order;  // targets in the order they first scheduled, for stable ticks
    bool m_updating = false;
    float m_timeScale = 1;
};

}  // namespace engine

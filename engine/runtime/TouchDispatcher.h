#pragma once
// Routes touches to delegates. Targeted handlers are asked first, lowest priority number
// first, and among equal priorities the one registered last first. A claiming handler that
// swallows hides the touch from every later handler. Registrations made during a dispatch take
// effect when it ends.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/runtime/Touch.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchPoint {
    int id;
    Vec2 viewPoint;  // frame pixels, origin top-left
};

class TouchDispatcher {
public:
    ~TouchDispatcher();
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(TouchDelegate* delegate) const;
    void setPriority(int priority, TouchDelegate* delegate);
    // A targeted handler that holds `touch` passes it on to another targeted handler (also one
    // registered during this dispatch): its moves and end go there from the next event on, and
    // `from` hears nothing more of it. `to` is not asked; it takes the touch as it is. False,
    // and nothing changes, when `from` does not hold the touch or `to` is not registered.
    bool handOver(Touch* touch, TouchDelegate* from, TouchDelegate* to);
    // Off while a transition runs: touches are dropped.
    void setDispatchEvents(bool on) { m_dispatchEvents = on; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    // Entry for the platform: one event with the fingers that changed.
    void handleTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
        handle(phase, points.data(), points.size());
    }
    // The same for one finger (no allocation in a steady drag).
    void handleTouch(TouchPhase phase, const TouchPoint& point) { handle(phase, &point, 1); }
    // Cancels every finger that is down (the app goes to the background).
    void cancelAllTouches();
    std::size_t activeTouchCount() const { return m_touches.size(); }

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        bool targeted;
        unsigned long order;
        std::set<Touch*> claimed;
    };
    void handle(TouchPhase phase, const TouchPoint* points, std::size_t count);
    void dispatch(TouchPhase phase, std::vector<Touch*>& touches);
    void insert(Handler h);
    void applyPending();
    Handler* find(TouchDelegate* delegate);

    std::vector<Handler> m_handlers;  // sorted: targeted first, then by priority and order
    std::vector<Handler> m_toAdd;
    std::vector<TouchDelegate*> m_toRemove;
    bool m_toRemoveAll = false;
    bool m_locked = false;
    bool m_dispatchEvents = true;
    unsigned long m_order = 0;
    // The touches of an event, kept between events (a handler may start another event inside one).
    struct Scratch {
        std::vector<Touch*> touches;
        std::vector<RefPtr<Touch>> keep;
    };
    std::vector<std::unique_ptr<Scratch>> m_scratch;
    std::size_t m_depth = 0;
    std::map<int, RefPtr<Touch>> m_touches;
};

}  // namespace engine

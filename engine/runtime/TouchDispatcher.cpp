/*
 * Turns platform finger events into Touch objects and offers them to the registered handlers.
 * handle() matches finger ids to live touches in m_touches and updates their positions, then
 * dispatch() asks the targeted handlers one touch at a time and gives the standard ones whatever
 * was not swallowed. A targeted handler records the touches it claimed at Began, and later phases
 * reach it only for those. While m_locked is set, registration changes are queued, and
 * applyPending() carries them out when the dispatch ends.
 */
#include "engine/runtime/TouchDispatcher.h"

#include <algorithm>

#include "engine/runtime/Director.h"

namespace engine {

// Only view points are stored; the conversion happens on each call, through the director.
Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(m_point); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(m_previous); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(m_start); }

TouchDelegate::~TouchDelegate() {
    // A delegate that dies still registered must not be called again.
    if (Director* d = Director::peekInstance()) d->getTouchDispatcher()->removeDelegate(this);
}

TouchDispatcher::~TouchDispatcher() = default;

TouchDispatcher::Handler* TouchDispatcher::find(TouchDelegate* delegate) {
    for (Handler& h : m_handlers)
        if (h.delegate == delegate) return &h;
    return nullptr;
}

bool TouchDispatcher::hasDelegate(TouchDelegate* delegate) const {
    for (const Handler& h : m_handlers)
        if (h.delegate == delegate) return std::find(m_toRemove.begin(), m_toRemove.end(), delegate) == m_toRemove.end();
    // A registration still waiting for the dispatch to end already counts.
    for (const Handler& h : m_toAdd)
        if (h.delegate == delegate) return true;
    return false;
}

// Keeps the list sorted and ignores a delegate that is already in it. A standard handler with
// priority -5 still comes after a targeted one with priority 10, since the kind is compared first.
void TouchDispatcher::insert(Handler h) {
    if (find(h.delegate)) return;
    auto before = [](const Handler& a, const Handler& b) {
        if (a.targeted != b.targeted) return a.targeted;
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.order > b.order;  // registered last is asked first
    };
    // std::move is only a cast here, so upper_bound still reads an intact h.
    m_handlers.insert(std::upper_bound(m_handlers.begin(), m_handlers.end(), h, before), std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    Handler h{delegate, priority, swallows, true, ++m_order, {}};
    if (m_locked) {
        // Withdraws a removal queued earlier in this dispatch. The existing handler then stays
        // with its claims, and insert() later drops the queued one as a duplicate.
        m_toRemove.erase(std::remove(m_toRemove.begin(), m_toRemove.end(), delegate), m_toRemove.end());
        m_toAdd.push_back(std::move(h));
    } else {
        insert(std::move(h));
    }
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    Handler h{delegate, priority, false, false, ++m_order, {}};
    if (m_locked) {
        m_toRemove.erase(std::remove(m_toRemove.begin(), m_toRemove.end(), delegate), m_toRemove.end());
        m_toAdd.push_back(std::move(h));
    } else {
        insert(std::move(h));
    }
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) return;
    m_toAdd.erase(std::remove_if(m_toAdd.begin(), m_toAdd.end(), [&](const Handler& h) { return h.delegate == delegate; }),
                  m_toAdd.end());
    if (m_locked) {
        m_toRemove.push_back(delegate);
        return;
    }
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                    [&](const Handler& h) { return h.delegate == delegate; }),
                     m_handlers.end());
}

void TouchDispatcher::removeAllDelegates() {
    if (m_locked) {
        // Registrations queued so far are dropped as well. Those made after this call survive,
        // because applyPending() clears the list before it adds.
        m_toRemoveAll = true;
        m_toAdd.clear();
        return;
    }
    m_handlers.clear();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    Handler* h = find(delegate);
    if (!h || h->priority == priority) return;
    // The copy carries the claimed touches and the original order, so held touches continue and
    // ties are still settled by the first registration. It must be taken before removeDelegate(),
    // which can erase the handler h points to, and queued after it, because removeDelegate() also
    // purges m_toAdd.
    Handler copy = *h;
    copy.priority = priority;
    removeDelegate(delegate);
    if (m_locked) m_toAdd.push_back(std::move(copy));
    else insert(std::move(copy));
}

bool TouchDispatcher::handOver(Touch* touch, TouchDelegate* from, TouchDelegate* to) {
    if (!touch || !from || !to || from == to) return false;
    Handler* giver = find(from);
    // A claim is recorded only after touchBegan returns true and is erased before touchEnded or
    // touchCancelled, so handing over the current touch from inside those callbacks fails.
    if (!giver || !giver->claimed.count(touch)) return false;
    Handler* taker = nullptr;
    // A handler added during this dispatch waits in m_toAdd; its claim travels with it.
    for (Handler& h : m_toAdd)
        if (h.delegate == to) taker = &h;
    // A handler about to be removed would take the claim with it, so it is not accepted as the
    // receiver.
    const bool leaving = m_toRemoveAll || std::find(m_toRemove.begin(), m_toRemove.end(), to) != m_toRemove.end();
    if (!taker && !leaving) taker = find(to);
    // Standard handlers are never matched against claims, so a touch given to one would be lost to
    // both sides.
    if (!taker || !taker->targeted) return false;
    giver->claimed.erase(touch);
    taker->claimed.insert(touch);
    return true;
}

void TouchDispatcher::applyPending() {
    // The order matters: clear, then remove, then add, so that a handler queued by setPriority()
    // replaces its old one.
    if (m_toRemoveAll) {
        m_handlers.clear();
        m_toRemoveAll = false;
    }
    std::vector<TouchDelegate*> removes;
    removes.swap(m_toRemove);
    // Straight off the list: a re-registration queued after the removal (a new priority) stays.
    for (TouchDelegate* d : removes)
        m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                        [&](const Handler& h) { return h.delegate == d; }),
                         m_handlers.end());
    std::vector<Handler> adds;
    adds.swap(m_toAdd);
    for (Handler& h : adds) insert(std::move(h));
}

void TouchDispatcher::dispatch(TouchPhase phase, std::vector<Touch*>& touches) {
    m_locked = true;
    Event event;
    bool removedDuringDispatch = false;
    auto stillRegistered = [&](TouchDelegate* d) {
        return !m_toRemoveAll && std::find(m_toRemove.begin(), m_toRemove.end(), d) == m_toRemove.end();
    };
    // Targeted handlers, one touch at a time.
    for (std::size_t i = 0; i < m_handlers.size() && !touches.empty(); ++i) {
        // Targeted handlers are sorted to the front, so the first standard one ends this pass.
        if (!m_handlers[i].targeted) break;
        for (auto it = touches.begin(); it != touches.end();) {
            Handler& h = m_handlers[i];
            // Checked before every touch, since the delegate may have been removed, or destroyed,
            // while handling the previous one.
            if (!stillRegistered(h.delegate)) { removedDuringDispatch = true; break; }
            Touch* touch = *it;
            bool claimedNow = false;
            if (phase == TouchPhase::Began) {
                if (h.delegate->touchBegan(touch, &event)) {
                    m_handlers[i].claimed.insert(touch);
                    claimedNow = true;
                }
            } else if (h.claimed.count(touch)) {
                claimedNow = true;
                if (phase == TouchPhase::Moved) {
                    h.delegate->touchMoved(touch, &event);
                } else {
                    // The claim is erased before the callback, as the Touch may be freed after
                    // this event and a later one could reuse its address.
                    m_handlers[i].claimed.erase(touch);
                    if (phase == TouchPhase::Ended) h.delegate->touchEnded(touch, &event);
                    else h.delegate->touchCancelled(touch, &event);
                }
            }
            // Swallowing takes the touch out of the shared list, hiding it from later targeted
            // handlers and from the standard ones. A claim without swallowing leaves it visible to
            // both.
            if (claimedNow && m_handlers[i].swallows) it = touches.erase(it);
            else ++it;
        }
    }
    // Standard handlers share what is left.
    if (!touches.empty()) {
        for (std::size_t i = 0; i < m_handlers.size(); ++i) {
            Handler& h = m_handlers[i];
            if (h.targeted || !stillRegistered(h.delegate)) continue;
            switch (phase) {
                case TouchPhase::Began: h.delegate->touchesBegan(touches, &event); break;
                case TouchPhase::Moved: h.delegate->touchesMoved(touches, &event); break;
                case TouchPhase::Ended: h.delegate->touchesEnded(touches, &event); break;
                case TouchPhase::Cancelled: h.delegate->touchesCancelled(touches, &event); break;
            }
        }
    }
    (void)removedDuringDispatch;
    m_locked = false;
    applyPending();
}

void TouchDispatcher::handle(TouchPhase phase, const TouchPoint* points, std::size_t count) {
    // Each nesting level has its own scratch lists, so an event started inside a handler does not
    // overwrite those of the outer one. The unique_ptr keeps this reference valid when m_scratch
    // grows.
    if (m_scratch.size() <= m_depth) m_scratch.push_back(std::make_unique<Scratch>());
    Scratch& scratch = *m_scratch[m_depth];
    std::vector<Touch*>& touches = scratch.touches;
    std::vector<RefPtr<Touch>>& keep = scratch.keep;
    touches.clear();
    keep.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const TouchPoint& p = points[i];
        auto it = m_touches.find(p.id);
        if (phase == TouchPhase::Began) {
            if (it != m_touches.end()) continue;  // a second "down" for the same finger is ignored
            RefPtr<Touch> t(new Touch());
            t->release();
            t->setTouchInfo(p.id, p.viewPoint);
            m_touches[p.id] = t;
            touches.push_back(t.get());
            keep.push_back(t);
        } else {
            if (it == m_touches.end()) continue;  // moves of a finger we never saw go nowhere
            it->second->setTouchInfo(p.id, p.viewPoint);
            touches.push_back(it->second.get());
            keep.push_back(it->second);
            // The finger is forgotten before its last event is delivered, so activeTouchCount() no
            // longer includes it in the handlers. The reference in keep holds the Touch alive
            // until the dispatch is over.
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) m_touches.erase(it);
        }
    }
    // Fingers that go down during a transition stay unclaimed until they lift.
    if (!touches.empty() && m_dispatchEvents) {
        ++m_depth;
        dispatch(phase, touches);
        --m_depth;
    }
    // Releases the touches now instead of at the next event; the vectors keep their capacity for
    // reuse.
    touches.clear();
    keep.clear();
}

void TouchDispatcher::cancelAllTouches() {
    std::vector<TouchPoint> points;
    // Collected first because handle() erases from m_touches. Reusing the last position makes
    // getDelta() zero for the cancelled touches.
    for (auto& [id, t] : m_touches) points.push_back({id, t->getLocationInView()});
    handleTouches(TouchPhase::Cancelled, points);
}

}  // namespace engine

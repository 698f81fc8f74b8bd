/*
 * Keeps one flat list of observers and calls those whose name matches a post, in registration
 * order. Removal only marks a record; the erasing waits until no post is running, because it would
 * shift the indices postNotification() walks. m_posting counts nested posts, so the outermost one
 * cleans up.
 */
#include "engine/runtime/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(void* owner, const std::string& name, std::function<void(Ref*)> callback) {
    // The first callback for an owner and name stays. Records marked removed are passed over, so a
    // callback can remove and re-add its observer.
    for (Observer& o : m_observers)
        if (!o.removed && o.owner == owner && o.name == name) return;
    m_observers.push_back({owner, name, std::move(callback)});
}

void NotificationCenter::removeObserver(void* owner, const std::string& name) {
    for (Observer& o : m_observers)
        if (o.owner == owner && o.name == name) o.removed = true;
    if (!m_posting)
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return o.removed; }),
                          m_observers.end());
}

void NotificationCenter::removeAllObservers(void* owner) {
    for (Observer& o : m_observers)
        if (o.owner == owner) o.removed = true;
    if (!m_posting)
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return o.removed; }),
                          m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++m_posting;
    // Observers appended by a callback lie past this count and are not called by this post.
    const std::size_t count = m_observers.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_observers[i].removed || m_observers[i].name != name) continue;
        // Copied because a callback that adds an observer may reallocate the vector and destroy
        // the function being run.
        auto callback = m_observers[i].callback;
        callback(object);
    }
    if (--m_posting == 0)
        m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](auto& o) { return o.removed; }),
                          m_observers.end());
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return std::count_if(m_observers.begin(), m_observers.end(),
                         [&](const Observer& o) { return !o.removed && o.name == name; });
}

}  // namespace engine

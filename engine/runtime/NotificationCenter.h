#pragma once
// Named notifications: observers register a callback under a name; post() calls them all.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class NotificationCenter {
public:
    static NotificationCenter& instance();
    // `owner` identifies the observer for removal; it is not retained.
    void addObserver(void* owner, const std::string& name, std::function<void(Ref*)> callback);
    void removeObserver(void* owner, const std::string& name);
    void removeAllObservers(void* owner);
    // Observers added or removed by a callback take effect from the next post.
    void postNotification(const std::string& name, Ref* object = nullptr);
    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        void* owner;
        std::string name;
        std::function<void(Ref*)> callback;
        bool removed = false;
    };
    std::vector<Observer> m_observers;
    int m_posting = 0;
};

}  // namespace engine

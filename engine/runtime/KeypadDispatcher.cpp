/*
 * Passes back and menu key presses to the registered delegates, and lets delegates and
 * accelerometer listeners detach themselves when they are destroyed. While a dispatch holds the
 * lock, adds and removals are queued and replayed afterwards. Each queued request withdraws the
 * opposite one for the same delegate, so the latest wins.
 */
#include "engine/runtime/KeypadDispatcher.h"

#include <algorithm>

#include "engine/runtime/Director.h"

namespace engine {

KeypadDelegate::~KeypadDelegate() {
    if (Director* d = Director::peekInstance()) d->getKeypadDispatcher()->removeDelegate(this);
}

AccelerometerDelegate::~AccelerometerDelegate() {
    // A newer listener may have taken the single slot, so it is cleared only if it still points
    // here.
    if (Director* d = Director::peekInstance())
        if (d->getAccelerometer()->getDelegate() == this) d->getAccelerometer()->setDelegate(nullptr);
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    if (m_locked) {
        m_toRemove.erase(std::remove(m_toRemove.begin(), m_toRemove.end(), delegate), m_toRemove.end());
        m_toAdd.push_back(delegate);
        return;
    }
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    m_toAdd.erase(std::remove(m_toAdd.begin(), m_toAdd.end(), delegate), m_toAdd.end());
    if (m_locked) {
        m_toRemove.push_back(delegate);
        return;
    }
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

bool KeypadDispatcher::hasDelegate(KeypadDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end() &&
           std::find(m_toRemove.begin(), m_toRemove.end(), delegate) == m_toRemove.end();
}

void KeypadDispatcher::dispatchKey(KeypadKey key) {
    // Counted before the handlers run, so that they read the number of the press they are serving.
    ++s_presses;
    m_locked = true;
    for (std::size_t i = 0; i < m_delegates.size(); ++i) {
        KeypadDelegate* d = m_delegates[i];
        // A delegate removed, perhaps destroyed, by an earlier handler is still listed here and
        // must not be called.
        if (std::find(m_toRemove.begin(), m_toRemove.end(), d) != m_toRemove.end()) continue;
        if (key == KeypadKey::Back) d->keyBackClicked();
        else d->keyMenuClicked();
    }
    m_locked = false;
    auto removes = std::move(m_toRemove);
    m_toRemove.clear();
    for (auto* d : removes) removeDelegate(d);
    auto adds = std::move(m_toAdd);
    m_toAdd.clear();
    for (auto* d : adds) addDelegate(d);
}

}  // namespace engine

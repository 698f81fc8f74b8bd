#pragma once
// Back and menu keys go to every registered delegate (keypad-enabled layers on stage).
#include <vector>

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

enum class KeypadKey { Back, Menu };

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    bool hasDelegate(KeypadDelegate* delegate) const;
    // Delegates added or removed by a handler take effect after this dispatch.
    void dispatchKey(KeypadKey key);
    // Tells one key press from the next, across dispatchers: handlers that all do the same thing
    // (several screens on stage during a transition) do it once per press.
    static unsigned long currentPress() { return s_presses; }

private:
    std::vector<KeypadDelegate*> m_delegates;
    std::vector<KeypadDelegate*> m_toAdd, m_toRemove;
    bool m_locked = false;
    static inline unsigned long s_presses = 0;
};

struct Acceleration {
    double x = 0, y = 0, z = 0;  // in g
    double timestamp = 0;
};

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate();
    virtual void didAccelerate(const Acceleration& acceleration) = 0;
};

// One listener at a time: the last layer that switched the accelerometer on.
class Accelerometer {
public:
    void setDelegate(AccelerometerDelegate* delegate) { m_delegate = delegate; }
    AccelerometerDelegate* getDelegate() const { return m_delegate; }
    void dispatch(const Acceleration& a) { if (m_delegate) m_delegate->didAccelerate(a); }

private:
    AccelerometerDelegate* m_delegate = nullptr;
};

}  // namespace engine

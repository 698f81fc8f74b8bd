#include "engine/action/Action.h"

#include <algorithm>
#include <limits>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; it behaves as "done on the first step".
    m_duration = duration > 0 ? duration : std::numeric_limits<float>::epsilon();
    m_elapsed = 0;
    m_firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_firstTick = true;
}

void ActionInterval::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    update(std::clamp(m_elapsed / m_duration, 0.0f, 1.0f));
}

}  // namespace engine

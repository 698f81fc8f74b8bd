#include "engine/ui/Control.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/TouchBox.h"

namespace engine {

bool Control::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size());
    m_touchMode = TouchMode::OneByOne;
    m_swallowsTouches = true;
    m_touchPriority = kDefaultTouchPriority;
    setTouchEnabled(true);
    return true;
}

int Control::addTargetWithActionForControlEvents(Callback callback, ControlEvent events) {
    if (!callback || events == ControlEvent::None) return 0;
    m_targets.push_back({m_nextTargetId, events, std::move(callback)});
    return m_nextTargetId++;
}

void Control::removeTarget(int id) {
    std::erase_if(m_targets, [id](const Target& t) { return t.id == id; });
}

void Control::removeAllTargetsForControlEvents(ControlEvent events) {
    std::erase_if(m_targets, [events](const Target& t) { return hasEvent(t.events, events); });
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    if (!m_enabled) return;
    // A callback may release the last reference to this control (a scene rebuilding its
    // buttons), and may add or remove callbacks: keep the control alive and walk a copy.
    RefPtr<Control> keep(this);
    const std::vector<Target> targets = m_targets;
    for (unsigned bit = 1; bit <= unsigned(ControlEvent::ValueChanged); bit <<= 1) {
        const ControlEvent e = ControlEvent(bit);
        if (!hasEvent(events, e)) continue;
        for (const Target& t : targets)
            if (hasEvent(t.events, e)) t.callback(this, e);
    }
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        m_state = State::Disabled;
    else
        m_state = m_highlighted ? State::Highlighted : m_selected ? State::Selected : State::Normal;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    if (m_enabled && !m_highlighted) m_state = selected ? State::Selected : State::Normal;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    if (m_enabled) m_state = highlighted ? State::Highlighted : m_selected ? State::Selected : State::Normal;
    needsLayout();
}

void Control::setState(State state) {
    m_state = state;
    needsLayout();
}

bool Control::isTouchInside(const Touch* touch) const {
    // A small control is pressed inside its grown touch box (see TouchBox.h).
    return touchHits(this, touch->getLocation(), true);
}

bool Control::hasVisibleParents() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Control::canClaimTouch(const Touch* touch) const {
    return m_enabled && m_running && hasVisibleParents() && isTouchInside(touch);
}

void Control::onExit() {
    // A control leaving the stage mid-touch never gets the end; do not leave it pressed.
    if (m_pushed) {
        m_pushed = false;
        setHighlighted(false);
    }
    Layer::onExit();
}

}  // namespace engine

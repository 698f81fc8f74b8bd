#pragma once
// Base of the touch widgets (buttons, sliders): enabled / selected / highlighted state and
// target callbacks for control events. A control is positioned by its anchor (unlike a plain
// layer) and claims a touch only while it and all its ancestors are visible and it is enabled.
#include <functional>
#include <vector>

#include "engine/runtime/TouchPriority.h"
#include "engine/scene/Layer.h"

namespace engine {

// Bit flags; combine with | to register one callback for several events.
enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchDragInside = 1u << 1,
    TouchDragOutside = 1u << 2,
    TouchDragEnter = 1u << 3,
    TouchDragExit = 1u << 4,
    TouchUpInside = 1u << 5,
    TouchUpOutside = 1u << 6,
    TouchCancel = 1u << 7,
    ValueChanged = 1u << 8,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return ControlEvent(unsigned(a) | unsigned(b));
}
constexpr bool hasEvent(ControlEvent set, ControlEvent e) {
    return (unsigned(set) & unsigned(e)) != 0;
}

class Control : public Layer {
public:
    enum class State { Normal = 1, Highlighted = 2, Disabled = 4, Selected = 8 };
    using Callback = std::function<void(Ref* sender, ControlEvent event)>;
    // Controls register as swallowing targeted handlers at this priority unless told otherwise;
    // inside a modal layer give them TouchPriority::kMenu too (children register after their
    // parent, so equal priority puts them first).
    static constexpr int kDefaultTouchPriority = TouchPriority::kControl;

    bool init() override;

    // Registers callback for every event in events; returns an id for removeTarget.
    int addTargetWithActionForControlEvents(Callback callback, ControlEvent events);
    template <class T>
    int addTargetWithActionForControlEvents(T* target, void (T::*action)(Ref*, ControlEvent), ControlEvent events) {
        return addTargetWithActionForControlEvents(
            [target, action](Ref* s, ControlEvent e) { (target->*action)(s, e); }, events);
    }
    void removeTarget(int id);
    // Drops every callback registered for any of these events.
    void removeAllTargetsForControlEvents(ControlEvent events);
    // Calls the callbacks of each event in events, in registration order. Safe if a callback
    // removes the control or changes the callbacks.
    void sendActionsForControlEvents(ControlEvent events);

    // A disabled control claims no touches and sends no events; it shows its Disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // The look being shown; follows the three flags unless a subclass sets it directly.
    State getState() const { return m_state; }
    // True between a claimed touch-down and its end.
    bool isPushed() const { return m_pushed; }

    // Same as setTouchPriority; the name the widgets' owners use.
    void setDefaultTouchPriority(int priority) { setTouchPriority(priority); }
    int getDefaultTouchPriority() const { return getTouchPriority(); }

    // Whether the touch lies on the control's box (its own node space, borders inside).
    bool isTouchInside(const Touch* touch) const;
    // This node and every ancestor are visible.
    bool hasVisibleParents() const;

    void onExit() override;

protected:
    // Sets the look directly (for subclasses with their own rules) and refreshes it.
    void setState(State state);
    // Called whenever the look or size may need rebuilding.
    virtual void needsLayout() {}
    // Enabled, visible along the whole parent chain, and running: may claim a touch.
    bool canClaimTouch(const Touch* touch) const;

    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_pushed = false;
    State m_state = State::Normal;

private:
    struct Target {
        int id;
        ControlEvent events;
        Callback callback;
    };
    std::vector<Target> m_targets;
    int m_nextTargetId = 1;
};

}  // namespace engine

/*
 * Does one thing to a node or calls a function, all inside update(), which ignores its t. A lone
 * action gets there through ActionInstant::step, while a composite calls update(1) itself. The
 * classes keep only their parameters, so clone() simply passes these to create() again.
 */
#include "engine/action/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) { return makeAutoreleased<CallFunc>(std::move(fn)); }

bool CallFunc::init(std::function<void()> fn) {
    // An empty function is refused here, so update() can call m_fn without a check.
    if (!fn) return false;
    m_fn = std::move(fn);
    return true;
}

void CallFunc::update(float t) {
    // Keep ourselves alive: the call may stop the action that owns us.
    RefPtr<CallFunc> keep(this);
    m_fn();
}

// The copy has its own std::function: values captured by copy are duplicated, while captured
// pointers still lead to the same objects.
CallFunc* CallFunc::clone() const { return create(m_fn); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return makeAutoreleased<CallFuncN>(std::move(fn)); }

bool CallFuncN::init(std::function<void(Node*)> fn) {
    if (!fn) return false;
    m_fn = std::move(fn);
    return true;
}

void CallFuncN::update(float t) {
    RefPtr<CallFuncN> keep(this);
    m_fn(m_target);
}

CallFuncN* CallFuncN::clone() const { return create(m_fn); }

Show* Show::create() { return makeAutoreleased<Show>(); }
void Show::update(float t) {
    if (m_target) m_target->setVisible(true);
}
Show* Show::clone() const { return create(); }

Hide* Hide::create() { return makeAutoreleased<Hide>(); }
void Hide::update(float t) {
    if (m_target) m_target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }

ToggleVisibility* ToggleVisibility::create() { return makeAutoreleased<ToggleVisibility>(); }
void ToggleVisibility::update(float t) {
    // The result depends on the node at that moment, so two toggles in a row cancel out.
    if (m_target) m_target->setVisible(!m_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }

Place* Place::create(Vec2 position) { return makeAutoreleased<Place>(position); }
bool Place::init(Vec2 position) {
    m_position = position;
    return true;
}
void Place::update(float t) {
    if (m_target) m_target->setPosition(m_position);
}
Place* Place::clone() const { return create(m_position); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return makeAutoreleased<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}
void RemoveSelf::update(float t) {
    // With cleanup the node's actions stop during this call, so nothing here is read after it.
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}
RemoveSelf* RemoveSelf::clone() const { return create(m_cleanup); }

}  // namespace engine

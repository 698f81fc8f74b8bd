/*
 * Steps actions frame by frame, grouped by the node they run on. m_entries maps a node to its
 * action slots and paused flag, and m_order lists the same nodes in the order they were first
 * added. While update() runs, removal only empties a slot, so indices into the vectors stay valid.
 * compact() drops the empty slots afterwards, or at once when no tick is under way.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

// The paused argument counts only for a target with no entry yet; an existing target keeps its own
// state. The action is stored before it starts, so a lookup made during the start already finds
// it.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, inserted] = m_entries.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
        m_order.push_back(target);
    }
    it->second.actions.emplace_back(action);
    action->startWithTarget(target);
}

// Erases the entry and its place in m_order together, so the two keep listing the same nodes.
void ActionManager::compact(Node* target) {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return;
    auto& actions = it->second.actions;
    actions.erase(std::remove_if(actions.begin(), actions.end(), [](const RefPtr<Action>& a) { return !a; }),
                  actions.end());
    if (actions.empty()) {
        m_entries.erase(it);
        m_order.erase(std::find(m_order.begin(), m_order.end(), target));
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return;
    for (auto& a : it->second.actions) {
        if (a.get() == action) {
            RefPtr<Action> keep = a;  // stop() may run while we still look at it
            // The slot is emptied first, so code run by stop() no longer finds the action here.
            a.reset();
            keep->stop();
            break;
        }
    }
    if (!m_updating) compact(target);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return;
    // Moved out of the entry so that the stop() calls below walk a private list, whatever they add
    // to or remove from the manager.
    std::vector<RefPtr<Action>> stopped;
    for (auto& a : it->second.actions) {
        if (a) stopped.push_back(std::move(a));
        a.reset();
    }
    if (!m_updating) compact(target);
    for (auto& a : stopped) a->stop();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return nullptr;
    for (const auto& a : it->second.actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    auto it = m_entries.find(target);
    if (it == m_entries.end()) return 0;
    unsigned n = 0;
    for (const auto& a : it->second.actions) n += a ? 1 : 0;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    auto it = m_entries.find(target);
    if (it != m_entries.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = m_entries.find(target);
    if (it != m_entries.end()) it->second.paused = false;
}

std::size_t ActionManager::actionCount() const {
    std::size_t n = 0;
    for (auto& [t, e] : m_entries)
        for (auto& a : e.actions) n += a ? 1 : 0;
    return n;
}

void ActionManager::update(float dt) {
    m_updating = true;
    // A copy: actions may add or remove targets. Kept between frames, so it allocates nothing.
    m_ticking.assign(m_order.begin(), m_order.end());
    const std::vector<Node*>& targets = m_ticking;
    for (Node* target : targets) {
        auto it = m_entries.find(target);
        // A target that has gone since the copy was made is only looked up by address here, not
        // dereferenced.
        if (it == m_entries.end() || it->second.paused) continue;
        // Keep the target alive while its actions run: a callback may remove it from its parent.
        RefPtr<Node> keepTarget(target);
        // The size is read again on each pass, so an action added to this target during the loop
        // is stepped in the same tick. A target first added during the tick waits for the next
        // one.
        for (std::size_t i = 0; i < it->second.actions.size(); ++i) {
            RefPtr<Action> action = it->second.actions[i];
            if (!action) continue;
            action->step(dt);
            // The step may have added a target and rehashed the map, which invalidates iterators.
            it = m_entries.find(target);
            if (it == m_entries.end()) break;
            // If the step removed its own action, the slot is empty and stop() has already run;
            // comparing the slot prevents a second call.
            if (i < it->second.actions.size() && it->second.actions[i] == action && action->isDone()) {
                it->second.actions[i].reset();
                action->stop();
                it = m_entries.find(target);
                if (it == m_entries.end()) break;
            }
        }
    }
    m_updating = false;
    for (Node* target : targets) compact(target);
}

}  // namespace engine

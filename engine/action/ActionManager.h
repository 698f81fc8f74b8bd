#pragma once
// Runs the actions of every node and holds a reference to each running action. A node stops
// its actions when it is cleaned up or destroyed.
#include <unordered_map>
#include <vector>

#include "engine/action/Action.h"

namespace engine {

class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);
    std::size_t actionCount() const;

private:
    struct Entry {
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    void compact(Node* target);

    std::unordered_map<Node*, Entry> m_entries;
    std::vector<Node*> m_order;
    std::vector<Node*> m_ticking;  // the targets of the tick under way
    bool m_updating = false;
};

}  // namespace engine

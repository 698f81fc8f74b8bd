#pragma once
// Actions made of other actions: one after another (Sequence), together (Spawn), a number of
// times (Repeat) or without end (RepeatForever). A composite keeps a reference to its children
// and starts each one on its own node when the child's turn comes, so a MoveBy inside a Sequence
// moves from where the node is when the MoveBy begins. Time left over when a child finishes in
// the middle of a frame goes on to the next child, so timing does not drift and a run of
// instant actions all happen in the same frame. Null children are skipped, so the result of a
// failed factory can be passed in directly.
#include <type_traits>
#include <vector>

#include "engine/action/Action.h"

namespace engine {

// Runs its children one after another; its duration is the sum of theirs.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Sequence::create(a, b, c, ...) with any number of actions.
    template <class... A>
        requires(std::is_convertible_v<A*, FiniteTimeAction*> && ...)
    static Sequence* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::size_t m_index = 0;  // the child running now
    bool m_childStarted = false;
    float m_childStart = 0;   // when the current child began, in seconds from the start
    unsigned m_run = 0;       // changes on every start and stop, so a callback that stops us is noticed
};

// Runs its children at the same time; its duration is the longest of theirs.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
        requires(std::is_convertible_v<A*, FiniteTimeAction*> && ...)
    static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
    unsigned m_run = 0;
};

// Runs an action `times` times in a row, restarting it from the node's state each time.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1;
    unsigned m_completed = 0;
    unsigned m_run = 0;
};

// Runs an action again each time it completes, until stopped. It never finishes by itself, so
// it cannot go inside a Sequence or Spawn; stop it with stopAction or stopActionByTag. An
// instant inner action runs once a frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RepeatForever* clone() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<FiniteTimeAction> m_inner;
    float m_elapsed = 0;  // time into the current cycle
    bool m_firstTick = true;
    unsigned m_run = 0;
};

}  // namespace engine

#pragma once
// Turns a sideways swipe into a page step without taking the touch from anyone: it watches every
// touch (before the menus, never swallowing) and, when the finger lifts kMinSwipe points or more
// to one side (and mostly sideways), calls back with -1 for a swipe to the left (the next page)
// or +1 to the right. A menu item under the same swipe can ask justSwiped() and stay quiet.
#include <functional>

#include "engine/scene/Layer.h"

class SHSwipeWatcher : public engine::Layer {
public:
    static constexpr float kMinSwipe = 40.0f;

    // area: the node whose content box a swipe must start in (null: anywhere); not owned, keep
    // it alive as long as the watcher (a sibling or a child of the same layer).
    static SHSwipeWatcher* create(std::function<void(int direction)> onSwipe, const engine::Node* area = nullptr);
    using engine::Layer::init;
    bool init(std::function<void(int direction)> onSwipe, const engine::Node* area);

    // True from the end of a swipe until the next touch starts.
    bool justSwiped() const { return m_bSwiped; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch*, engine::Event*) override {}
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch*, engine::Event*) override {}

private:
    std::function<void(int)> m_fOnSwipe;
    const engine::Node* m_pArea = nullptr;
    engine::Vec2 m_tStart;
    bool m_bSwiped = false;
};

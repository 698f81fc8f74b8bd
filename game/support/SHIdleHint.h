#pragma once
// The hint for a child who has not found what to do: after kIdleSeconds without a touch, a hand
// shows the next drag (from the tool to where it goes) over and over, and the first touch
// anywhere takes it away until the screen is left alone again. It only watches touches: every
// touch goes on to the station as before.
#include <functional>

#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

class SHIdleHint : public engine::Layer {
public:
    static constexpr float kIdleSeconds = 4.0f;
    static constexpr int kTag = 7708;

    // Where the next drag starts and ends, in the points of the layer the hint is added to;
    // false when there is nothing left to show.
    using NextDrag = std::function<bool(engine::Vec2& from, engine::Vec2& to)>;

    // Add it to the station's layer, over everything else (it is tagged kTag).
    static SHIdleHint* create(NextDrag next);
    using engine::Layer::init;
    bool init(NextDrag next);

    // True while the hand is showing a drag.
    bool isShowing() const;
    engine::Sprite* getHand() const { return m_pHand; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Watches first, at a priority no control uses, and never claims the touch.
    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    void showHand();
    void hideHand();

    NextDrag m_fNext;
    engine::Sprite* m_pHand = nullptr;
    float m_fIdle = 0;
};

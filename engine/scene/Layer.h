#pragma once
// A full-screen container that can receive touches, keys and the accelerometer. Its position is
// its lower-left corner (the anchor is ignored for position, used for scaling).
#include "engine/core/Color.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Dimming.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate, public KeypadDelegate, public AccelerometerDelegate {
public:
    static Layer* create() { return makeAutoreleased<Layer>(); }
    bool init() override;
    ~Layer() override;

    // Touches: registered with the dispatcher while on stage. One-by-one mode makes the layer a
    // targeted handler (claim in touchBegan); all-at-once a standard one.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(TouchMode mode);
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    // Override to register differently (subclasses with their own priority rules).
    virtual void registerWithTouchDispatcher();

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    void didAccelerate(const Acceleration& acceleration) override {}

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

protected:
    void unregisterTouches();

    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    bool m_accelerometerEnabled = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create() { return makeAutoreleased<LayerColor>(); }
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool init() override;
    bool init(Color4B color);
    bool init(Color4B color, float width, float height);
    ~LayerColor() override;
    void draw() override;

    // A black layer over the whole window that dims what lies beneath it (Dimming.h) by
    // tinting it on the window instead of being drawn over it, fading with its opacity as the
    // layer would. Where a tint cannot stand in for it (another colour, part of the window, a
    // render texture, a draw beneath that blends with the window's colour) it is drawn as ever.
    void setDimsBeneath(bool on);
    bool dimsBeneath() const { return m_dimsBeneath; }
    // True while this frame's dark is laid on what lies beneath instead of drawn.
    bool isTintingBeneath() const { return dimming::isTinting(this); }
    void onEnter() override;
    void onExit() override;

private:
    bool m_dimsBeneath = false;
};

}  // namespace engine

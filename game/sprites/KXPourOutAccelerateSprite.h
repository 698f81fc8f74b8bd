#pragma once
// A container the child tips over to pour it out: it follows the device tilt two degrees a
// frame until it has turned all the way, or, once touched, turns over by itself. A small hint
// beside it rocks while it waits. What pouring does is up to the listener.
#include "engine/core/Geometry.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchPriority.h"
#include "engine/scene/Sprite.h"

class KXPourOutAccelerateSprite;

// The station's side of a pour.
class KXPourOutAccelerateSpriteDelegate {
public:
    // The rotation after each tilt-steering frame (never in touch mode).
    virtual void didCheckPourOutSpriteAngle(float angle) = 0;
    // The sprite has turned all the way; called once per pour. Turn touch and tilt off here.
    virtual void startPourOut(KXPourOutAccelerateSprite* sprite) = 0;
};

// Tipping goes towards negative (counter-clockwise) rotations; only this orientation steers.
// Other values may be stored, but then tilt does nothing and the angle range is not taken.
enum PourOutOrientationEnum : int { kPourOutOrientationLeft = 0 };

enum PourOutModeEnum : int {
    kPourOutModeAccelerate = 0,  // follows the device tilt
    kPourOutModeTouch = 1,       // a touch makes it tip over by itself
};

class KXPourOutAccelerateSprite : public engine::Sprite,
                                  public engine::AccelerometerDelegate,
                                  public engine::TouchDelegate {
public:
    // Null (logged once with the file name) when the picture cannot be loaded.
    static KXPourOutAccelerateSprite* spriteWithFileName(const char* file);

    using engine::Sprite::init;
    bool init(const char* file);
    ~KXPourOutAccelerateSprite() override;

    // Touch and tilt on, orientation left, tilt mode, angles 0, step 2, threshold 20.
    virtual bool initSprite();
    virtual KXPourOutAccelerateSpriteDelegate* getDelegate() { return m_pDelegate; }
    // Not owned. Set it before touch or tilt is on: the pour reports to it.
    virtual void setDelegate(KXPourOutAccelerateSpriteDelegate* delegate) { m_pDelegate = delegate; }

    // Claims every touch (without swallowing); one inside the picture switches to touch mode.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    // Negative x moves the steering target to x × 300 degrees, clamped to the range, when that
    // differs from the current target by more than the threshold.
    void didAccelerate(const engine::Acceleration& acceleration) override;
    // One steering step, or the start of the touch-mode turn.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void setPourOutOrientationEnum(PourOutOrientationEnum orientation) { m_ePourOutOrientation = orientation; }
    PourOutOrientationEnum getPourOutOrientationEnum() const { return m_ePourOutOrientation; }
    // Start rotation, fully tipped (minimum) and upright (maximum) angles, in degrees. Ignored
    // unless the orientation is left.
    void setPourOutAngleRange(float start, float minAngle, float maxAngle);
    // Tilt mode turns tilt on and touch off; touch mode turns both off and starts the turn.
    void setSpritePourOutMode(PourOutModeEnum mode);
    PourOutModeEnum getSpritePourOutMode() const { return m_ePourOutMode; }

    bool getAccelerometerStatu() const { return m_bAccelerometerStatu; }
    // On the stage, true makes this sprite the one accelerometer listener.
    void setAccelerometerEnabled(bool enabled);
    // Registers (priority 1, not swallowing) or unregisters at once, on the stage or not.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_bTouchEnabled; }

    // Shows the rocking hint beside the sprite, in its parent; without a parent nothing shows.
    void startAccelerateTipAction();
    // Stops the rocking and removes the hint.
    void stopAccelerateTipAction();
    // One swing step of the hint (every 0.01 s): one degree between 0 and −40.
    void updateTipSpriteRotation(float dt);
    engine::Sprite* getTipSprite() const { return m_pTipSprite; }

    // (0, 0, content width, content height) in the sprite's own space.
    engine::Rect getRect() const;
    // The touch's location in the node space of `node`.
    engine::Vec2 getPointInParentNode(engine::Touch* touch, engine::Node* node) const;
    // The end of the touch-mode turn: tells the listener to start pouring.
    void startSpritePourOutInTouchCallFunc();

    float getMinAngle() const { return m_fMinAngle; }
    float getMaxAngle() const { return m_fMaxAngle; }
    float getTargetAngle() const { return m_fTargetAngle; }

    static constexpr int kTouchPriority = engine::TouchPriority::kDragged;

protected:
    KXPourOutAccelerateSpriteDelegate* m_pDelegate = nullptr;
    engine::Sprite* m_pTipSprite = nullptr;  // owned by the parent
    bool m_bTouchEnabled = false;
    bool m_bAccelerometerStatu = false;
    PourOutOrientationEnum m_ePourOutOrientation = kPourOutOrientationLeft;
    PourOutModeEnum m_ePourOutMode = kPourOutModeAccelerate;
    float m_fMinAngle = 0;
    float m_fMaxAngle = 0;
    float m_fTargetAngle = 0;
    float m_fRotateStep = 0;
    float m_fAccelerateThreshold = 0;
    int m_nTipMaxAngle = 0;
    int m_nTipAngle = 0;
    bool m_bTipRotateForward = false;
};

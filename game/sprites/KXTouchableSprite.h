#pragma once
// A picture the child grabs and drags anywhere; the station is told when the drag starts, after
// every move and when it ends, and may reposition or disable the sprite from inside the calls.
#include <utility>

#include "engine/core/Geometry.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchPriority.h"
#include "engine/scene/Sprite.h"

class KXTouchableSprite;

// The station's side of a drag. Tell sprites apart by comparing the pointer with your members.
class KXTouchableSpriteDelegate {
public:
    virtual void didStartMovingSprite(KXTouchableSprite* sprite) = 0;
    // The sprite has already moved; overwrite its position here to clamp it.
    virtual void didMoveSprite(KXTouchableSprite* sprite) = 0;
    virtual void didEndMovingSprite(KXTouchableSprite* sprite) = 0;
};

class KXTouchableSprite : public engine::Sprite, public engine::TouchDelegate {
public:
    // Null (logged once with the file name) when the picture cannot be loaded.
    static KXTouchableSprite* spriteWithFileName(const char* file);

    using engine::Sprite::init;
    bool init(const char* file);
    ~KXTouchableSprite() override;

    // Enabled, not moving, no listener. Subclasses extend it; init() calls it once.
    virtual bool initSprite();
    virtual KXTouchableSpriteDelegate* getDelegate() { return m_pDelegate; }
    // Not owned. Cleared when the sprite leaves the stage: set it again after re-adding.
    virtual void setDelegate(KXTouchableSpriteDelegate* delegate) { m_pDelegate = delegate; }

    // The first finger that grabs the sprite owns it until it lifts: other fingers neither move
    // nor stop it. Where hit boxes of sprites on stage overlap, the one whose picture is under
    // the finger wins, else the one whose centre is nearest.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    // Same as ended: a drag cut short by the system still ends for the station.
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Registers with the touch dispatcher at priority 1, swallowing, so menus still come first.
    void onEnter() override;
    // Unregisters and forgets the listener; a drag still in progress is dropped unreported.
    void onExit() override;

    // Starts a drag with a finger that is already down elsewhere (one picking the tool up from
    // a tool bar): the sprite jumps so that its anchor point lies under the finger, and the
    // station hears the start as usual. The touch must then reach this sprite (a menu hands it
    // over). False when the sprite cannot be grabbed now (disabled, off stage or already held).
    bool grab(engine::Touch* touch);
    // Held at the anchor: a grab anywhere on the picture first moves the sprite so that its
    // anchor point (a brush's tip) is under the finger, so it works where the finger is.
    void setHeldAtAnchor(bool atAnchor) { m_bHeldAtAnchor = atAnchor; }
    bool isHeldAtAnchor() const { return m_bHeldAtAnchor; }

    // A disabled sprite ignores touches silently, including the end of a drag in progress.
    void setTouchEnabled(bool enabled) { m_bTouchEnabled = enabled; }
    bool isTouchEnabled() const { return m_bTouchEnabled; }
    bool isMoving() const { return m_bMoving; }
    // The picture's box in world points.
    engine::Rect worldBox() const;
    // The finger (touch id) that owns the drag in progress, -1 when none.
    int getOwnerTouchId() const { return m_nOwnerTouchId; }

    // The hit box in the sprite's own space: the picture grown about its centre to at least
    // 100 × 100, so small tools are still easy for a small finger to catch.
    engine::Rect getRect() const;
    // The touch's location in the node space of `node` (this sprite for hit tests, the parent
    // for movement).
    engine::Vec2 getPointInParentNode(engine::Touch* touch, engine::Node* node) const;

    static constexpr int kTouchPriority = engine::TouchPriority::kDragged;
    static constexpr float kMinOnScreen = 44;

protected:
    // Moves the sprite the least that keeps kMinOnScreen points of its picture (or half of it,
    // if smaller) on the visible screen each way, so a dragged tool never leaves the child's
    // reach. Every move of a drag calls it.
    void keepOnScreen();
    // Whether p (a world point) grabs this sprite: inside its hit box, enabled, shown, free.
    bool canGrab(engine::Vec2 world) const;
    // Lower is better: 0 with the picture under p, 1 in the hit box's margin only; then distance.
    std::pair<int, float> grabScore(engine::Vec2 world) const;

    KXTouchableSpriteDelegate* m_pDelegate = nullptr;
    int m_nOwnerTouchId = -1;
    engine::Vec2 m_tLastTouchPoint;
    bool m_bMoving = false;
    bool m_bTouchEnabled = true;
    bool m_bHeldAtAnchor = false;

private:
    // The drag's start, once the touch is ours.
    void startDrag(engine::Touch* touch, bool atAnchor);
};

#pragma once
// A window of viewSize onto a larger container node. Dragging inside the window moves the
// container; released past an edge it springs back. The content offset is the container's
// position: (0, 0) shows its lower-left corner, negative values scroll towards its far side.
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

// Told about every change of the offset (drag, glide, spring-back, animation, setter).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

enum class ScrollViewDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // A null container gets an empty layer of the view's size.
    static ScrollView* create(Size viewSize, Node* container = nullptr) {
        return makeAutoreleased<ScrollView>(viewSize, container);
    }
    bool init() override { return init(Size(200, 200), nullptr); }
    virtual bool init(Size viewSize, Node* container);
    ~ScrollView() override;

    // The window, in this node's points from its lower-left corner.
    void setViewSize(Size size);
    Size getViewSize() const { return m_viewSize; }
    // Replaces the scrolled node (the old one is removed with cleanup); it is placed at offset 0.
    void setContainer(Node* container);
    Node* getContainer() const { return m_container.get(); }
    // Sets the container's content size (what can be scrolled).
    void setContentSize(Size size) override;

    // Moves the container. Animated: a 0.15 s ease. Not bounceable: kept inside the edges.
    void setContentOffset(Vec2 offset, bool animated = false);
    // Eases the container to offset over duration seconds.
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 getContentOffset() const;
    // The offset that shows the container's far (right / top) edge: viewSize - scaled content size.
    Vec2 minContainerOffset() const;
    // The offset that shows the near (left / bottom) edge: always (0, 0). When the content is
    // smaller than the view, min is above max and any offset between them is inside the edges.
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }

    // Scales the container (anchored at its lower-left corner) and tells the delegate.
    void setZoomScale(float scale);
    float getZoomScale() const;

    void setDirection(ScrollViewDirection direction) { m_direction = direction; }
    ScrollViewDirection getDirection() const { return m_direction; }
    // Bounceable views may be dragged past the edges and spring back; others stop at them.
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    // Clipping hides everything of the subtree outside the view rectangle (on by default).
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }
    // The view rectangle in world points, while clipping is on.
    bool getChildClipRect(Rect* world) const override;
    // Non-owning; the delegate must outlive the view or be cleared.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // True while a finger drags the container (after it moved past the start threshold).
    bool isDragging() const { return m_dragging; }
    // True once the current (or last) touch moved past the threshold; reset by the next touch.
    bool isTouchMoved() const { return m_touchMoved; }
    // Gliding after a release, springing back or animating an offset.
    bool isScrolling() const { return m_gliding || m_animating; }

    // Claims a touch that starts inside the view rectangle (targeted, priority 0, not
    // swallowing, so items inside still get their taps).
    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

    void update(float dt) override;
    void visit() override;
    void onExit() override;

    // Points a finger travels before the view starts dragging.
    static constexpr float kMoveThreshold = 7;
    static constexpr float kAnimationDuration = 0.15f;
    static constexpr float kBounceDuration = 0.15f;

private:
    bool isInsideView(const Touch* touch) const;
    Vec2 clampToEdges(Vec2 offset) const;
    void moveContainer(Vec2 offset);
    void finishTouch();
    void springBack();
    void startAnimation(Vec2 to, float duration);
    void stopMotion();
    void ensureUpdating();

    Size m_viewSize;
    RefPtr<Node> m_container;
    ScrollViewDirection m_direction = ScrollViewDirection::Both;
    bool m_bounceable = true;
    bool m_clipping = true;
    ScrollViewDelegate* m_delegate = nullptr;

    Touch* m_touch = nullptr;  // the tracked finger (the dispatcher keeps it alive while down)
    Vec2 m_touchStart, m_touchLast;
    bool m_dragging = false;
    bool m_touchMoved = false;
    Vec2 m_glideStep;  // the last drag step: the glide's speed in points per 1/60 s

    bool m_gliding = false;
    bool m_animating = false;
    Vec2 m_animFrom, m_animTo;
    float m_animElapsed = 0, m_animDuration = 0;
    bool m_updating = false;
};

}  // namespace engine

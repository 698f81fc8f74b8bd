/*
 * Moves a container node inside a fixed window by drag, glide, spring-back or timed animation, and
 * draws it cut to that window. The container's position is the scroll offset, so no second copy of
 * it is kept. Touch handlers move it directly and leave the last drag step behind; on release that
 * step becomes a glide, or the content eases back if it lies past an edge. Glide and animation
 * advance in update, which is scheduled when a motion starts and unscheduled once neither flag is
 * set.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchPriority.h"

namespace engine {
namespace {

// The glide keeps this share of its speed per 1/60 s.
constexpr float kGlideFriction = 0.85f;
// Compared with the length of the glide step, in points per 1/60 s. A release slower than this
// starts no glide; one at 10 points per step falls below it after 19 steps (10 * 0.85^19 is about
// 0.46).
constexpr float kGlideStopSpeed = 0.5f;

// Two parabolas that meet at t = 0.5: 0.25 gives 0.125 and 0.75 gives 0.875, so motion starts and
// ends slowly.
float easeInOut(float t) {
    return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

}  // namespace

bool ScrollView::init(Size viewSize, Node* container) {
    if (!Layer::init()) return false;
    m_touchMode = TouchMode::OneByOne;
    m_swallowsTouches = false;
    m_touchPriority = TouchPriority::kControl;
    if (!container) {
        container = Layer::create();
        if (!container) return false;
        container->setContentSize(viewSize);
    }
    // No container exists yet, so the node takes the window's size here; setContainer then
    // replaces it with the container's size.
    setViewSize(viewSize);
    setContainer(container);
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::setViewSize(Size size) {
    m_viewSize = size;
    // The node's content size follows the container, while the window lives in m_viewSize. The
    // qualified call bypasses this class's override, which would resize the container too.
    Node::setContentSize(m_container ? m_container->getContentSize() : size);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container.get()) return;
    stopMotion();
    if (m_container && m_container->getParent() == this) removeChild(m_container.get(), true);
    m_container = container;
    if (container->getParent()) container->removeFromParentAndCleanup(false);
    // With the anchor at the lower-left corner and honoured by the position, the position equals
    // the scroll offset, and zooming keeps that corner fixed.
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(Vec2(0, 0));
    addChild(container);
    Node::setContentSize(container->getContentSize());
}

void ScrollView::setContentSize(Size size) {
    Node::setContentSize(size);
    if (m_container) m_container->setContentSize(size);
}

Vec2 ScrollView::getContentOffset() const {
    return m_container ? m_container->getPosition() : Vec2();
}

Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2();
    const Size c = m_container->getContentSize();
    // A 200-wide view over 500-wide content gives -300, so x runs from -300 to 0; over 120-wide
    // content it gives 80, so x runs from 0 to 80.
    return Vec2(m_viewSize.width - c.width * m_container->getScaleX(),
                m_viewSize.height - c.height * m_container->getScaleY());
}

// An axis the view does not scroll along passes through unchanged. The bounds are ordered first
// because std::clamp needs low <= high, and small content puts the minimum above the maximum.
Vec2 ScrollView::clampToEdges(Vec2 offset) const {
    const Vec2 a = minContainerOffset(), b = maxContainerOffset();
    if (m_direction != ScrollViewDirection::Vertical)
        offset.x = std::clamp(offset.x, std::min(a.x, b.x), std::max(a.x, b.x));
    if (m_direction != ScrollViewDirection::Horizontal)
        offset.y = std::clamp(offset.y, std::min(a.y, b.y), std::max(a.y, b.y));
    return offset;
}

void ScrollView::moveContainer(Vec2 offset) {
    if (!m_container) return;
    m_container->setPosition(offset);
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    // A motion still running would overwrite the new offset at the next update.
    stopMotion();
    moveContainer(m_bounceable ? offset : clampToEdges(offset));
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration) {
    if (!m_bounceable) offset = clampToEdges(offset);
    // update looks at the glide first, so one left running would hold the animation back. The
    // duration check below also keeps update from dividing by zero.
    m_gliding = false;
    if (duration <= 0) {
        m_animating = false;
        moveContainer(offset);
        return;
    }
    startAnimation(offset, duration);
}

void ScrollView::setZoomScale(float scale) {
    if (!m_container || scale <= 0) return;
    m_container->setScale(scale);
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
}

float ScrollView::getZoomScale() const {
    return m_container ? m_container->getScaleX() : 1;
}

void ScrollView::startAnimation(Vec2 to, float duration) {
    m_animating = true;
    // Starting from the current offset lets a new animation replace a running one without a jump.
    m_animFrom = getContentOffset();
    m_animTo = to;
    m_animElapsed = 0;
    m_animDuration = duration;
    ensureUpdating();
}

// The update stays scheduled; its next call finds both flags clear and unschedules itself.
void ScrollView::stopMotion() {
    m_gliding = false;
    m_animating = false;
}

void ScrollView::ensureUpdating() {
    // Scheduled on demand rather than in init, so a view that was cleaned up and re-added
    // still animates.
    scheduleUpdate();
    m_updating = true;
}

void ScrollView::springBack() {
    const Vec2 offset = getContentOffset(), target = clampToEdges(offset);
    if (target == offset) return;
    startAnimation(target, kBounceDuration);
}

void ScrollView::update(float dt) {
    if (m_gliding) {
        // Scales the step to the real frame time: at dt = 1/30 a step of 10 moves the content 20
        // points and then slows to 10 * 0.85^2 = 7.225.
        const float frames = dt * 60;
        Vec2 offset = getContentOffset() + m_glideStep * frames;
        m_glideStep = m_glideStep * std::pow(kGlideFriction, frames);
        const bool outside = clampToEdges(offset) != offset;
        // A glide that crosses an edge stops there and springs back, instead of flying far out.
        if (outside || std::hypot(m_glideStep.x, m_glideStep.y) < kGlideStopSpeed) m_gliding = false;
        moveContainer(m_bounceable ? offset : clampToEdges(offset));
        // Does nothing when the glide died out inside the edges; otherwise the return animation
        // begins with the next update.
        if (!m_gliding) springBack();
    } else if (m_animating) {
        m_animElapsed += dt;
        const float t = std::min(1.0f, m_animElapsed / m_animDuration);
        const float k = easeInOut(t);
        // The last step lands exactly on the target, not on a float approximation of it.
        const Vec2 p = t >= 1 ? m_animTo : m_animFrom + (m_animTo - m_animFrom) * k;
        if (t >= 1) m_animating = false;
        moveContainer(p);
    }
    // Checked after the move, because springBack or the delegate may have started a motion that
    // still needs updates.
    if (!m_gliding && !m_animating && m_updating) {
        unscheduleUpdate();
        m_updating = false;
    }
}

bool ScrollView::isInsideView(const Touch* touch) const {
    const Vec2 p = convertTouchToNodeSpace(touch);
    return Rect(0, 0, m_viewSize.width, m_viewSize.height).containsPoint(p);
}

bool ScrollView::touchBegan(Touch* touch, Event*) {
    // One finger is tracked at a time; a second is refused until the first ends or is cancelled.
    if (m_touch || !m_container || !m_running) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!isInsideView(touch)) return false;
    m_touch = touch;
    m_touchStart = m_touchLast = convertTouchToNodeSpace(touch);
    m_dragging = false;
    m_touchMoved = false;
    m_glideStep = Vec2();
    stopMotion();
    return true;
}

void ScrollView::touchMoved(Touch* touch, Event*) {
    if (touch != m_touch) return;
    const Vec2 p = convertTouchToNodeSpace(touch);
    Vec2 delta = p - m_touchLast;
    if (!m_touchMoved) {
        const Vec2 total = p - m_touchStart;
        // The distance counts both axes, whatever the direction. A total of (3, 4) is 5 points and
        // does nothing; (6, 8) is 10 and moves the content by that whole amount, less any locked
        // axis.
        if (std::hypot(total.x, total.y) <= kMoveThreshold) return;
        // From here the container follows the finger from where it went down.
        m_touchMoved = true;
        m_dragging = true;
        delta = total;
    }
    m_touchLast = p;
    if (m_direction == ScrollViewDirection::Horizontal) delta.y = 0;
    if (m_direction == ScrollViewDirection::Vertical) delta.x = 0;
    // Overwritten by each move, so a release glides at the speed of the last one.
    m_glideStep = delta;
    const Vec2 offset = getContentOffset() + delta;
    moveContainer(m_bounceable ? offset : clampToEdges(offset));
}

// Leaves m_touchMoved and the glide step alone, since isTouchMoved and touchEnded read them
// afterwards.
void ScrollView::finishTouch() {
    m_touch = nullptr;
    m_dragging = false;
}

void ScrollView::touchEnded(Touch* touch, Event*) {
    if (touch != m_touch) return;
    const bool moved = m_touchMoved;
    finishTouch();
    if (!moved) return;
    if (clampToEdges(getContentOffset()) != getContentOffset()) {
        springBack();
    } else if (std::hypot(m_glideStep.x, m_glideStep.y) >= kGlideStopSpeed) {
        m_gliding = true;
        ensureUpdating();
    }
}

// A cancelled touch never glides; the content just returns inside its edges if it was dragged out.
void ScrollView::touchCancelled(Touch* touch, Event*) {
    if (touch != m_touch) return;
    finishTouch();
    springBack();
}

void ScrollView::onExit() {
    // Off stage the finger's end never arrives; put the content back inside its edges.
    if (m_touch) {
        finishTouch();
        stopMotion();
        // Sets the position directly, so the delegate is not told of this correction.
        if (m_container) m_container->setPosition(clampToEdges(getContentOffset()));
    }
    Layer::onExit();
}

bool ScrollView::getChildClipRect(Rect* world) const {
    // Returns before writing, so the caller's rectangle stays untouched when clipping is off.
    if (!m_clipping) return false;
    *world = nodeToWorldTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
    return true;
}

void ScrollView::visit() {
    if (!m_visible || isStoodIn()) return;
    if (!m_clipping) {
        Layer::visit();
        return;
    }
    Renderer& renderer = Renderer::instance();
    renderer.pushTransform(renderer.currentTransform() * nodeToParentTransform());
    const bool tinted = beginTint();
    // Inside another clipped view only what both let through shows. The rows are cut to the
    // view as they are queued, so their opaque parts still hide what lies under the view.
    renderer.pushCutClip(renderer.currentTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height)));

    // The loops below rely on z-order: children with negative z are drawn first, then this node,
    // then the rest.
    sortChildrenIfNeeded();
    std::size_t i = 0;
    const std::size_t n = m_children.size();
    for (; i < n && m_children[i]->getZOrder() < 0; ++i) m_children[i]->visit();
    draw();
    for (; i < n; ++i) m_children[i]->visit();

    // Undoes the clip, tint and transform in reverse order of their setup, so that none of them
    // carries over to nodes drawn later.
    renderer.popClip();
    endTint(tinted);
    renderer.popTransform();
}

}  // namespace engine

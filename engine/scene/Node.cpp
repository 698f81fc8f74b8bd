/*
 * Implements the scene tree: transforms, child order, drawing, stage events, and the hand-over of
 * actions and timers to the Director's managers. Setters mark the cached matrix stale,
 * nodeToParentTransform() rebuilds it on demand, and visit() stacks the matrices on the renderer
 * while it walks the children around draw(). Children are held by manual retain and release and
 * ordered by z, then by arrival; stage events walk a retained snapshot of them. onEnter() and
 * onExit() flip m_running, which decides whether new actions and timers start paused.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/action/Action.h"
#include "engine/render/Renderer.h"
#include "engine/render/Tint.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"

namespace engine {
namespace {
// One counter for all nodes, raised on each add or reorder, so the later of two equal-z siblings
// has the larger number.
unsigned long g_arrival = 0;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Arrival breaks ties: z 0 with arrival 7 comes before z 0 with arrival 9, and both come before z
// 1.
bool drawsBefore(const Node* a, const Node* b, unsigned long arrivalA, unsigned long arrivalB) {
    return a->getZOrder() < b->getZOrder() || (a->getZOrder() == b->getZOrder() && arrivalA < arrivalB);
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children outlive no parent pointer: detach them first.
    for (Node* child : m_children) {
        // A child that someone else still holds lives on without a parent. No exit event or
        // cleanup() is sent from here.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (m_userObject) m_userObject->release();
    // peekInstance() may give null, and then there is nothing to clear. Otherwise the entries must
    // go, since the scheduled lambdas capture this node's pointer.
    if (Director* d = Director::peekInstance()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
    }
}

void Node::markTransformDirty() { m_transformDirty = true; }

void Node::setPosition(Vec2 p) {
    m_position = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    m_anchor = anchor;
    m_anchorInPoints = Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    m_contentSize = size;
    // The anchor in points depends on both size and anchor, so both setters recompute it and their
    // order does not matter: anchor 0.5 on width 200 gives 100.
    m_anchorInPoints = Vec2(size.width * m_anchor.x, size.height * m_anchor.y);
    markTransformDirty();
}

void Node::setScaleX(float s) {
    m_scaleX = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    m_scaleY = s;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    markTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    markTransformDirty();
}

float Node::displayedOpacity() const {
    float alpha = m_opacity / 255.0f;
    // The walk ends at the first ancestor that does not cascade, and whatever is above it is
    // ignored too. Opacity 128 under a cascading parent at 128 gives about 0.25.
    for (const Node* p = m_parent; p && p->m_cascadeOpacity; p = p->m_parent) alpha *= p->m_opacity / 255.0f;
    return alpha;
}

const AffineTransform& Node::nodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    // p_parent = position + R·S·(p − anchor), or with an ignored anchor
    // p_parent = position + anchor + R·S·(p − anchor). Clockwise rotation with y up.
    float c = 1, s = 0;
    // Without rotation the sine and cosine stay exactly 0 and 1, and the trigonometry is skipped.
    if (m_rotation != 0) {
        float r = m_rotation * kDegToRad;
        c = std::cos(r);
        s = std::sin(r);
    }
    AffineTransform t;
    t.a = c * m_scaleX;
    t.b = -s * m_scaleX;
    t.c = s * m_scaleY;
    t.d = c * m_scaleY;
    // For size 100 × 50, anchor (0.5, 0.5), position (200, 100) and no rotation or scaling, the
    // origin lands at (150, 75). With the anchor ignored the base is (250, 125) and the origin
    // lands at (200, 100).
    Vec2 base = m_ignoreAnchor ? m_position + m_anchorInPoints : m_position;
    Vec2 shifted = t.applyVector(m_anchorInPoints);
    t.tx = base.x - shifted.x;
    t.ty = base.y - shifted.y;
    m_transform = t;
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor multiplies on the left, so a point goes through the node's own matrix first
    // and the root's last.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::boundingBox() const {
    // Covers the content size only; children that stick out of it are not counted.
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so setting the same object again cannot destroy it.
    if (object) object->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = object;
}

void Node::sortChildrenIfNeeded() const {
    // Reordering only raises the flag, so many changes cost a single sort when the order is next
    // needed.
    if (!m_childrenDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const Node* a, const Node* b) { return drawsBefore(a, b, a->m_arrival, b->m_arrival); });
    m_childrenDirty = false;
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    if (child->m_parent) {
        // A node has one parent; re-adding moves it.
        child->retain();
        // Moving without cleanup keeps the child's actions and timers. The retain above outlasts
        // the old parent's release, and autorelease() gives it back later.
        child->m_parent->removeChild(child, false);
        child->autorelease();
    }
    child->retain();
    child->m_zOrder = z;
    child->m_tag = tag;
    child->m_arrival = ++g_arrival;
    child->m_parent = this;
    // Keep the vector sorted on insertion: a new child goes after every equal-z sibling.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), z,
                                [](int zz, const Node* n) { return zz < n->m_zOrder; });
    // While a sort is pending the vector is out of order and the position found means nothing; the
    // child is appended and the coming sort places it.
    if (m_childrenDirty) {
        m_children.push_back(child);
    } else {
        // With z values -1, 0, 0, 2 a new child at 0 goes in at index 3.
        m_children.insert(pos, child);
    }
    // The child is already linked to its parent here, so its enter code can use the tree. No
    // transition is awaited, so both events come at once.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, std::size_t index, bool doCleanup) {
    // Exit events and cleanup run while the child still has its parent and its place in the list.
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // onExit may have changed the children; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
    child->m_parent = nullptr;
    // Must stay last: this may be the final reference, after which the child is gone.
    child->release();
    (void)index;
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, std::size_t(it - m_children.begin()), doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, doCleanup);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (m_parent) m_parent->removeChild(this, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    std::vector<RefPtr<Node>> snapshot = childrenSnapshot();
    // removeChild() looks each child up again, so one already taken out by an earlier child's exit
    // code is skipped.
    for (auto& child : snapshot) removeChild(child.get(), doCleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->m_parent != this) return;
    child->m_zOrder = z;
    // A fresh arrival puts the child after its equal-z siblings, even when z itself is unchanged.
    child->m_arrival = ++g_arrival;
    m_childrenDirty = true;
}

void Node::setZOrder(int z) {
    // Goes through the parent so that its list is marked for sorting.
    if (m_parent) m_parent->reorderChild(this, z);
    else m_zOrder = z;
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only; with duplicate tags the first in the list is returned.
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

std::vector<RefPtr<Node>> Node::childrenSnapshot() const {
    sortChildrenIfNeeded();
    // The references keep each child alive while callbacks remove nodes from the live list.
    return std::vector<RefPtr<Node>>(m_children.begin(), m_children.end());
}

bool Node::isStoodIn() const {
    // True when the whole subtree is left out on the window; in own-only mode the children are
    // still drawn, so that does not count.
    return m_standIn && *m_standIn && !m_standInOwnOnly && Renderer::instance().targetDepth() == 1;
}

bool Node::beginTint() const {
    // White and 255 change nothing, so no tint is pushed. The result must be handed to endTint()
    // to keep pushes and pops paired.
    if (m_tint == colors::white && m_dimmedTo == 255) return false;
    Renderer::instance().pushTint(multiplyTints(m_tint, Color3B{m_dimmedTo, m_dimmedTo, m_dimmedTo}));
    return true;
}

void Node::endTint(bool began) const {
    if (began) Renderer::instance().popTint();
}

void Node::visit() {
    if (!m_visible) return;
    const bool stoodIn = m_standIn && *m_standIn && Renderer::instance().targetDepth() == 1;
    if (stoodIn && !m_standInOwnOnly) return;
    // An empty clip would hide the whole subtree, so it returns before anything is pushed.
    if (m_hasVisitClip && (m_visitClip.size.width <= 0 || m_visitClip.size.height <= 0)) return;
    Renderer& renderer = Renderer::instance();
    renderer.pushTransform(renderer.currentTransform() * nodeToParentTransform());
    const bool tinted = beginTint();
    // The clip is in this node's space, so it is mapped only once the node's own transform is on
    // the stack.
    if (m_hasVisitClip) renderer.pushClip(renderer.currentTransform().apply(m_visitClip));
    sortChildrenIfNeeded();
    std::size_t i = 0;
    // The count is fixed here and the list is walked directly, so code run from draw() or visit()
    // must not add or remove children of this node.
    const std::size_t n = m_children.size();
    // Negative z goes behind the node: children at -1, 0 and 3 give the order -1, the node itself,
    // 0, 3.
    for (; i < n && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit();
    if (!stoodIn) draw();
    for (; i < n; ++i) m_children[i]->visit();
    if (m_hasVisitClip) renderer.popClip();
    endTint(tinted);
    renderer.popTransform();
}

void Node::onEnter() {
    m_running = true;
    // An earlier sibling's onEnter() may have removed a child in the snapshot, hence the parent
    // check.
    for (auto& child : childrenSnapshot())
        if (child->m_parent == this) child->onEnter();
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    for (auto& child : childrenSnapshot())
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (auto& child : childrenSnapshot())
        if (child->m_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Timers and actions are paused, not dropped, so onEnter() can resume them if the node comes
    // back.
    pauseSchedulerAndActions();
    m_running = false;
    for (auto& child : childrenSnapshot())
        if (child->m_parent == this) child->onExit();
}

void Node::layoutAgain() {
    // The node's own handler goes first, so children can lay themselves out against its new
    // values.
    if (m_layoutHandler) m_layoutHandler();
    for (auto& child : childrenSnapshot()) child->layoutAgain();
}

void Node::cleanup() {
    // Unlike onExit(), this discards actions and timers for the whole subtree; adding the node
    // again does not bring them back.
    stopAllActions();
    unscheduleAllSelectors();
    for (auto& child : childrenSnapshot()) child->cleanup();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node off stage is added paused and starts when onEnter() resumes its
    // target.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, const_cast<Node*>(this));
}
unsigned Node::numberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::scheduleSelector(SelSchedule selector, float interval, unsigned repeat, float delay) {
    // The selector is passed beside the lambda because unscheduleSelector() and
    // isSelectorScheduled() find the timer by it. Callback timers pass null there and are told
    // apart by key.
    Director::getInstance()->getScheduler()->schedule(
        this, selector, [this, selector](float dt) { (this->*selector)(dt); }, "", interval, repeat, delay, !m_running);
}

void Node::unscheduleSelector(SelSchedule selector) {
    Director::getInstance()->getScheduler()->unschedule(this, selector, "");
}

bool Node::isSelectorScheduled(SelSchedule selector) const {
    return Director::getInstance()->getScheduler()->isScheduled(const_cast<Node*>(this), selector, "");
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::getInstance()->getScheduler()->schedule(this, nullptr, std::move(callback), key, interval, repeat, delay,
                                                      !m_running);
}

void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, nullptr, key); }

void Node::unscheduleAllSelectors() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, !m_running);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::pauseSchedulerAndActions() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
}

std::string Node::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The result is allocated with malloc, hence the free() below, which accepts null.
    // N6engine4NodeE becomes engine::Node; on failure the mangled name is returned.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace engine

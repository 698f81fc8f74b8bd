#pragma once
// The scene-graph node: position, anchor, size, scale, rotation, z-order, children, actions
// and timers. Everything on screen is a Node.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;
class Touch;

// A timer callback given as a member function of a node subclass; see Node::schedule.
using SelSchedule = void (Node::*)(float);
inline constexpr unsigned kRepeatForever = ~0u;
inline constexpr int kNodeTagInvalid = -1;

class Node : public Ref {
public:
    static Node* create() { return makeAutoreleased<Node>(); }
    virtual bool init() { return true; }
    ~Node() override;

    // Geometry. Position is where the anchor sits in the parent (points, y up).
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    // Anchor as a fraction of the content size: (0.5, 0.5) is the centre.
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return m_anchor; }
    Vec2 getAnchorPointInPoints() const { return m_anchorInPoints; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return m_contentSize; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScaleX(float s);
    void setScaleY(float s);
    // The x scale; use getScaleX/getScaleY when they differ.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise positive, about the anchor.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    // When true the position is the lower-left corner (layers and scenes); scaling stays about the anchor.
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    // Colour and opacity; drawing classes use them, plain nodes only store and cascade them.
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(Color3B color) { m_color = color; }
    Color3B getColor() const { return m_color; }
    // With cascading on, children's displayed opacity is multiplied by this node's.
    void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    // Own opacity times that of cascading ancestors, 0..1.
    float displayedOpacity() const;
    // Multiplies the colour of what this node and its subtree draw to the window (never into a
    // render texture): a grey g darkens it exactly as a black layer of opacity 255 − g over
    // it would. Black draws nothing on the window (see Renderer::pushTint).
    void setTint(Color3B tint) { m_tint = tint; }
    Color3B getTint() const { return m_tint; }
    // Darkening laid on this node for the frame being drawn by a dimmer above it (Dimming.h),
    // on top of its tint.
    void setDimmedTo(uint8_t level) { m_dimmedTo = level; }
    uint8_t getDimmedTo() const { return m_dimmedTo; }

    // Tree. A parent holds a reference to each child.
    void addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kNodeTagInvalid); }
    void addChild(Node* child, int z) { addChild(child, z, child ? child->m_tag : kNodeTagInvalid); }
    virtual void addChild(Node* child, int z, int tag);
    // With cleanup the child's actions and timers stop for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Changes a child's z; among equal z it then draws after the others.
    void reorderChild(Node* child, int z);
    void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }
    Node* getChildByTag(int tag) const;
    // Children in draw order (z, then arrival).
    const std::vector<Node*>& getChildren() const { sortChildrenIfNeeded(); return m_children; }
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    // Any engine object the owner wants to keep with this node (held by reference).
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    // Transforms and conversions.
    const AffineTransform& nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // As above, but relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - m_anchorInPoints; }
    Vec2 convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + m_anchorInPoints); }
    // A touch's location (already in design points) in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content box mapped into the parent's space.
    Rect boundingBox() const;
    // Draws this node and its children only inside a rectangle of its own space (a scissor
    // box; a rectangle without area draws nothing), for what an owner knows is hidden elsewhere.
    void setVisitClip(const Rect& local) {
        m_visitClip = local;
        m_hasVisitClip = true;
    }
    void clearVisitClip() { m_hasVisitClip = false; }
    bool hasVisitClip() const { return m_hasVisitClip; }
    const Rect& getVisitClip() const { return m_visitClip; }

    // A node that shows its children only inside a rectangle (a clipping scroll view) returns
    // true and that rectangle in world points; what it clips away can be neither seen nor touched.
    virtual bool getChildClipRect(Rect* world) const { return false; }

    // Shown on the screen by a stand-in (a baked backdrop's picture holds it): while *showing
    // is true, visit() draws nothing on the screen (with ownDrawingOnly, only the node's own
    // picture is left out and its children still draw); into pictures it draws as ever.
    void setStandIn(std::shared_ptr<const bool> showing, bool ownDrawingOnly = false) {
        m_standIn = std::move(showing);
        m_standInOwnOnly = ownDrawingOnly;
    }
    const std::shared_ptr<const bool>& getStandIn() const { return m_standIn; }
    // True while a stand-in draws the whole of this node on the screen being drawn now.
    bool isStoodIn() const;

    // Drawing: visit() draws this node and its subtree with the renderer's current transform.
    virtual void visit();
    virtual void draw() {}

    // Lifecycle: onEnter runs parent first, onExit children first.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree for good.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // Actions (the action manager holds a reference to each running action).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // Timers. Interval 0 fires every frame; scheduling an already scheduled selector only
    // changes its interval. Timers are paused while the node is off stage.
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        scheduleSelector(static_cast<SelSchedule>(selector), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        scheduleSelector(static_cast<SelSchedule>(selector), 0, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) { unscheduleSelector(static_cast<SelSchedule>(selector)); }
    template <class T>
    bool isScheduled(void (T::*selector)(float)) const { return isSelectorScheduled(static_cast<SelSchedule>(selector)); }
    // A lambda timer identified by key.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    void scheduleSelector(SelSchedule selector, float interval, unsigned repeat, float delay);
    void unscheduleSelector(SelSchedule selector);
    bool isSelectorScheduled(SelSchedule selector) const;
    void unscheduleAllSelectors();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // For dumps and logs: the demangled C++ class name.
    std::string className() const;

    // Placement that follows the window (a corner, a fill): the handler runs again, parent
    // first, each time the design size changes under the running game. One handler a node.
    void setLayoutHandler(std::function<void()> handler) { m_layoutHandler = std::move(handler); }
    bool hasLayoutHandler() const { return bool(m_layoutHandler); }
    // Runs this node's handler, then its children's (what a handler adds is laid out too).
    virtual void layoutAgain();

    Node();

protected:
    void markTransformDirty();
    // Brackets what a visit draws with this node's tint; endTint takes what beginTint returned.
    bool beginTint() const;
    void endTint(bool began) const;
    void sortChildrenIfNeeded() const;

    Vec2 m_position;
    Vec2 m_anchor;
    Vec2 m_anchorInPoints;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;
    bool m_hasVisitClip = false;
    Rect m_visitClip;
    bool m_ignoreAnchor = false;
    bool m_running = false;
    bool m_cascadeOpacity = false;
    uint8_t m_opacity = 255;
    Color3B m_color;
    Color3B m_tint;
    uint8_t m_dimmedTo = 255;
    int m_zOrder = 0;
    int m_tag = kNodeTagInvalid;
    unsigned long m_arrival = 0;
    Node* m_parent = nullptr;
    std::function<void()> m_layoutHandler;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenDirty = false;
    Ref* m_userObject = nullptr;
    std::shared_ptr<const bool> m_standIn;
    bool m_standInOwnOnly = false;

private:
    void detachChild(Node* child, std::size_t index, bool cleanup);
    // Children snapshot, retained, so lifecycle walks survive changes made by callbacks.
    std::vector<RefPtr<Node>> childrenSnapshot() const;

    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;
};

}  // namespace engine

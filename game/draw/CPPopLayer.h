#pragma once
// Modal pop-ups of the doodle screen: the engine's modal layer with a dimming mask, blocking
// every touch its content's controls (TouchPriority::kMenu) do not take, and a variant whose
// content drops in from the top.
#include "engine/scene/ModalLayer.h"
#include "game/draw/DrawSelector.h"

namespace VimbleDraw {

class CPPopLayer : public engine::ModalLayer {
public:
    // A w × h blocker with an invisible mask; null if it cannot be made.
    static CPPopLayer* create(float width, float height) { return engine::makeAutoreleased<CPPopLayer>(width, height); }
    ~CPPopLayer() override;

    using engine::ModalLayer::init;
    bool init(float width, float height) { return initWithWidthAndHeight(width, height); }
    virtual bool initWithWidthAndHeight(float width, float height);
    // Dims the screen (mask opacity 90), fading in over 0.4 s when animated.
    virtual void show(bool animated);
    // Undims; with removeWhenHidden the layer leaves its parent (after the fade when animated).
    // From here on it still blocks what lies beneath, but its content takes no touch or key.
    virtual void hide(bool animated, bool removeWhenHidden);
    bool isHiding() const { return isClosing(); }
    virtual engine::Node* getSubNode() const { return m_pSubNode; }
    // Makes node the content, centred (content nodes are layers: position = lower-left corner).
    virtual void setSubNode(engine::Node* node);
    engine::LayerColor* getMaskLayer() const { return m_pMaskLayer; }
    // Lays the content's pieces out for the window: one uniform scale (never above 1) and a
    // shift so that everything it draws lies wholly inside `area` (this layer's points, e.g.
    // the window below the banner), centred there. Call after setSubNode.
    void fitSubNodeInto(const engine::Rect& area);
    // A new window: the layer, its mask and its content (window-sized layers) take its size.
    // Lay the content out again and fit it after this.
    virtual void resizeTo(engine::Size size);

    // Claims every touch so nothing beneath reacts; a tap outside the content does not close it.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override { return true; }

    static constexpr int kTouchPriority = engine::TouchPriority::kMenu;
    static constexpr uint8_t kShownMaskOpacity = 90;
    static constexpr float kFadeSeconds = 0.4f;

protected:
    void removeSelf();

    engine::Node* m_pSubNode = nullptr;
    engine::LayerColor* m_pMaskLayer = nullptr;
    // The node fitSubNodeInto put the content's pieces in (a child of the content).
    engine::Node* m_pHolder = nullptr;
};

class CPDropDownPopLayer : public CPPopLayer {
public:
    static CPDropDownPopLayer* create(float width, float height) {
        return engine::makeAutoreleased<CPDropDownPopLayer>(width, height);
    }

    // As the base, then parks the content just above the top edge.
    void setSubNode(engine::Node* node) override;
    // Dims and drops the content to the middle with a small bounce (0.4 s) when animated.
    void show(bool animated) override;
    // Tells the will-hide target first, then undims and slides the content back up.
    void hide(bool animated, bool removeWhenHidden) override;
    // As the base, and the content stands where it rests (or, hiding, above the top edge).
    void resizeTo(engine::Size size) override;
    // target's selector is called with this layer as sender when hiding starts.
    void setWillHideTarget(engine::Ref* target, SenderSelector selector) {
        m_pWillHideTarget = target;
        m_willHideSelector = selector;
    }

private:
    engine::Ref* m_pWillHideTarget = nullptr;
    SenderSelector m_willHideSelector = nullptr;
};

}  // namespace VimbleDraw

#pragma once
// A modal layer: while shown it claims every touch its own contents do not take, so nothing
// underneath reacts. Put the panel and its menus inside it; menus inside still work because
// they register after the layer and so are asked first.
#include "engine/scene/Layer.h"

namespace SHUI {

// Something that can be asked to close a view it shows.
class PopLayerCloseDelegate {
public:
    virtual ~PopLayerCloseDelegate() = default;
    // Close the view; node is the one asking (may be null).
    virtual void closeView(engine::Node* node) = 0;
};

class SHPopLayer : public engine::LayerColor, public PopLayerCloseDelegate {
public:
    // A transparent, window-sized blocker with self-dismiss on; switch it off for a real dialog.
    static SHPopLayer* create();
    bool init() override;

    // True: the first touch anywhere closes the layer (the touch is still swallowed).
    virtual bool getIsSelfDismiss() const { return m_bIsSelfDismiss; }
    virtual void setIsSelfDismiss(bool selfDismiss) { m_bIsSelfDismiss = selfDismiss; }
    // Removes the layer from its parent with cleanup; safe to call from the layer's own callbacks.
    void closeView(engine::Node* node) override;

    // Removes the layer, with cleanup, if it has a parent; does nothing otherwise.
    void removeFromParent();
    // Menu target for a close button.
    void goBackCallBack(engine::Ref* sender);

    // Registers at the menus' priority, swallowing.
    void registerWithTouchDispatcher() override;
    // Claims every touch while the layer and all its ancestors are visible.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override {}
    void touchEnded(engine::Touch* touch, engine::Event* event) override {}
    void touchCancelled(engine::Touch* touch, engine::Event* event) override {}

private:
    bool isShownOnStage() const;

    bool m_bIsSelfDismiss = true;
};

}  // namespace SHUI

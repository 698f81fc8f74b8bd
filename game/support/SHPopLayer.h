#pragma once
// The support library's modal layer: the engine's, transparent and window-sized, that can close
// itself at the first touch. Put the panel and its menus inside it; menus inside still work
// because they register after the layer and so are asked first.
#include "engine/scene/ModalLayer.h"

namespace SHUI {

// Something that can be asked to close a view it shows.
class PopLayerCloseDelegate {
public:
    virtual ~PopLayerCloseDelegate() = default;
    // Close the view; node is the one asking (may be null).
    virtual void closeView(engine::Node* node) = 0;
};

class SHPopLayer : public engine::ModalLayer, public PopLayerCloseDelegate {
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

    // A self-dismissing layer is a passing blocker, not a dialog.
    bool waitsForAnswer() const override { return !m_bIsSelfDismiss; }
    // Claims every touch while the layer and all its ancestors are visible (and closes first
    // when self-dismissing).
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    bool m_bIsSelfDismiss = true;
};

}  // namespace SHUI

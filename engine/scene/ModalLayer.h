#pragma once
// A modal layer: while open it claims every touch its contents do not take, so nothing beneath
// reacts. Put the panel inside it with its menus and controls at TouchPriority::kMenu; they
// register after the layer and so are asked first. It is a colour layer, transparent and as
// large as the window unless told otherwise.
#include "engine/runtime/TouchPriority.h"
#include "engine/scene/Layer.h"

namespace engine {

class ModalLayer : public LayerColor {
public:
    static ModalLayer* create() { return makeAutoreleased<ModalLayer>(); }
    bool init() override;
    // A colour layer of the given colour and size, modal.
    bool initModal(Color4B color, float width, float height);

    // On stage, shown (it and every ancestor visible) and not closing.
    bool isOpen() const;
    // Waits for an answer (a dialog), rather than going at the first touch.
    virtual bool waitsForAnswer() const { return true; }
    // From here on it still blocks what lies beneath, and its content's touches too, but no
    // longer counts as open (it is on its way out).
    void beginClosing();
    bool isClosing() const { return m_closing; }

    // Open layers that wait for an answer in a tree (a host's "one dialog at a time").
    static int countOpen(const Node* root);

    // At TouchPriority::kMenu (kBeforeMenus once closing), swallowing.
    void registerWithTouchDispatcher() override;
    // Claims the touch while shown.
    bool touchBegan(Touch* touch, Event* event) override { return isShown(); }
    void touchMoved(Touch*, Event*) override {}
    void touchEnded(Touch*, Event*) override {}
    void touchCancelled(Touch*, Event*) override {}

protected:
    // It and every ancestor visible.
    bool isShown() const;

private:
    bool m_closing = false;
};

}  // namespace engine

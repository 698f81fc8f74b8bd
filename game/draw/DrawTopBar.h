#pragma once
// The strip across the top of the doodle screen: back, pen, stamp and eraser buttons. The pen
// button shows the current pen in its colour, the stamp button the current stamp, and the
// current tool's button is drawn selected. The bar only shows; the scene attaches the actions
// (again after every reload, since a reload replaces the button).
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"

// A tool button whose selected look is its only "pressed" look: no zoom, no highlight.
class DrawTopBarButton : public engine::ControlButton {
public:
    static DrawTopBarButton* create() { return engine::makeAutoreleased<DrawTopBarButton>(); }

    // Shows the Selected background when true, the Normal one when false.
    void setSelected(bool selected) override;
    // Pressing keeps the normal or selected look.
    void setHighlighted(bool highlighted) override;
};

namespace VimbleDraw {

class DrawTopBar : public engine::Layer {
public:
    // 0 pen, 1 stamp, 2 eraser, -1 none.
    using SelectedButtonType = int;
    static constexpr SelectedButtonType kNone = -1, kPen = 0, kStamp = 1, kEraser = 2;

    // A width × height bar with its four buttons, nothing selected; null on failure.
    static DrawTopBar* create(float width, float height) { return engine::makeAutoreleased<DrawTopBar>(width, height); }
    using engine::Layer::init;
    bool init(float width, float height);

    virtual engine::ControlButton* getBackButton() const { return m_pBackButton; }
    virtual void setBackButton(engine::ControlButton* button) { m_pBackButton = button; }
    virtual DrawTopBarButton* getPenButton() const { return m_pPenButton; }
    virtual void setPenButton(DrawTopBarButton* button) { m_pPenButton = button; }
    virtual DrawTopBarButton* getStampButton() const { return m_pStampButton; }
    virtual void setStampButton(DrawTopBarButton* button) { m_pStampButton = button; }
    virtual DrawTopBarButton* getEraserButton() const { return m_pEraserButton; }
    virtual void setEraserButton(DrawTopBarButton* button) { m_pEraserButton = button; }
    virtual SelectedButtonType getSelectedButtonType() const { return m_nSelectedButtonType; }
    // Moves the selected look to the tool's button; the current type does nothing.
    virtual void setSelectedButtonType(SelectedButtonType type);
    // The three indices only store; call the matching reload to show them.
    virtual int getPenTypeSelectedIndex() const { return m_nPenTypeSelectedIndex; }
    virtual void setPenTypeSelectedIndex(int index) { m_nPenTypeSelectedIndex = index; }
    virtual int getPenColorSelectedIndex() const { return m_nPenColorSelectedIndex; }
    virtual void setPenColorSelectedIndex(int index) { m_nPenColorSelectedIndex = index; }
    virtual int getStampSelectedIndex() const { return m_nStampSelectedIndex; }
    virtual void setStampSelectedIndex(int index) { m_nStampSelectedIndex = index; }

    // The bar at a new size (a new window): its strip covers it, its buttons keep their size and
    // stand on its middle line.
    void layoutFor(float width, float height);
    // The strip picture behind the buttons.
    engine::Sprite* getStrip() const { return m_pStrip; }

    // Each replaces one button with a freshly built one (actions on the old one are lost).
    void reloadBackButton();
    void reloadPenButton();
    void reloadStampButton();
    void reloadEraserButton();

private:
    engine::Sprite* m_pStrip = nullptr;
    engine::ControlButton* m_pBackButton = nullptr;
    DrawTopBarButton* m_pPenButton = nullptr;
    DrawTopBarButton* m_pStampButton = nullptr;
    DrawTopBarButton* m_pEraserButton = nullptr;
    SelectedButtonType m_nSelectedButtonType = kNone;
    int m_nPenTypeSelectedIndex = 0;
    int m_nPenColorSelectedIndex = 0;
    int m_nStampSelectedIndex = 0;
};

}  // namespace VimbleDraw

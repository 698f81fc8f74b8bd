#pragma once
// The stamp chooser that drops down over the doodle screen: a title, a close button and the
// grid of the 24 stamps. Picking a stamp reports its index and closes the chooser.
#include "engine/scene/Layer.h"
#include "engine/ui/Control.h"
#include "engine/ui/Scale9Sprite.h"
#include "game/draw/ChooserPanel.h"
#include "game/draw/DrawSelector.h"
#include "game/draw/DrawStampsListLayer.h"

namespace VimbleDraw {

class DrawStampsMenu : public engine::Layer {
public:
    // A window-sized menu with stamp 0 selected, laid out for the whole window; null on failure.
    static DrawStampsMenu* create() { return engine::makeAutoreleased<DrawStampsMenu>(); }
    bool init() override;
    // Lays the panel out in `area` (menu points): every stamp and the close button at least 44
    // points, the stamps in more columns when the room is short, in pages when even that is.
    void layoutFor(const engine::Rect& area);
    ChooserPanel* getPanel() const { return m_pPanel; }
    engine::Node* getCloseButton() const { return m_pCloseButton; }

    virtual engine::Ref* getListener() const { return m_pListener; }
    virtual void setListener(engine::Ref* listener) { m_pListener = listener; }
    virtual SenderSelector getStampChangedSelector() const { return m_stampChangedSelector; }
    // Called with the menu when the child picks a stamp (then the close selector).
    virtual void setStampChangedSelector(SenderSelector selector) { m_stampChangedSelector = selector; }
    virtual SenderSelector getCloseSelector() const { return m_closeSelector; }
    // Called with the menu on close, the back key, or after a pick.
    virtual void setCloseSelector(SenderSelector selector) { m_closeSelector = selector; }
    virtual int getSelectedIndex() const { return m_nSelectedIndex; }
    // Stores the stamp index and shows it selected in the grid.
    virtual void setSelectedIndex(int index);
    virtual DrawStampsListLayer* getDrawStampsListLayer() const { return m_pDrawStampsListLayer; }
    virtual void setDrawStampsListLayer(DrawStampsListLayer* grid) { m_pDrawStampsListLayer = grid; }

    void keyBackClicked() override;
    void closeButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);
    void drawStampsListLayerValueChangedCallback(engine::Ref* sender);

private:
    // The unfitted grid: six rows of four in 260 x 280.
    static constexpr float kGridWidth = 260, kGridHeight = 280;
    static constexpr int kGridColumns = 4, kGridRows = 6;

    ChooserPanel* m_pPanel = nullptr;
    engine::Node* m_pCloseButton = nullptr;
    engine::Node* m_pTitle = nullptr;
    engine::Node* m_pStars = nullptr;
    engine::Ref* m_pListener = nullptr;
    SenderSelector m_stampChangedSelector = nullptr;
    SenderSelector m_closeSelector = nullptr;
    int m_nSelectedIndex = 0;
    DrawStampsListLayer* m_pDrawStampsListLayer = nullptr;
};

}  // namespace VimbleDraw

#pragma once
// The pen chooser that drops down over the doodle screen: pen kinds, the chosen kind's
// colours, a width slider with a preview dot, a title and a close button. It edits its own copy
// of the pen settings (DataControl); the owner reads them back in its two callbacks.
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Slider.h"
#include "game/draw/CPSticker.h"
#include "game/draw/DrawPenTypeSegmentedControl.h"
#include "game/draw/DrawPensListLayer.h"
#include "game/draw/ChooserPanel.h"
#include "game/draw/DrawSelector.h"

namespace VimbleDraw {

class DrawPensMenu : public engine::Layer {
public:
    // The pen settings record; the doodle scene keeps the same ten fields under the same names.
    struct DataControl {
        int m_nPenType = 0;  // 0 normal, 1 highlighter, 2 two-colour, 3 chalk, 4 random-colour
        int m_nNormalPenColorIndex = 0;       // into the used colours
        int m_nLightPenColorIndex = 0;        // into the used colours
        int m_nDoubleColorPenColorIndex = 0;  // into the double-colour pairs
        int m_nChalkPenColorIndex = 0;        // into the used colours
        float m_fNormalPenScale = 1;
        float m_fLightPenScale = 1;
        float m_fDoubleColorPenScale = 1;
        float m_fChalkPenScale = 1;
        float m_fRandomColorPenScale = 1;
    };

    // A window-sized menu, laid out for the whole window; null on failure.
    static DrawPensMenu* create() { return engine::makeAutoreleased<DrawPensMenu>(); }
    bool init() override;
    // Lays the panel out in `area` (menu points): every control at least 44 points, the kinds,
    // the width bar and the title as the room allows, the colours in pages when it is short.
    void layoutFor(const engine::Rect& area);
    ChooserPanel* getPanel() const { return m_pPanel; }
    engine::Node* getCloseButton() const { return m_pCloseButton; }

    virtual engine::Ref* getListener() const { return m_pListener; }
    virtual void setListener(engine::Ref* listener) { m_pListener = listener; }
    virtual SenderSelector getPenStyleChangedSelector() const { return m_penStyleChangedSelector; }
    // Called with the menu when the kind or a colour changes (refresh what shows the pen).
    virtual void setPenStyleChangedSelector(SenderSelector selector) { m_penStyleChangedSelector = selector; }
    virtual SenderSelector getCloseSelector() const { return m_closeSelector; }
    // Called with the menu on close, the back key, or after a colour is picked.
    virtual void setCloseSelector(SenderSelector selector) { m_closeSelector = selector; }
    virtual DrawPenTypeSegmentedControl* getPenTypeSegmentedControl() const { return m_pPenTypeSegmentedControl; }
    virtual void setPenTypeSegmentedControl(DrawPenTypeSegmentedControl* c) { m_pPenTypeSegmentedControl = c; }
    virtual engine::Slider* getPenWidthSlider() const { return m_pPenWidthSlider; }
    virtual void setPenWidthSlider(engine::Slider* slider) { m_pPenWidthSlider = slider; }
    virtual engine::Sprite* getPenWidthIndicator() const { return m_pPenWidthIndicator; }
    virtual void setPenWidthIndicator(engine::Sprite* sprite) { m_pPenWidthIndicator = sprite; }
    virtual DrawPensListLayer* getDrawPensListLayer() const { return m_pDrawPensListLayer; }
    virtual void setDrawPensListLayer(DrawPensListLayer* grid) { m_pDrawPensListLayer = grid; }
    virtual CPSticker* getTitleSticker() const { return m_pTitleSticker; }
    virtual void setTitleSticker(CPSticker* sticker) { m_pTitleSticker = sticker; }

    // Loads the settings into the menu and its widgets.
    void setDataControl(const DataControl& data);
    const DataControl& getDataControl() const { return m_tDataControl; }

    void keyBackClicked() override;
    void closeButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);
    void penWidthSliderValueChangedCallback(engine::Ref* sender, engine::ControlEvent event);
    void penTypeSegmentedControlValueChangedCallback(engine::Ref* sender);
    void drawPensListLayerValueChangedCallback(engine::Ref* sender);

    // Width mapping between the slider (0..1) and a pen kind's brush scale.
    static float scaleForSliderValue(int penType, float value);
    static float sliderValueForScale(int penType, float scale);
    static float indicatorScaleForScale(int penType, float scale);

private:
    // The unfitted colour grid: four rows of six in 250 x 210.
    static constexpr float kGridWidth = 250, kGridHeight = 210;
    static constexpr int kGridColumns = 6, kGridRows = 4;
    // The most colours a kind offers (the grid keeps room for them whatever the kind).
    int mostColours() const;
    // The kind's colour index (0 for the random-colour pen) and its scale field.
    int colorIndexOf(int penType) const;
    float* scaleOf(int penType);
    void showWidth(int penType);
    void setTitle(const char* key);

    ChooserPanel* m_pPanel = nullptr;
    engine::Node* m_pCloseButton = nullptr;
    engine::Node* m_pStars = nullptr;
    engine::LayerColor* m_pTrackLine = nullptr;
    engine::Scale9Sprite* m_pDotWell = nullptr;
    engine::Ref* m_pListener = nullptr;
    SenderSelector m_penStyleChangedSelector = nullptr;
    SenderSelector m_closeSelector = nullptr;
    DrawPenTypeSegmentedControl* m_pPenTypeSegmentedControl = nullptr;
    engine::Slider* m_pPenWidthSlider = nullptr;
    engine::Sprite* m_pPenWidthIndicator = nullptr;
    DrawPensListLayer* m_pDrawPensListLayer = nullptr;
    CPSticker* m_pTitleSticker = nullptr;
    engine::Label* m_pTitleLabel = nullptr;
    DataControl m_tDataControl;
    // Loading a stored width moves the slider; that is not the child changing it.
    bool m_bLoadingWidth = false;
};

}  // namespace VimbleDraw

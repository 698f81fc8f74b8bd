#pragma once
// The doodle screen: a top bar (back, pen, stamp, eraser) over a drawing canvas laid on a
// picture lent by the delegate. It owns the drawing settings and turns them into the canvas's
// brush. Leaving bakes the strokes into a transparent picture, hands it and the picture back
// to the delegate, and pops the scene.
#include "engine/scene/BakedBackdrop.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Control.h"
#include "game/draw/CPPopLayer.h"
#include "game/draw/ShownArea.h"
#include "game/draw/DrawPenCanvas.h"
#include "game/draw/DrawPensMenu.h"
#include "game/draw/DrawSceneDelegate.h"
#include "game/draw/DrawTopBar.h"

namespace VimbleDraw {

class DrawScene : public engine::Layer {
public:
    // A scene holding one DrawScene made with delegate (may be null); null if the layer cannot be
    // built, and then the delegate's picture and drawing are where they were.
    static engine::Scene* scene(DrawSceneDelegate* delegate);
    // Shows the host's loading indicator while it builds; null on failure.
    static DrawScene* create(DrawSceneDelegate* delegate);
    ~DrawScene() override;

    bool initWithDelegate(DrawSceneDelegate* delegate);
    bool init() override;

    virtual DrawTopBar* getDrawTopBar() const { return m_pDrawTopBar; }
    virtual void setDrawTopBar(DrawTopBar* bar) { m_pDrawTopBar = bar; }
    virtual DrawSceneDelegate* getDrawDelegate() const { return m_pDrawDelegate; }
    virtual void setDrawDelegate(DrawSceneDelegate* delegate) { m_pDrawDelegate = delegate; }
    // The lent picture, a child of the scene (the pointer holds no reference once added).
    virtual engine::Node* getBackgroundNode() const { return m_pBackgroundNode; }
    virtual void setBackgroundNode(engine::Node* node);
    // The previous drawing, later the baked one; the scene holds a reference.
    virtual engine::Node* getDoodleCoverNode() const { return m_pDoodleCoverNode.get(); }
    virtual void setDoodleCoverNode(engine::Node* node);
    virtual DrawPenCanvas* getDrawPenCanvas() const { return m_pDrawPenCanvas; }
    virtual void setDrawPenCanvas(DrawPenCanvas* canvas) { m_pDrawPenCanvas = canvas; }

    // Places the band, the top bar, the picture board and an open chooser for the window; the
    // same for a fresh start and for a change of window.
    void layout();
    // The node that scales and places the lent picture and the canvas over it together.
    engine::Node* getBoard() const { return m_pBoard; }
    // The band beside the banner at the top (hidden where no banner shows).
    engine::Sprite* getAdBand() const { return m_pAdBand; }

    // Registers the canvas as a standard touch handler; the layer itself takes no touches.
    void registerWithTouchDispatcher() override;
    void onExit() override;
    // Ignored while a chooser is up (it handles the key); otherwise leaves like the back button.
    void keyBackClicked() override;

    void loadBackground();
    void loadTopbarPenButton();
    void loadTopbarStampButton();
    // Builds the brush of the current tool and settings and gives it to the canvas.
    void loadBursh();
    // Bakes the canvas into a transparent picture of its size, centred where the lent picture's
    // centre is, kept as the cover node.
    void saveCanvas();

    void backButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);
    void penButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);
    void stampButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);
    void eraserButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);
    void pensMenuClosedCallback(engine::Ref* sender);
    void pensMenuPenStypeChangedCallback(engine::Ref* sender);
    void stampsMenuClosedCallback(engine::Ref* sender);
    void stampsMenuPenStypeChangedCallback(engine::Ref* sender);
    void hidePopLayerCallback(engine::Ref* sender);

    // The chooser now shown, or null.
    CPDropDownPopLayer* getPopLayer() const { return m_pPopLayer; }
    // A chooser is shown or still sliding away.
    bool isChooserUp() const;
    int getSelectedButtonType() const { return m_nSelectedButtonType; }
    int getPenType() const { return m_nPenType; }
    int getStampIndex() const { return m_nStampIndex; }
    float getEraserScale() const { return m_fEraserScale; }
    // The ten pen settings (kind, per-kind colour index and width) as the pen chooser edits them.
    DrawPensMenu::DataControl getPenSettings() const;

    static inline float s_fTopBarHeight = 97;
    static inline float s_fAdBarHeight = 50;

    static constexpr int kBackdropZ = -1000, kBackgroundZ = 1, kCanvasZ = 2, kTopBarZ = 3, kAdBarZ = 3, kPopLayerZ = 9999;

private:
    // Shows a chooser in the drop-down pop-up layer over the canvas.
    void showDropDown(engine::Node* menu);
    // The room a chooser has: the window below the banner's band.
    engine::Rect chooserArea() const;
    void copyPenSettingsFrom(engine::Ref* menu);
    void hideChooserOf(engine::Ref* menu);
    void leave();
    engine::Sprite* bandPicture();

    DrawTopBar* m_pDrawTopBar = nullptr;
    DrawSceneDelegate* m_pDrawDelegate = nullptr;
    engine::Node* m_pBackgroundNode = nullptr;
    // Shows the background node from one picture (a child).
    engine::BakedBackdrop* m_pBackdrop = nullptr;
    engine::RefPtr<engine::Node> m_pDoodleCoverNode;
    DrawPenCanvas* m_pDrawPenCanvas = nullptr;
    engine::Sprite* m_pAdBand = nullptr;
    engine::Node* m_pBoard = nullptr;
    ShownArea* m_pCanvasArea = nullptr;
    // The lent picture's box and the part of it kept in view, its own points.
    engine::Size m_tBox;
    engine::Rect m_tFocus;
    CPDropDownPopLayer* m_pPopLayer = nullptr;
    // The chooser sliding away: until it is gone, back and the chooser buttons do nothing.
    engine::RefPtr<CPDropDownPopLayer> m_pHidingPopLayer;
    bool m_bCanvasRegistered = false;
    bool m_bLeft = false;

    int m_nSelectedButtonType = 0;
    int m_nPenType = 0;
    int m_nNormalPenColorIndex = 3;
    int m_nLightPenColorIndex = 6;
    int m_nDoubleColorPenColorIndex = 3;
    int m_nChalkPenColorIndex = 1;
    int m_nStampIndex = 0;
    float m_fNormalPenScale = 1.0f;
    float m_fLightPenScale = 0.5f;
    float m_fDoubleColorPenScale = 0.5f;
    float m_fChalkPenScale = 1.0f;
    float m_fRandomColorPenScale = 1.0f;
    float m_fEraserScale = 3.0f;
};

}  // namespace VimbleDraw

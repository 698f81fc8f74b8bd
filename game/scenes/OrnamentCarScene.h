#pragma once
// The decoration station: the clean car drives in, and the tool bar opens the item picker for
// paint colours, patterns, stickers and wheels. The car's paint job is a stack of layers under
// the body picture; the two brushes erase the top layer along their path to uncover the newly
// chosen colour or pattern, and stickers are fixed into the paint when the child moves on.
// The car layer goes on to the showcase.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "game/app/SHStageScene.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/support/SHToolBar.h"
#include "game/support/SHToolSound.h"
#include "game/support/SHPickerItems.h"
#include "game/support/SHScrollView.h"
#include "game/scenes/CarNode.h"
#include "game/scenes/OrnamentPaint.h"

namespace engine {
class MenuItem;
class Touch;
class Node;
class RenderTexture;
class Scene;
class Sprite;
}  // namespace engine
class ToeSprite;

// Tags the decoration car adds to the wash stations' table (CarNodeTag in ManualWashCarScene.h).
namespace OrnamentTag {
inline constexpr int kCarNode = CarNodeTag::kDecoratedCar;
inline constexpr int kBody = CarNodeTag::kDecoratedBody;
}  // namespace OrnamentTag

class OrnamentCarScene : public SHStageScene, public KXTouchableSpriteDelegate, public SHScrollViewDelegate {
public:
    enum Category { kColour = 1, kPattern = 2, kSticker = 3, kWheels = 4 };
    // Tool-bar item of category c carries tag kToolItemTagBase + c - 1.
    static constexpr int kToolItemTagBase = 5000;
    // Picker item n of category c carries tag c × kItemTagFactor + n.
    static constexpr int kItemTagFactor = 10000;
    static constexpr int kColourCount = 80;

    // Sky, background strip, this station (ground), car, tools, foreground strip, tool bar.
    static engine::Scene* scene();
    // Null when the base initialisation fails.
    static OrnamentCarScene* create();
    bool init() override;
    ~OrnamentCarScene() override;
    // Fits the layers to the window, the tool bar along the top and the next button in its
    // corner; again whenever the window changes.
    void layout() override;

    // Paint colour n (1…80) of the picker; out-of-range numbers give white.
    static engine::Color3B setNailPolishColor(int n);

    // Tool-bar press: colour and pattern flatten the paint first; then the picker opens.
    void selectToolMenuItemMenuCallFunc(engine::Ref* sender);
    // A picked item: a brush for colours and patterns, a sticker, or new wheels.
    void selectCellInScrollItemMenuCallFunc(engine::Ref* sender);
    // A drag off a tool-bar button puts the last colour's or pattern's brush, or a new copy of
    // the last sticker, in the finger, as if picked again (the colour and pattern buttons
    // flatten the paint first, as a press does). Null when nothing of that kind was picked yet
    // or for wheels: the press goes on as a press.
    KXTouchableSprite* pickUpTool(engine::MenuItem* item, engine::Touch* touch);
    // Fixes the stickers, stands the car at its place and leaves through one 0.1 s timer.
    void OnNextMenuClick(engine::Ref* sender);
    // Turns the wheels 3 degrees a frame until the car has arrived.
    void CheLunRotationSchedule(float dt);

    void didStartMovingSprite(KXTouchableSprite* sprite) override;
    void didMoveSprite(KXTouchableSprite* sprite) override;
    void didEndMovingSprite(KXTouchableSprite* sprite) override;

    int numberOfCellInScrollView(SHScrollView* view) override { return m_nPickerCellCount; }
    int numberOfCellInARow(SHScrollView* view) override { return m_nPickerCellsPerRow; }
    engine::Size sizeOfCellInScrollView(SHScrollView* view) override { return m_tPickerCellSize; }
    engine::MenuItem* itemInScrollViewAtIndex(SHScrollView* view, int index) override;

    // The paint job (drawn by OrnamentPaint).
    // Fills the paint layer with the look the car arrived with.
    void initRenderTextureLayer();
    // Empties the pattern layer.
    void setNewColor();
    // Tints the colour layer with colour n, only while a colour is the selected category.
    void changeColorRenderTexture(int n);
    void initRanSeTool();
    void initPenHuiTool();
    // What the child sees becomes the paint layer, so the next colour or pattern goes on top.
    void flattenPaint();
    // Lays pattern n over the current paint, clipped to the car, into the pattern layer.
    void loadPattern(int n);
    // A draggable sticker n at the body's centre, listed in the body's sprite list.
    void addSticker(int n);
    // Draws the listed stickers into the paint, clipped to the car, and removes them.
    void fixStickers();

    // Read access for tests and tools; pointers may be null when a picture is missing.
    int carNumber() const { return m_nCarNumber; }
    int getSelectedCategory() const { return m_nSelectedCategory; }
    int getPickerCategory() const { return m_nPickerCategory; }
    const std::string& getPickerCellFormat() const { return m_strPickerCellFormat; }
    int getPickerTagBase() const { return m_nPickerTagBase; }
    engine::Node* getCarNode() const { return m_pCarNode; }
    ToeSprite* getCarSprite() const { return m_pCarSprite; }
    engine::Sprite* getWheel(int k) const { return k == 1 ? m_pWheel1 : k == 2 ? m_pWheel2 : m_pWheel3; }
    engine::RenderTexture* getPaintTexture() const { return m_tPaint.paint(); }
    engine::RenderTexture* getPatternTexture() const { return m_tPaint.pattern(); }
    KXTouchableSprite* getColourBrush() const { return m_pRanSeTool; }
    KXTouchableSprite* getPatternBrush() const { return m_pPenHuiTool; }
    engine::Sprite* getColourBrushTip() const { return m_pRanSeToolTip; }
    engine::MenuItem* getToolItem(int category) const;
    engine::MenuItem* getNextItem() const { return m_pNextItem; }
    engine::Layer* getCarLayer() const { return m_pCarLayer; }
    engine::Layer* getToolLayer() const { return m_pToolLayer; }
    float getWheelAngle() const { return m_fWheelAngle; }
    // Where the entrance move ends, in m_pCarLayer space.
    engine::Vec2 carEndPosition() const;
    // Ends the entrance at once: the car stands where the showcase takes it over.
    void parkCar();
    engine::Vec2 brushRestPosition() const;
    engine::Vec2 brushAwayPosition() const;

private:

    void anchorLayers();
    void buildStrips();
    void buildToolBar();
    void buildCarNode();
    void buildNextButton();
    KXTouchableSprite* makeBrush(const char* file);
    // What a pick of item n of the category does, once the picker is closed.
    void applyPick(int category, int n);
    // The car still driving in comes to its place within the brush's 0.3 s slide.
    void hurryIn();
    // A 0.3 s move of a brush that exists; the newer move replaces a running one.
    void moveBrush(KXTouchableSprite* brush, engine::Vec2 to);
    engine::Vec2 toBodySpace(const engine::Node* sprite) const;
    void goNext(float dt);

    // Node pointers into the station's own tree are not owned.
    engine::Layer* m_pBackgroundLayer = nullptr;
    // What the station's backdrop picture holds, in drawing order, after the sky.
    std::vector<engine::Node*> m_tFixedBackdrop;
    engine::Layer* m_pUILayer = nullptr;
    engine::Layer* m_pCarLayer = nullptr;
    engine::Layer* m_pToolLayer = nullptr;
    engine::Layer* m_pForegroundLayer = nullptr;
    int m_nSelectedCategory = -100;
    SHToolBarOf<Category> m_tToolBar;
    engine::MenuItem* m_pNextItem = nullptr;

    engine::Node* m_pCarNode = nullptr;
    ToeSprite* m_pCarSprite = nullptr;
    engine::Sprite* m_pWheel1 = nullptr;
    engine::Sprite* m_pWheel2 = nullptr;
    engine::Sprite* m_pWheel3 = nullptr;
    engine::Vec2 m_tLastPaintPoint;

    int m_nPickerCategory = 0;
    int m_nPickerCellCount = 0, m_nPickerCellsPerRow = 1;
    engine::Size m_tPickerCellSize;
    std::string m_strPickerCellFormat;
    int m_nPickerTagBase = 0;
    // What the open picker shows, handed to it so it needs nothing of the station.
    SHPickerItems m_tPickerItems;
    // The item last picked in each category, 0 before the first.
    int m_nLastPick[4] = {};

    OrnamentPaint m_tPaint;
    engine::RefPtr<engine::Sprite> m_pEraser;
    KXTouchableSprite* m_pRanSeTool = nullptr;
    KXTouchableSprite* m_pPenHuiTool = nullptr;
    float m_fWheelAngle = 0;
    SHToolSound m_tToolSound;
    engine::Sprite* m_pRanSeToolTip = nullptr;

    int m_nCarSeries = 1;
    int m_nCarIndex = 1;
    int m_nCarNumber = 1;
};

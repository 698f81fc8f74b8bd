#pragma once
// The second screen: the five cars of the chosen series in the paged carousel, with dots,
// arrows, back and next. Tapping the centred car or pressing next picks it and goes to refuel.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/app/SHStageScene.h"
#include "game/support/SHScaleIndicatorDelegate.h"

namespace engine {
class Layer;
class Menu;
class MenuItem;
class Scene;
class Sprite;
}  // namespace engine

class SHIndicatorScale;
class SHScrollPageScale;
class SHSwipeWatcher;

class SelectCarScene : public SHStageScene, public SHScaleIndicatorDelegate {
public:
    // Background, this layer, then the bottom and top layers above it.
    static engine::Scene* scene();
    // Null when init fails.
    static SelectCarScene* create();
    bool init() override;
    // Fits the layers to the window, puts the floor under its middle, back and next in the top
    // corners and the arrows either side of the carousel; again whenever the window changes.
    void layout() override;

    // Built on first call, the same object afterwards.
    virtual SHScrollPageScale* getScrollPage();
    virtual SHIndicatorScale* getIndicator();
    // The carousel's report: marks the dot and hides the arrow at either end.
    void gotoPage(int page) override;

    // A car tapped: only the centred one is picked.
    void menuCallBack(engine::Ref* sender);
    // Next: picks the centred car after 0.1 s, so a double press makes one scene change.
    void clickNext(engine::Ref* sender);
    void goNext(float dt);
    // Back to the start screen.
    void goBack(engine::Ref* sender);
    // Left and right arrows.
    void upStepCallBack(engine::Ref* sender);
    void nextStepCallBack(engine::Ref* sender);

    engine::MenuItem* getLeftItem() const { return m_pLeftItem; }
    engine::MenuItem* getRightItem() const { return m_pRightItem; }
    engine::Sprite* getBoard() const { return m_pBoard; }
    int getSeries() const { return m_nSeries; }

    static constexpr int kCarTagBase = 9000;
    static constexpr int kCarsPerSeries = 5;

private:
    void anchorLayers();
    void buildButtons();
    // The page arrows beside or under the neighbouring cards, in a bottom layer at `fit`.
    void placeArrows(float fit);

    int m_nSeries = 1;
    // Held by the scene once scene() has added them.
    engine::Layer* m_pBottomLayer = nullptr;
    engine::Layer* m_pTopLayer = nullptr;
    engine::Sprite* m_pFloor = nullptr;
    engine::MenuItem* m_pBackItem = nullptr;
    engine::MenuItem* m_pNextItem = nullptr;
    engine::Menu* m_pArrows = nullptr;
    engine::Sprite* m_pBoard = nullptr;
    SHScrollPageScale* m_pScrollPage = nullptr;
    SHSwipeWatcher* m_pSwipe = nullptr;
    SHIndicatorScale* m_pIndicator = nullptr;
    engine::MenuItem* m_pLeftItem = nullptr;
    engine::MenuItem* m_pRightItem = nullptr;
};

#pragma once
// The manual wash: the chosen car stands dirty in the middle, five hand tools from the tool bar
// wipe its dirt, foam and tyres. A visit starts a new car (game/scenes/CarNode.h) and stores it
// in GameSharedService, where the later wash stations take it over.
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "game/app/SHStageScene.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/scenes/CarNode.h"
#include "game/scenes/DirtCount.h"
#include "game/support/SHToolBar.h"
#include "game/support/SHToolSound.h"

namespace engine {
class MenuItem;
class Node;
class RenderTexture;
class Scene;
class Sprite;
}  // namespace engine
class ShownCar;
class ToeSprite;


class ManualWashCarScene : public SHStageScene, public KXTouchableSpriteDelegate {
public:
    void onExit() override;
    enum Tool { kSprayer = 1, kWaterGun = 2, kBrush = 3, kSponge = 4, kCloth = 5 };
    // The tool-bar item of tool t carries tag kToolItemTagBase + t - 1.
    static constexpr int kToolItemTagBase = 5000;

    // Background, this station and its car, tool and UI layers, in that drawing order.
    static engine::Scene* scene();
    // Null when the base initialisation fails.
    static ManualWashCarScene* create();
    bool init() override;
    ~ManualWashCarScene() override;
    // Fits the layers, puts the floor under the window's middle, the tool bar along the top and
    // the corner buttons in their corners; again whenever the window changes.
    void layout() override;

    // Tool-bar press: highlights the item and brings its tool (made on first use) to rest.
    void selectToolMenuItemMenuCallFunc(engine::Ref* sender);
    // A drag off a tool-bar item: the item is pressed and its tool put in the finger, which
    // goes on dragging it. Null when there is no tool to hold.
    KXTouchableSprite* pickUpTool(engine::MenuItem* item, engine::Touch* touch);
    // Both leave through one 0.1 s timer, so a double press changes the scene once.
    void OnNextMenuClick(engine::Ref* sender);
    void OnBackClick(engine::Ref* sender);

    void didStartMovingSprite(KXTouchableSprite* sprite) override;
    void didMoveSprite(KXTouchableSprite* sprite) override;
    void didEndMovingSprite(KXTouchableSprite* sprite) override;

    // Effects of the tools (the drops are WaterDrops', the sprays ManualWashEffects').
    // An int in low..high-1 from lrand48(), drawn again while below low.
    static int getRandom(int low, int high);
    // Eight new drops on the car, fading in while they run down a little.
    void dropsAppears();
    // Starts the fade-out of every visible drop touched by rect (m_pToolLayer space), once each.
    void dropsDisAppear(const engine::Rect& rect);
    // End of a drop's fade-out.
    void removeElement(engine::Node* node);
    // Removes every drop at once.
    void moveShuizhu();
    // The spray on the water gun (one frame after it is grabbed).
    void waterEffect();
    // One sprayer puff with its sound; also the 0.7 s timer while the sprayer is held.
    void penWuEffect(float dt);
    // Restarts the shower sound every 5 s while the gun is held.
    void soundLinYuSchedule(float dt);

    // Read access for tests, benchmarks and tools; all may be null when a picture is missing.
    int carNumber() const { return m_nCarNumber; }
    engine::Node* getCarNode() const { return m_pCarNode; }
    ToeSprite* getCarSprite() const { return m_pCarSprite; }
    engine::Sprite* getWheel(int k) const { return k == 1 ? m_pWheel1 : k == 2 ? m_pWheel2 : m_pWheel3; }
    engine::Sprite* getWheelHint(int k) const { return k == 1 ? m_pWheelHint1 : k == 2 ? m_pWheelHint2 : m_pWheelHint3; }
    engine::RenderTexture* getDirtTextureA() const { return m_pDirtTextureA; }
    engine::RenderTexture* getDirtTextureB() const { return m_pDirtTextureB; }
    engine::RenderTexture* getFoamTexture() const { return m_pFoamTexture; }
    engine::RenderTexture* getCoverTexture() const { return m_pCoverTexture; }
    engine::RenderTexture* getPaintTexture() const { return m_pPaintTexture; }
    engine::RenderTexture* getTyreTexture(int k) const {
        return k == 1 ? m_pTyreTexture1 : k == 2 ? m_pTyreTexture2 : m_pTyreTexture3;
    }
    // Tool t (see Tool), null until first chosen or when its picture is missing.
    KXTouchableSprite* getTool(int t) const;
    int getSelectedTool() const { return m_nSelectedTool; }
    engine::Layer* getToolLayer() const { return m_pToolLayer; }
    engine::Layer* getCarLayer() const { return m_pCarLayer; }
    engine::Layer* getUILayer() const { return m_pUILayer; }
    engine::MenuItem* getNextItem() const { return m_pNextItem; }
    engine::MenuItem* getBackItem() const { return m_pBackItem; }
    engine::MenuItem* getToolItem(int t) const;
    engine::Sprite* getToolHighlight() const { return m_pToolHighlight.get(); }
    unsigned getShowerSoundId() const { return m_nShowerSoundId; }
    std::size_t fadingDropCount() const { return m_pFadingDrops.size(); }
    // Where tool t rests when chosen, in m_pToolLayer space.
    engine::Vec2 restPosition(int t) const;
    // A re-bake of the cover is under way: the release did its first rows, each frame does more.
    bool isBaking() const { return m_tBakeLeft.size.width > 0 && m_tBakeLeft.size.height > 0; }
    // Render-texture pixels one step of the re-bake composes (each about eight passes), so a
    // release or a frame never waits long for it.
    static constexpr float kBakeBandPixels = 120000;
    // Another budget, before the first release (tests: a huge one bakes everything at the release).
    void setBakeBandPixels(float pixels) { m_fBakeBandPixels = pixels; }
    // The car as the child sees it, kept in one picture (null once the station lets it go, or
    // when it could not be made: the layers then draw themselves).
    ShownCar* getShownCar() const { return m_pShownCar; }
    // Lets the picture go: the layers draw themselves under the opened cover again (tests
    // compare the two).
    void letShownCarGo();
    // Pixels of both dirt layers that still show dirt (alpha above 24), as the station counts
    // them for its stars: what the tools went over is read again.
    long dirtPixels();
    // Pixels of the car the sponge left foam on that no tool has rinsed off since.
    long foamPixels();
    // The car looks clean: a fiftieth at most of the dirt it came with is left, and as little foam.
    bool looksClean();

private:

    void anchorLayers();
    void buildToolBar();
    void buildCarNode();
    void initSecondStep();
    void initRenderTextureLayer();
    void buildButtons();
    void initPenWu();
    void initShuiGuan();
    void initShuaZi();
    void initHaiMian();
    void initMaBu();
    KXTouchableSprite* makeTool(const char* file, engine::Vec2 anchor);
    void showToolAnimation();
    void setHintsVisible(bool visible);
    void removeHints();
    void leaveTo(bool next);
    void goNext(float dt);
    void goBack(float dt);

    // Converts a point of `from`'s space through world space into `to`'s space.
    static engine::Vec2 convert(const engine::Node* from, engine::Vec2 p, const engine::Node* to);
    // One eraser pass: begin, eraser at p, draw, end.
    void erase(engine::RenderTexture* rt, engine::Vec2 p);
    // Clears the cover (only `region` of it, when given) and draws the car body and both dirt
    // layers into it, then `over` if given.
    void composeCover(engine::RenderTexture* over, const engine::Rect& region = {});
    // After every drag: the opened cover shows the current dirt again; released foam becomes part
    // of it. Only what changed is baked again, a band of rows at a time.
    void rebakeCover();
    void bakeBand();
    // The scratch picture, made when first needed (null when it cannot be).
    engine::RenderTexture* bakeTexture();
    void continueBake(float dt);
    // Bakes what is left at once: before the cover or the dirt changes again, and when leaving.
    void finishBake();
    // Stars once the car looks clean; what little the tools left then goes with them.
    void rewardIfClean();
    // Clears the dirt and foam left (a film at the soft edge of the strokes, a speck the tools
    // did not reach) and shows the car without them.
    void wipeWhatIsLeft();
    // Marks the sponge's stroke at p on the foam left (the cover's points).
    void leaveFoam(engine::Vec2 p);

    // Node pointers into this station's own tree are not owned.
    engine::Layer* m_pUILayer = nullptr;
    engine::Layer* m_pCarLayer = nullptr;
    engine::Layer* m_pToolLayer = nullptr;
    int m_nSelectedTool = 0;
    SHToolBarOf<Tool> m_tToolBar;
    engine::Sprite* m_pFloor = nullptr;
    engine::MenuItem* m_pSelectedToolItem = nullptr;
    engine::MenuItem* m_pNextItem = nullptr;
    engine::MenuItem* m_pBackItem = nullptr;
    engine::RefPtr<engine::Sprite> m_pToolHighlight;

    int m_nCarSeries = 1;
    int m_nCarNumber = 1;
    // The car this visit built; the members below name its parts as the station knows them.
    CarParts m_tCar;
    engine::Node* m_pCarNode = nullptr;
    ToeSprite* m_pCarSprite = nullptr;
    engine::Sprite* m_pWheel1 = nullptr;
    engine::Sprite* m_pWheel2 = nullptr;
    engine::Sprite* m_pWheel3 = nullptr;
    engine::Sprite* m_pWheelHint1 = nullptr;
    engine::Sprite* m_pWheelHint2 = nullptr;
    engine::Sprite* m_pWheelHint3 = nullptr;
    engine::RenderTexture* m_pDirtTextureA = nullptr;
    engine::RenderTexture* m_pDirtTextureB = nullptr;
    engine::RenderTexture* m_pPaintTexture = nullptr;
    engine::RenderTexture* m_pFoamTexture = nullptr;
    engine::RenderTexture* m_pCoverTexture = nullptr;
    engine::RenderTexture* m_pTyreTexture1 = nullptr;
    engine::RenderTexture* m_pTyreTexture2 = nullptr;
    engine::RenderTexture* m_pTyreTexture3 = nullptr;
    // The re-bake's scratch picture, one band of the cover high, made at the first release.
    engine::RefPtr<engine::RenderTexture> m_pBakeTexture;
    // The cover's points still to be baked, and whether the foam hides once they are.
    engine::Rect m_tBakeLeft;
    bool m_bHideFoamAfterBake = false;
    bool m_bWipeAfterBake = false;  // the stars came while a release's bake went on
    float m_fBakeBandPixels = kBakeBandPixels;
    engine::RefPtr<engine::Sprite> m_pBodyMask;
    engine::RefPtr<engine::Sprite> m_pEraser;
    ShownCar* m_pShownCar = nullptr;  // in the car node while this station shows it

    KXTouchableSprite* m_pPenWu = nullptr;
    KXTouchableSprite* m_pShuiQiang = nullptr;
    KXTouchableSprite* m_pShuaZi = nullptr;
    KXTouchableSprite* m_pHaiMian = nullptr;
    KXTouchableSprite* m_pMaBu = nullptr;

    std::vector<engine::RefPtr<engine::Node>> m_pFadingDrops;
    unsigned m_nShowerSoundId = 0;
    SHToolSound m_tToolSound;
    // Dirt pixels when the first tool was taken, and whether the clean car has had its stars.
    long m_nDirtAtStart = -1;
    DirtCount m_dirtCountA, m_dirtCountB;
    // Where foam lies on the car, kept to its body; never drawn, only counted.
    engine::RefPtr<engine::RenderTexture> m_pFoamLeft;
    DirtCount m_foamCount;
    bool m_bRewarded = false;
};

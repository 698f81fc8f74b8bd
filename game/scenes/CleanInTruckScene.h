#pragma once
// The interior cleaning: the inside of a car (one of four pictures, chosen at random) with
// rubbish on the dashboard and the seats and dirt showing through the windows. The vacuum
// cleaner sucks up the rubbish its nozzle comes near, the cloth wipes the dirt away; the
// next-step button is always there.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/app/SHStageScene.h"
#include "game/scenes/DirtCount.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/support/SHToolSound.h"

namespace engine {
class MenuItem;
class RenderTexture;
class Scene;
class Sprite;
}  // namespace engine

class InteriorGlass;

// The twelve rubbish pictures; every item draws its index with lrand48() mod 12.
extern const char* const rubishPi[12];

class CleanInTruckScene : public SHStageScene, public KXTouchableSpriteDelegate {
public:
    // Four on the dashboard, then fifteen on each seat.
    static constexpr int kDashboardRubbish = 4;
    static constexpr int kSeatRubbish = 15;
    static constexpr int kRubbishCount = kDashboardRubbish + 2 * kSeatRubbish;
    // Where a child holds the vacuum: the middle of its canister, this fraction of the picture's
    // height up from its bottom. The nozzle it sucks with (its anchor) is at 0.95, well above it.
    static constexpr float kVacuumGrip = 0.28f;

    // Purges unused textures and returns a scene holding only this station layer.
    static engine::Scene* scene();
    // Null when the base initialisation fails.
    static CleanInTruckScene* create();
    bool init() override;
    // Fits the station to the window, puts the next button in its corner and lifts the seat
    // rubbish the vacuum could not reach on this window; again whenever the window changes.
    void layout() override;
    ~CleanInTruckScene() override;

    // Grabbing the vacuum starts its sound and the 3 s repeat; releasing it stops both.
    void didStartMovingSprite(KXTouchableSprite* sprite) override;
    // Vacuum: sucks up every item whose box (four times its size) holds the nozzle.
    // Cloth: erases both dirt layers under it.
    void didMoveSprite(KXTouchableSprite* sprite) override;
    void didEndMovingSprite(KXTouchableSprite* sprite) override;

    // Leaves through one 0.1 s timer, so a double press changes the scene once.
    void OnNextMenuClick(engine::Ref* sender);
    // Restarts the vacuum sound every 3 s while the vacuum is held.
    void soundXiChenQiSchedule(float dt);

    // Read access for tests and tools; the tools and the eraser are null when their picture is missing.
    KXTouchableSprite* getVacuum() const { return m_pXiChenQi; }
    KXTouchableSprite* getCloth() const { return m_pMaBu; }
    // Where the vacuum or the cloth waits, and goes back to 0.3 s after it is let go.
    engine::Vec2 restPosition(const KXTouchableSprite* tool) const;
    // Where a finger holds the vacuum (kVacuumGrip), in world points; (0, 0) without a vacuum.
    engine::Vec2 vacuumGrip() const;
    engine::Sprite* getInteriorSprite() const { return m_pInteriorSprite; }
    engine::RenderTexture* getDirtTextureA() const { return m_pDirtTextureA; }
    engine::RenderTexture* getDirtTextureB() const { return m_pDirtTextureB; }
    // The view and both dirt layers as the window shows them, in one picture.
    InteriorGlass* getGlass() const { return m_pGlass; }
    engine::Sprite* getEraser() const { return m_pEraser.get(); }
    engine::MenuItem* getNextItem() const { return m_pNextItem; }
    int getInteriorNumber() const { return m_nInteriorNumber; }
    unsigned getCleanerSoundId() const { return m_nCleanerSoundId; }
    // All items in creation order (dashboard first); sucked ones stay, shrunk to nothing.
    const std::vector<engine::RefPtr<engine::Sprite>>& getRubbish() const { return m_pRubbish; }
    // Items in the order they were sucked up.
    const std::vector<engine::RefPtr<engine::Sprite>>& getSuckedRubbish() const { return m_pSuckedRubbish; }
    bool isSucked(const engine::Sprite* item) const;
    // The dirt that shows through the windows, in pixels (what the interior picture hides
    // does not count), and whether the glass looks clean: a fiftieth of it left at most.
    long glassDirtPixels();
    bool glassClean();

private:
    void initRenderTextureLayer();
    // One dirt picture hanging from the top border, drawn once into `into` and let go.
    void drawDirt(engine::RenderTexture* into, const char* file);
    void initCheTaiRubbish();
    void initCheZuoRubbish();
    void initMaBu();
    void initNextButton();
    // A rubbish item from a random picture, added at z 0 and kept in m_pRubbish.
    engine::Sprite* addRubbish();
    void suckRubbishAt(engine::Vec2 nozzle);
    // The lowest the vacuum's nozzle goes on this window, in this layer's points: held by its
    // grip with the finger above the phone's gesture band, and kept on the screen.
    float lowestNozzleY() const;
    // Each seat item where it was drawn, or as little higher as lets the nozzle reach it and
    // shows it whole above the window's bottom edge.
    void placeSeatRubbish();
    // The window's bottom edge in this layer.
    float bottomEdgeY() const;
    void wipeAt(engine::Vec2 p);
    // The stars, once: every piece of rubbish gone and the glass clean.
    void rewardIfClean();
    // One byte a point: not 0 where the interior picture lets the dirt show; `band` gets the rows
    // (the full width) where it is not wholly opaque.
    std::vector<uint8_t> seenThroughGlass(engine::Rect* band) const;
    void goNext(float dt);

    // Node pointers into this layer's own tree are not owned.
    KXTouchableSprite* m_pXiChenQi = nullptr;
    KXTouchableSprite* m_pMaBu = nullptr;
    engine::Vec2 m_tVacuumRest, m_tClothRest;
    std::vector<engine::RefPtr<engine::Sprite>> m_pRubbish;
    std::vector<engine::RefPtr<engine::Sprite>> m_pSuckedRubbish;
    std::vector<engine::Vec2> m_tSeatDrawn;  // where each seat item was drawn, in creation order
    engine::RenderTexture* m_pDirtTextureA = nullptr;
    engine::RenderTexture* m_pDirtTextureB = nullptr;
    engine::Sprite* m_pInteriorSprite = nullptr;
    engine::Sprite* m_pBleed = nullptr;  // shown where the window reaches past the box
    engine::Sprite* m_pView = nullptr;   // the world behind the glass
    InteriorGlass* m_pGlass = nullptr;   // null without the view's picture
    engine::RefPtr<engine::Sprite> m_pEraser;
    int m_nInteriorNumber = 1;
    unsigned m_nCleanerSoundId = 0;
    SHToolSound m_tClothSound;
    engine::MenuItem* m_pNextItem = nullptr;
    DirtCount m_glassDirtA, m_glassDirtB;
    long m_nGlassDirtAtStart = 0;
    bool m_bRewarded = false;
};

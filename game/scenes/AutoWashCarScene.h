#pragma once
// The automatic wash: the car from the manual wash, with the dirt that is left on it, drives by
// itself through a car-wash machine in two passes. Pass 1 opens its cover with a rotary brush and
// a swinging sponge so the foam shows; pass 2 rinses the foam off with two water arms, leaves
// drops on the car and wipes them with a swinging cloth. The child can only steer the arms and
// the brush. Each pass is a fresh scene; the car node is the one thing carried over.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "game/app/SHStageScene.h"
#include "game/scenes/AutoWashCover.h"
#include "game/scenes/CarNode.h"
#include "game/sprites/ToeSprite.h"
#include "game/sprites/KXTouchableSprite.h"

namespace engine {
class Node;
class RenderTexture;
class Scene;
class Sprite;
}  // namespace engine

class AutoWashCarScene : public SHStageScene, public KXTouchableSpriteDelegate {
public:
    // Background, this station and its car, tool and UI layers, in that drawing order. The pass
    // is GameSharedService's m_nAutoWashPhase at the time of the call.
    static engine::Scene* scene();
    // Null when the base initialisation fails.
    static AutoWashCarScene* create();
    bool init() override;
    ~AutoWashCarScene() override;
    // Fits the layers, the floor and the rails to the window, and hangs what hangs from the top
    // under the banner's band; again whenever the window changes.
    void layout() override;
    // Pass 1 starts the bubbles of the spray head here.
    void onEnter() override;

    // The arms and the brush move only within their limits; holding the cloth arm stops the
    // automatic wiping until it is let go.
    void didStartMovingSprite(KXTouchableSprite* sprite) override;
    void didMoveSprite(KXTouchableSprite* sprite) override;
    void didEndMovingSprite(KXTouchableSprite* sprite) override;

    // Every frame: the wheels turn 3 degrees.
    void CheLunRotationSchedule(float dt);
    // Every 5 s: the shower sound again.
    void soundLinYuSchedule(float dt);

    // The machine at work (AutoWashCleaning.cpp).
    // Pass 1, every 0.03 s: the rotary brush shows its next picture.
    void animMaoShuaSchedule(float dt);
    // Pass 1, every 0.02 s: the sponge swings.
    void haiMianSchedule(float dt);
    // Pass 2, every 0.02 s: the cloth swings.
    void maBuSchedule(float dt);
    // Pass 1, every frame: brush and sponge open the cover and take dirt off; ends the pass.
    void updateBubbleCarStatus(float dt);
    // Pass 2, every frame: the water heads rinse the foam and bring the drops; ends the pass.
    void updateCarStatus(float dt);
    // Pass 2, every frame while the cloth arm is not held: the cloth wipes the drops it touches.
    void jingZhiCaShuiDiSchdule(float dt);
    // Eight drops on the car, fading in while they run down a little; the same as the manual wash's.
    void dropsAppears();
    // Starts the fade-out of every visible drop touched by rect (cloth arm space), once each.
    void dropsDisAppear(const engine::Rect& rect);
    // End of a drop's fade-out.
    void removeElement(engine::Node* node);
    // An int in low..high-1 from lrand48(), drawn again while below low.
    static int getRandom(int low, int high);

    // The arms on the floor are drawn over the rest of the machine (the lower rail, the spray
    // head's bubbles, the upper water head's spray), which would otherwise lie across what the
    // child grabs; the hanging arm keeps its place among the tools.
    static constexpr int kArmZ = 4, kFrontArmZ = 29;

    // Read access for tests and tools; any may be null when a picture is missing.
    int getPhase() const { return m_nPhase; }
    engine::Node* getCarNode() const { return m_pCarNode.get(); }
    engine::Sprite* getCarSprite() const { return m_tCar.body; }
    engine::Sprite* getWheel(int k) const { return m_tCar.wheels[k == 1 ? 0 : k == 2 ? 1 : 2]; }
    engine::RenderTexture* getFoamTexture() const { return m_tCar.foam; }
    engine::RenderTexture* getCoverTexture() const { return m_tCar.cover; }
    engine::RenderTexture* getDirtTextureA() const { return m_tCar.dirtA; }
    engine::RenderTexture* getDirtTextureB() const { return m_tCar.dirtB; }
    engine::RenderTexture* getTyreTexture(int k) const { return m_tCar.tyres[k == 1 ? 0 : k == 2 ? 1 : 2]; }
    engine::Sprite* getTopRail() const { return m_pTopRail; }
    engine::Sprite* getLowerRail() const { return m_pLowerRail; }
    engine::Sprite* getSprayHead() const { return m_pSprayHead; }
    engine::Sprite* getSign() const { return m_pSign; }
    KXTouchableSprite* getRotaryBrush() const { return m_pRotaryBrush; }
    KXTouchableSprite* getSpongeArm() const { return m_pSpongeArm; }
    engine::Sprite* getSponge() const { return m_pSponge; }
    KXTouchableSprite* getLowerWaterArm() const { return m_pLowerWaterArm; }
    KXTouchableSprite* getUpperWaterArm() const { return m_pUpperWaterArm; }
    engine::Sprite* getWaterHead(int k) const { return k == 1 ? m_pWaterHead1 : m_pWaterHead2; }
    KXTouchableSprite* getClothArm() const { return m_pClothArm; }
    engine::Sprite* getCloth() const { return m_pCloth; }
    engine::Layer* getToolLayer() const { return m_pToolLayer; }
    engine::Layer* getCarLayer() const { return m_pCarLayer; }
    engine::Layer* getUILayer() const { return m_pUILayer; }
    int getSwingAngle() const { return m_nSwingAngle; }
    int getBrushFrame() const { return m_nBrushFrame; }
    bool dropsShown() const { return m_bDropsShown; }
    std::size_t fadingDropCount() const { return m_pFadingDrops.size(); }
    unsigned getShowerSoundId() const { return m_nShowerSoundId; }
    float getWheelAngle() const { return m_fWheelAngle; }

private:
    static KXTouchableSprite* loadTool(const char* file);
    static void standOnFloor(KXTouchableSprite* arm);
    // The lower edge of the banner's band at the window's top, in layer's space.
    float bandLine(const engine::Node* layer) const;
    // The sign, the spray head and the hanging arm, each held clear of the banner's band.
    void placeUnderBanner();
    void anchorLayers();
    // A rail spans the whole window whatever its fit.
    void stretchRail(engine::Sprite* rail) const;
    // Where the hanging arm's top is held, in the tool layer: under the banner's band and under
    // the upper rail where that shows.
    float hangingArmY() const;
    // The hall's sign, behind the car, under the banner's band.
    void addSign();
    static constexpr float kFloorArmY = 0.01f;  // of the height: the floor arms' feet
    // Of the part of an arm's bar in reach: where the idle hint's hand takes it and lets go.
    static constexpr float kGripFrom = 0.3f, kGripTo = 0.7f;
    // The idle hint's drag on a floor arm, in the tool layer; false when none of it is in reach.
    bool alongTheBar(const KXTouchableSprite* arm, engine::Vec2& from, engine::Vec2& to) const;
    // Converts a point of `from`'s space through world space into `to`'s space.
    static engine::Vec2 convert(const engine::Node* from, engine::Vec2 p, const engine::Node* to);

    void adoptCarNode();
    void lookUpCarChildren();
    // Shows the car's dirt, foam and cover layers only where its body's pictures reach.
    void keepLayersToTheBody();
    void initPassOne();
    void initPassTwo();
    // A rail across the whole window; both rails share this x scale.
    engine::Sprite* addRail(engine::Node* layer, float y, int z, bool flipped);
    engine::Sprite* addWaterHead(KXTouchableSprite* arm, const char* file, engine::Vec2 at, const char* particles,
                                 engine::Vec2 particlesAt);
    engine::Sprite* hangFromArm(KXTouchableSprite* arm, const char* file);
    void initErasers();
    // One texture pass: begin, each eraser at its point, draw, end.
    void eraseInto(engine::RenderTexture* rt, engine::Sprite* a, engine::Vec2 pa, engine::Sprite* b, engine::Vec2 pb);
    // The swing of the sponge or the cloth: a triangle wave between -64 and +64 degrees.
    void swing(engine::Node* node);
    // The cloth's box in its arm, the swing not counted.
    void wipeWithCloth();
    // Hands the car on: to this station's second pass, or to the decoration.
    void endPass(bool first);
    // Stars as the washed car rolls out, a little before it has left.
    void passDoneReward(float dt);

    int m_nPhase = 1;
    std::vector<engine::RefPtr<engine::Node>> m_pFadingDrops;
    int m_nSwingAngle = 0;
    int m_nBrushFrame = 0;
    // The roller's twelve pictures, looked up once: it turns every few frames.
    engine::RefPtr<engine::Texture2D> m_brushFrames[12];
    // Node pointers into this station's own tree are not owned.
    engine::Layer* m_pUILayer = nullptr;
    engine::Layer* m_pCarLayer = nullptr;
    engine::Layer* m_pToolLayer = nullptr;
    engine::Sprite* m_pFloor = nullptr;
    engine::Sprite* m_pTopRail = nullptr;
    engine::Sprite* m_pLowerRail = nullptr;
    // Held: the next pass's scene takes the node from our layer while we still run.
    engine::RefPtr<engine::Node> m_pCarNode;
    KXTouchableSprite* m_pRotaryBrush = nullptr;
    engine::Sprite* m_pWaterHead1 = nullptr;
    engine::Sprite* m_pWaterHead2 = nullptr;
    engine::RefPtr<engine::Sprite> m_pBrushEraser, m_pLargeEraser1, m_pLargeEraser2, m_pSpongeEraser;
    // The parts of the car node taken over, looked up by tag.
    CarParts m_tCar;
    // Where the cover still hides what lies under it.
    AutoWashCover m_coverCells;
    engine::Sprite* m_pSprayHead = nullptr;
    engine::Sprite* m_pSign = nullptr;
    engine::Sprite* m_pSponge = nullptr;
    bool m_bSwingUp = false;
    bool m_bDropsShown = false;
    unsigned m_nShowerSoundId = 0;
    KXTouchableSprite* m_pLowerWaterArm = nullptr;
    KXTouchableSprite* m_pUpperWaterArm = nullptr;
    KXTouchableSprite* m_pSpongeArm = nullptr;
    KXTouchableSprite* m_pClothArm = nullptr;
    engine::Sprite* m_pCloth = nullptr;
    float m_fWheelAngle = 0;
};

#pragma once
// The oil change: the child puts five gears back into the engine and pours oil from a can until
// the gauge is full, in any order. Then a power button appears; pressing it starts the engine
// (sounds, turning gears) and 2 s later lays the step tip for the automatic wash over the scene.
#include "engine/core/Geometry.h"
#include "game/app/SHStageScene.h"
#include "game/sprites/KXPourOutAccelerateSprite.h"
#include "game/support/SHToolSound.h"
#include "game/sprites/KXTouchableSprite.h"

namespace engine {
class MenuItem;
class ProgressTimer;
class Scene;
class Sprite;
}  // namespace engine

class OilScene : public SHStageScene, public KXTouchableSpriteDelegate, public KXPourOutAccelerateSpriteDelegate {
public:
    // Purges unused textures; the scene holds the engine-bay background and this station layer.
    static engine::Scene* scene();
    static OilScene* create();
    bool init() override;
    // Fits the station to the window (everything else is in design points); again whenever
    // the window changes.
    void layout() override;
    // Stops the engine sound that is still playing.
    ~OilScene() override;

    // Touching the oil can (while the gauge is not full) flies it over the filler opening.
    void didStartMovingSprite(KXTouchableSprite* sprite) override;
    void didMoveSprite(KXTouchableSprite* sprite) override;
    // A gear released with its centre within its own size around its target snaps in; else it goes home.
    void didEndMovingSprite(KXTouchableSprite* sprite) override;
    void didCheckPourOutSpriteAngle(float angle) override;
    // The can has tipped all the way: the oil starts to flow.
    void startPourOut(KXPourOutAccelerateSprite* sprite) override;

    // Starts the engine when every gear is placed and the oil is full; once.
    void OnPowerMenuClick();
    // The can has arrived: the tippable can takes its place, with its rocking hint.
    void oilMoveEnd();
    // The oil stream and the gauge ticks.
    void startPourDongHua();
    // One gauge tick (every 0.06 s); the tick after the gauge is full sends the can away.
    void oilAction(float dt);
    // The emptied can has left the screen.
    void oilAddEnd();
    // Shows the power button once both tasks are done; runs after each placed gear and the full gauge.
    void chiLunMoveCall();
    // Turns the gears 6 degrees a frame, neighbours in opposite directions.
    void ChiLunRotationSchedule(float dt);
    // First running-engine sound, 1 s after the press; then repeats every second.
    void startFaDongSoundSchedule(float dt);
    void soundFaDongSchedule(float dt);
    // Lays the step tip of type 1 over the running scene.
    void goNextScene(float dt);

    // Gear n's (1…5) place on the engine, in layer points.
    static engine::Vec2 chiLunTarget(int n);
    KXTouchableSprite* getChiLun(int n) const;
    engine::Vec2 getChiLunHome(int n) const;
    int getChiLunPlaced() const { return m_nChiLunPlaced; }
    KXTouchableSprite* getOilCan() const { return m_pOilCan; }
    KXPourOutAccelerateSprite* getOilPourSprite() const { return m_pOilPourSprite; }
    engine::Sprite* getEngineSprite() const { return m_pEngineSprite; }
    engine::ProgressTimer* getOilProgress() const { return m_pOilProgress; }
    engine::MenuItem* getPowerItem() const { return m_pPowerItem; }
    engine::Vec2 getPourPosition() const { return m_tPourPosition; }
    engine::Vec2 getOilCanHome() const { return m_tOilCanHome; }
    float getOilPercent() const { return m_fOilPercent; }
    unsigned getEngineSoundId() const { return m_nEngineSoundId; }

    // Parts of the engine picture a child must see, in layer points (the picture's lower-left
    // corner is the layer's origin): nothing the child works with waits over them.
    static constexpr engine::Rect kRadiator{380, 20, 60, 150};
    static constexpr engine::Rect kOilTube{316, 76, 50, 100};
    static constexpr engine::Rect kFillerCap{344, 176, 48, 22};
    // What stands in the corner keeps this far from the design box's edges, so on windows of
    // the design's shape it never presses against the window's frame.
    static constexpr float kEdgeGap = 3;

    static constexpr int kOilStreamTag = 1000;
    // The word on each can ("jiyou_label.png"), a child of the can.
    static constexpr int kCanLabelTag = 1001;

private:
    // Puts the word on a can; kept upright on the can that tips.
    static void addCanLabel(engine::Sprite* can, bool keepUpright);
    int chiLunNumber(const KXTouchableSprite* sprite) const;
    bool finished() const { return m_nChiLunPlaced > 4 && m_fOilPercent >= 100; }

    // Node pointers into this layer's own tree; not owned.
    engine::MenuItem* m_pPowerItem = nullptr;
    engine::Vec2 m_tPourPosition;
    KXTouchableSprite* m_pChiLun1 = nullptr;
    KXTouchableSprite* m_pChiLun2 = nullptr;
    KXTouchableSprite* m_pChiLun3 = nullptr;
    KXTouchableSprite* m_pChiLun4 = nullptr;
    KXTouchableSprite* m_pChiLun5 = nullptr;
    KXTouchableSprite* m_pOilCan = nullptr;
    SHToolSound m_tPourSound;
    bool m_bRewarded = false;
    KXPourOutAccelerateSprite* m_pOilPourSprite = nullptr;
    engine::Sprite* m_pEngineSprite = nullptr;
    engine::ProgressTimer* m_pOilProgress = nullptr;
    float m_fOilPercent = 0;
    engine::Vec2 m_tOilCanHome;
    engine::Vec2 m_tChiLunHome1, m_tChiLunHome2, m_tChiLunHome3, m_tChiLunHome4, m_tChiLunHome5;
    int m_nChiLunPlaced = 0;
    float m_fChiLunAngle = 0;
    float m_fChiLunAngleReverse = 0;
    // The last running-engine sound; -1 (as unsigned) until one plays.
    unsigned m_nEngineSoundId = unsigned(-1);
    bool m_bPowerPressed = false;
};

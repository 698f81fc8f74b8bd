#pragma once
// The first care station: the child drags the fuel nozzle onto the filler cap, it snaps in, the
// tank fills over about 6 s with the pump sound repeating, and then the step tip for the manual
// wash is laid over the scene.
#include "engine/core/Geometry.h"
#include "game/app/SHStageScene.h"
#include "game/sprites/KXTouchableSprite.h"

namespace engine {
class ProgressTimer;
class Scene;
class Sprite;
}  // namespace engine

class RefuelScene : public SHStageScene, public KXTouchableSpriteDelegate {
public:
    // Purges unused textures and returns a scene holding only this station layer.
    static engine::Scene* scene();
    static RefuelScene* create();
    bool init() override;
    // Fits the station to the window (everything else is in design points); again whenever
    // the window changes.
    void layout() override;

    void didStartMovingSprite(KXTouchableSprite* sprite) override;
    void didMoveSprite(KXTouchableSprite* sprite) override;
    void didEndMovingSprite(KXTouchableSprite* sprite) override;

    // End of the snap animation: starts the pump sound and the fill ticks.
    void endMove();
    // One fill tick (every 0.06 s): one percent more, until the tank is full.
    void oilAction(float dt);
    // Restarts the pump sound (every 2 s while filling).
    void soundJiaYouSchedule(float dt);

    // The filler cap's box in the background's space; the nozzle snaps in when its anchor enters it.
    engine::Rect targetRect() const;
    float getFuelLevel() const { return m_fFuelLevel; }
    unsigned getFuelSoundId() const { return m_nFuelSoundId; }
    engine::Sprite* getBackground() const { return m_pBackground; }
    KXTouchableSprite* getNozzle() const { return m_pNozzle; }
    engine::Sprite* getTankMask() const { return m_pTankMask; }
    engine::ProgressTimer* getFuelBar() const { return m_pFuelBar; }
    engine::Sprite* getGaugeNeedle() const { return m_pGaugeNeedle; }
    engine::Sprite* getHint() const { return m_pHint; }

private:
    void filled();

    // Node pointers into this layer's own tree; not owned.
    engine::Sprite* m_pBackground = nullptr;
    engine::Sprite* m_pBleed = nullptr;  // shown where the window reaches past the box
    KXTouchableSprite* m_pNozzle = nullptr;
    engine::Sprite* m_pTankMask = nullptr;
    engine::ProgressTimer* m_pFuelBar = nullptr;
    engine::Sprite* m_pGaugeNeedle = nullptr;
    engine::Sprite* m_pHint = nullptr;
    float m_fFuelLevel = 0;
    // The id of the last pump sound; -1 (as unsigned) until one plays.
    unsigned m_nFuelSoundId = unsigned(-1);
};

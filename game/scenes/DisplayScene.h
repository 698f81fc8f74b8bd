#pragma once
// The showcase at the end of the play: the decorated car drives on the spot while the road,
// the clouds and the roadside strip scroll past. Home starts a new game; where the GL driver
// supports PVRTC, photo, mail and Facebook buttons turn the scene into a picture for the host.
// The draw button lends the stage to the doodle screen and shows the drawing it hands back.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "game/app/SHStageScene.h"
#include "game/bridge/DDFacebookDelegate.h"
#include "game/draw/DrawSceneDelegate.h"
#include "game/scenes/CarNode.h"

namespace engine {
class MenuItem;
class Menu;
class Flattened;
class Node;
class ParticleSystem;
class Scene;
class Sprite;
}  // namespace engine
class SHBgLayer;

class DisplayScene : public SHStageScene, public DDFacebookDelegate, public DrawSceneDelegate {
public:
    // Tags of the car as the decoration station builds it; the car layer gets kCarLayerTag here.
    static constexpr int kCarLayerTag = 80010;
    static constexpr int kCarNodeTag = CarNodeTag::kDecoratedCar;
    static constexpr int kCarBodyTag = CarNodeTag::kDecoratedBody;
    static constexpr int kWheel1Tag = 80007;
    static constexpr int kWheel2Tag = 80008;
    static constexpr int kWheel3Tag = 80011;
    // The car body's bounce.
    static constexpr int kBounceActionTag = 4120;
    // The picture of the car's body, over everything else in it.
    static constexpr int kCarPictureZ = 1 << 20;
    // Points per frame the layers scroll left.
    static constexpr float kRoadSpeed = 10, kCloudSpeed = 2, kFlowerSpeed = 15;

    // Sky, clouds, this layer, road, stage (with the car layer taken out of its old parent),
    // roadside strip, buttons and portal button, in that drawing order. A null car layer gives
    // a showcase without a car (logged).
    static engine::Scene* scene(engine::Layer* carLayer);
    // Null when init fails.
    static DisplayScene* create();
    bool init() override;
    // Fits the layers to the window (the scrolling strips keep how far they have gone), grows
    // the buttons to a fingertip and lines up the bottom row; again whenever the window changes.
    void layout() override;
    // Restarts the scrolling and the bounce; also runs again when a pushed scene pops.
    void onEnter() override;

    // Whether photo, mail and Facebook are offered; the GL PVRTC query unless a test sets
    // another (nullptr restores the query). Read when the showcase is built.
    static void setPictureSupportCheck(std::function<bool()> check);

    // Buttons.
    void replayClickCallBack(engine::Ref* sender);
    void screenshotsClickCallBack(engine::Ref* sender);
    void emailClickCallBack(engine::Ref* sender);
    void facebookClickCallBack(engine::Ref* sender);
    void openPlunkoClick();
    // The draw button's action: pushes the doodle screen over the showcase, which then lends
    // it the stage. Ignored while the stage is already lent (a second tap before the push).
    void clickDrawButton();

    // Timers: scrolling and wheels every frame, the host's interstitial loader after 1.2 s,
    // the greeting burst after 1 s.
    void moveRoad(float dt);
    void moveCloud(float dt);
    void moveFlower(float dt);
    void CheLunRotationSchedule(float dt);
    void loadCB(float dt);
    void particleEffect(float dt);

    // The roadside strip's three tiles.
    void initFlowerArry();
    // Two small jumps in place, forever; replaces a bounce that is still running.
    void moveUpDownCarBody();
    // The album picture's name, "0.png" unless the host stored another "CAKE_PICTURE".
    std::string getPicturePath() const;

    // Share and login results from a host component; nothing in the game calls these.
    void fbSharePictureDidFailed() override;
    void fbSharePictureDidFinish() override;
    void fbLoginDidFailed(std::string error) override;
    void fbLoginDidFinish(std::string userId, std::string name, std::string firstName, std::string lastName,
                          std::string token, double expiry) override;

    // The doodle screen's side of the hand-off. backgroundNode lends the stage node with the
    // sky moved into it (z -500); coverDoodleNode offers the drawing shown now (an empty node
    // before the first visit); didDoodleFinish takes the stage back to the stage layer (z 0),
    // the sky back to the scene (z -500) and shows the drawing over the car (z 100).
    engine::Node* backgroundNode(engine::Layer* layer) override;
    engine::Node* coverDoodleNode(engine::Layer* layer) override;
    // The car's drawn box on the lent stage, which the doodle screen keeps clear of its bar.
    engine::Rect backgroundFocus(engine::Layer* layer) override;
    void didDoodleFinish(engine::Node* background, engine::Node* cover) override;

    // Read access for tests and tools.
    SHBgLayer* getSkyLayer() const { return m_pSkyLayer; }
    engine::Layer* getStageLayer() const { return m_pStageLayer; }
    engine::Layer* getUILayer() const { return m_pUILayer; }
    engine::Layer* getPromoLayer() const { return m_pPromoLayer; }
    engine::Layer* getRoadLayer() const { return m_pRoadLayer; }
    engine::Layer* getCloudLayer() const { return m_pCloudLayer; }
    engine::Layer* getFlowerLayer() const { return m_pFlowerLayer; }
    engine::Sprite* getRoadSign() const { return m_pRoadSign; }
    engine::Sprite* getRoadPoles() const { return m_pRoadPoles; }
    engine::Menu* getButtonMenu() const { return m_pButtonMenu; }
    engine::MenuItem* getHomeItem() const { return m_pHomeItem; }
    engine::MenuItem* getPhotoItem() const { return m_pPhotoItem; }
    engine::MenuItem* getMailItem() const { return m_pMailItem; }
    engine::MenuItem* getFacebookItem() const { return m_pFacebookItem; }
    engine::Node* getPortalButton() const { return m_pPortalButton; }
    engine::Layer* getCarLayer() const { return m_pCarLayer; }
    // The body drawn from one picture (a child of the body; null without a car).
    engine::Flattened* getCarPicture() const { return m_pCarPicture; }
    engine::Node* getStageNode() const { return m_pStageNode; }
    engine::Node* getDoodleNode() const { return m_pDoodleNode; }
    engine::Sprite* getDrawRing() const { return m_pDrawRing; }
    engine::MenuItem* getDrawItem() const { return m_pDrawItem; }
    engine::Menu* getDrawMenu() const { return m_pDrawMenu; }
    engine::Sprite* getWheel(int k) const { return k == 1 ? m_pWheel1 : k == 2 ? m_pWheel2 : m_pWheel3; }
    float getWheelAngle() const { return m_fWheelAngle; }
    engine::ParticleSystem* getPopParticles() const { return m_pPopParticles.get(); }
    const std::vector<engine::Sprite*>& getRoadTiles() const { return m_pRoadTiles; }
    const std::vector<engine::Sprite*>& getClouds() const { return m_pClouds; }
    const std::vector<engine::Sprite*>& getFlowers() const { return m_pFlowers; }

private:
    void takeCarLayer(engine::Layer* carLayer);
    void buildRoad();
    void buildClouds();
    void buildButtons();
    void buildPortalButton();
    void buildDrawButton();
    void placeDrawButton();
    // One scroll step of a layer: move it left, and wrap its first tile to the back once that
    // tile has left the screen. Returns the wrapped tile, or null.
    engine::Sprite* scrollTiles(engine::Layer* layer, std::vector<engine::Sprite*>& tiles, float speed);
    std::vector<engine::Node*> pictureLayers(bool stripOverCar) const;

    // Plain pointers into the scene once scene() has added the layers.
    SHBgLayer* m_pSkyLayer = nullptr;
    engine::Layer* m_pStageLayer = nullptr;
    engine::Layer* m_pUILayer = nullptr;
    engine::Layer* m_pPromoLayer = nullptr;
    engine::Layer* m_pRoadLayer = nullptr;
    engine::Layer* m_pCloudLayer = nullptr;
    engine::Layer* m_pFlowerLayer = nullptr;
    // Where the scrolling strips' layers were last fitted: they scroll from there.
    float m_fRoadFittedX = 0, m_fCloudFittedX = 0, m_fFlowerFittedX = 0;
    // Nodes of this station's tree; not owned.
    engine::Sprite* m_pRoadSign = nullptr;
    engine::Sprite* m_pRoadPoles = nullptr;
    engine::Menu* m_pButtonMenu = nullptr;
    engine::MenuItem* m_pHomeItem = nullptr;
    engine::MenuItem* m_pPhotoItem = nullptr;
    engine::MenuItem* m_pMailItem = nullptr;
    engine::MenuItem* m_pFacebookItem = nullptr;
    engine::Node* m_pPortalButton = nullptr;
    engine::Layer* m_pCarLayer = nullptr;
    engine::Flattened* m_pCarPicture = nullptr;
    engine::Node* m_pStageNode = nullptr;
    engine::Node* m_pDoodleNode = nullptr;
    engine::Sprite* m_pDrawRing = nullptr;
    engine::MenuItem* m_pDrawItem = nullptr;
    engine::Menu* m_pDrawMenu = nullptr;
    engine::Sprite* m_pWheel1 = nullptr;
    engine::Sprite* m_pWheel2 = nullptr;
    engine::Sprite* m_pWheel3 = nullptr;
    float m_fWheelAngle = 0;
    // Where the body stood when it first bounced: a bounce cut short leaves it in mid-air.
    engine::Vec2 m_tBodyRest;
    bool m_bBodyRestKnown = false;
    // Kept after the burst removes itself, so the pointer never dangles.
    engine::RefPtr<engine::ParticleSystem> m_pPopParticles;
    // Tile order, leftmost first; the tiles are children of their layers.
    std::vector<engine::Sprite*> m_pRoadTiles, m_pClouds, m_pFlowers;
};

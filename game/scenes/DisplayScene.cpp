/*
 * Builds and runs the closing scene as a stack of separately fitted layers, with the car on a
 * stage node in the middle of them. scene() creates the layer, whose init() builds the strips and
 * buttons and ends with layout(); only then can it put the sky in and take over the car layer,
 * because that needs the stage node. onEnter() starts the scrolling timers and the bounce, and
 * from there each strip moves by shifting its whole layer and sending its leftmost tile to the
 * back. The picture buttons first write chosen layers to a file and then pass the job on to
 * SHUtilities.
 */
#include "game/scenes/DisplayScene.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/MessageBox.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Flattened.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/ui/ControlButton.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/bridge/DDSpread.h"
#include "game/scenes/StartScene.h"
#include "game/support/SHReward.h"
#include "game/support/Constants.h"
#include "game/support/SHBgLayer.h"
#include "game/support/SHPlunkoSprite.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
// Kept inside a function so that it exists at the first use, whatever the order in which static
// objects are set up; setter and reader share this one object.
std::function<bool()>& pictureSupportCheck() {
    static std::function<bool()> check;
    return check;
}

// An empty check falls through to the GL query, which is how setting nullptr restores it.
bool picturesSupported() {
    const auto& check = pictureSupportCheck();
    return check ? check() : SHUtilities::isGlVersionCorrect();
}

// Three tiles of one picture side by side, hanging from (0, top), in `layer` at z.
std::vector<Sprite*> addTileRow(Layer* layer, const char* file, float top, int z) {
    // Filled from left to right, the order scrollTiles() relies on to find the first and last
    // tile.
    std::vector<Sprite*> tiles;
    float x = 0;
    for (int i = 0; i < 3; ++i) {
        Sprite* tile = SHUtilities::spriteOrEmpty(file);
        tile->setAnchorPoint(Vec2(0, 1));
        tile->setPosition(x, top);
        // Anchored at the left edge, each tile starts where the one before ends: pictures 960 wide
        // stand at 0, 960 and 1920.
        x += tile->getContentSize().width;
        layer->addChild(tile, z);
        tiles.push_back(tile);
    }
    return tiles;
}
}  // namespace

void DisplayScene::setPictureSupportCheck(std::function<bool()> check) {
    pictureSupportCheck() = std::move(check);
}

// A failed create() still returns the scene from beginStationScene(), without sky, strips or car,
// so callers get the same kind of result either way. The car comes after addToScene(), and needs
// the stage node that init() made.
Scene* DisplayScene::scene(Layer* carLayer) {
    Scene* scene = beginStationScene();
    DisplayScene* layer = create();
    if (!layer) return scene;
    // The sky, the clouds, the station, then the road, the stage, the flowers, the buttons and
    // the portal.
    layer->m_pSkyLayer = SHBgLayer::layerWithFile("xunhuanyun.png");
    scene->addChild(layer->m_pSkyLayer);
    layer->addToScene(scene);
    layer->takeCarLayer(carLayer);
    // Started here and not in onEnter(), so it is set up once for the life of the showcase, with
    // or without a car.
    layer->schedule(&DisplayScene::CheLunRotationSchedule, 0.001f);
    return scene;
}

DisplayScene* DisplayScene::create() {
    return createStation<DisplayScene>();
}

void DisplayScene::takeCarLayer(Layer* carLayer) {
    m_fWheelAngle = 0;
    if (!carLayer) {
        logOnce("showcase-no-car", "showcase: no car layer was handed over; showing the road alone");
        return;
    }
    // Leaving the old parent may drop the last reference to the layer; this one holds it until the
    // stage node has taken it.
    RefPtr<Layer> keep(carLayer);
    // Cleanup also stops whatever the decoration station still had running on the car.
    carLayer->removeFromParentAndCleanup(true);
    // The old station fitted the layer to its window; inside the fitted stage it must not be
    // fitted a second time, or the car shrinks and drifts on screens that are not 3:2.
    carLayer->setAnchorPoint(Vec2(0, 0));
    carLayer->setScale(1);
    carLayer->setPosition(0, 0);
    m_pCarLayer = carLayer;
    m_pStageNode->addChild(carLayer, 1, kCarLayerTag);
    Node* car = carLayer->getChildByTag(kCarNodeTag);
    if (!car) {
        logOnce("showcase-no-car-node", "showcase: the car layer holds no car node (tag %d)", kCarNodeTag);
        return;
    }
    // The body, its paint and details stay as the decoration left them: one picture of them
    // bounces instead of three blended layers, and hides the road and sky behind the car.
    if (Node* body = car->getChildByTag(kCarBodyTag)) {
        // Stays null when the car has no body, and the car is then drawn from its own parts.
        m_pCarPicture = Flattened::create();
        body->addChild(m_pCarPicture, kCarPictureZ);
    }
    // The wheels are looked up on the car and not on its body, so the bounce leaves them on the
    // road. A missing node, or one that is no Sprite, gives null, which the wheel timer skips.
    m_pWheel1 = dynamic_cast<Sprite*>(car->getChildByTag(kWheel1Tag));
    m_pWheel2 = dynamic_cast<Sprite*>(car->getChildByTag(kWheel2Tag));
    m_pWheel3 = dynamic_cast<Sprite*>(car->getChildByTag(kWheel3Tag));
}

// The order matters: the layers and the stage node must exist before the build steps fill them,
// and layout() comes last because it uses the strips, the button row and the draw button without
// checking that they are there.
bool DisplayScene::init() {
    if (!SHStageScene::init()) return false;
    showBanner(BannerEdge::kNone);
    scheduleOnce(&DisplayScene::loadCB, 1.2f);

    const float W = m_tDesignSize.width, H = m_tDesignSize.height;
    // The numbers are the layers' drawing order: clouds at -1 lie behind this layer, then come
    // road 1, stage 2, roadside strip 3, buttons 4 and portal 5.
    m_pStageLayer = holdLayer(2);
    m_pUILayer = holdLayer(4);
    m_pPromoLayer = holdLayer(5);
    m_pRoadLayer = holdLayer(1);
    m_pCloudLayer = holdLayer(-1);
    m_pFlowerLayer = holdLayer(3);
    m_pStageNode = Node::create();
    m_pStageNode->setContentSize(kSizeDevice);
    // Placed by its middle, the way didDoodleFinish() puts it back after a visit to the doodle
    // screen.
    m_pStageNode->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pStageNode->setPosition(W / 2, H / 2);
    m_pStageLayer->addChild(m_pStageNode, 1);

    buildRoad();
    buildClouds();
    initFlowerArry();

    buildButtons();
    buildDrawButton();
    m_pDoodleNode = Node::create();
    // Over the stage node at 1, so a drawing covers the car; didDoodleFinish() uses the same
    // height for the one it gets back.
    m_pStageLayer->addChild(m_pDoodleNode, 100);
    buildPortalButton();
    scheduleOnce(&DisplayScene::particleEffect, 1.0f);
    layout();
    return true;
}

void DisplayScene::layout() {
    for (Node* layer : {static_cast<Node*>(m_pStageLayer), static_cast<Node*>(m_pUILayer), static_cast<Node*>(m_pPromoLayer)})
        SHUtilities::scaleLayerToMiddleTop(layer, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(this, m_tDesignSize);
    // The strips keep how far they have scrolled from where they are fitted.
    auto fitScrolled = [this](Layer* layer, float& fittedX, bool top) {
        // Measured before the fit below overwrites the position. A strip fitted at 0 that now
        // stands at -300 has scrolled -300; if the new fit puts it at 12, it goes on from -288 and
        // does not jump back to its start.
        const float scrolled = layer->getPositionX() - fittedX;
        if (top) SHUtilities::scaleLayerToLeftTop(layer, m_tDesignSize);
        else SHUtilities::scaleLayerToLeftbottom(layer, m_tDesignSize);
        fittedX = layer->getPositionX();
        layer->setPositionX(fittedX + scrolled);
    };
    fitScrolled(m_pRoadLayer, m_fRoadFittedX, true);
    fitScrolled(m_pCloudLayer, m_fCloudFittedX, true);
    fitScrolled(m_pFlowerLayer, m_fFlowerFittedX, false);

    // Grown on short windows, the row rises just enough to stay on screen.
    const float fit = frame().fitScale;
    // Height of the tallest button after growing; half of it is the room the row needs below its
    // centre line.
    float tallest = 0;
    for (MenuItem* item : {m_pHomeItem, m_pPhotoItem, m_pMailItem, m_pFacebookItem}) {
        // Photo, mail and Facebook stay null where pictures are not supported.
        if (!item) continue;
        // Back to the plain size first, so that growth from an earlier layout does not pile up on
        // this one.
        item->setScale(1);
        tallest = std::max(tallest, SHUtilities::growToFinger(item, fit).height);
    }
    // Above the phone's gesture band too, where a finger cannot take them.
    const float reach = m_pUILayer->convertToNodeSpace(Vec2(0, frame().reachBottom())).y;
    // The higher of two centre lines wins. With a design height of 640 the usual one is 64; if the
    // reachable bottom is at 20 and the tallest button is 100 high, 20 + 50 + 1 = 71 is used,
    // leaving one point free below the row.
    m_pButtonMenu->setPosition(m_tDesignSize.width * 0.5f, std::max(m_tDesignSize.height * 0.1f, reach + tallest / 2 + 1));
    // After the scaling above, since the spacing has to follow the grown widths.
    m_pButtonMenu->alignItemsHorizontallyWithPadding(20);
    placeDrawButton();
}

void DisplayScene::buildRoad() {
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;
    m_pRoadTiles = addTileRow(m_pRoadLayer, "down2.png", 0.46f * H, 5);
    Sprite* first = m_pRoadTiles[0];
    Sprite* second = m_pRoadTiles[1];
    // A fixed share of the tile's height, so the foot of the sign and poles keeps its place in the
    // road picture at any picture size: a tile 376 high gives 224, one 188 high gives 112.
    const float signY = first->getContentSize().height * 224 / 376;

    m_pRoadSign = SHUtilities::spriteOrEmpty("lubiao.png");
    m_pRoadSign->setAnchorPoint(Vec2(0.5f, 0));
    m_pRoadSign->setPosition(float(lrand48() % 480), signY);
    first->addChild(m_pRoadSign, -1);

    // The wire's width is the distance between the two poles; it hangs from the first one's top.
    Sprite* wire = SHUtilities::spriteOrEmpty("xian.png");
    const float P = wire->getContentSize().width;
    // This pole carries the second pole and the wire as children, so moveRoad() hides or shows the
    // whole group through it. It stands half a wire left of the middle: with a width of 960 and a
    // wire of 600, at 180.
    m_pRoadPoles = SHUtilities::spriteOrEmpty("gan1.png");
    m_pRoadPoles->setAnchorPoint(Vec2(0.5f, 0));
    m_pRoadPoles->setPosition(W * 0.5f - P / 2, signY);
    second->addChild(m_pRoadPoles, -1);
    Sprite* pole2 = SHUtilities::spriteOrEmpty("gan2.png");
    pole2->setAnchorPoint(Vec2(0.5f, 0));
    pole2->setPosition(P, 0);
    m_pRoadPoles->addChild(pole2);
    wire->setAnchorPoint(Vec2(0, 1));
    wire->setPosition(0, m_pRoadPoles->getContentSize().height);
    m_pRoadPoles->addChild(wire, -1);
}

void DisplayScene::buildClouds() {
    m_pClouds = addTileRow(m_pCloudLayer, "xunhuanbg.png", m_tDesignSize.height, 0);
}

void DisplayScene::initFlowerArry() {
    m_pFlowers = addTileRow(m_pFlowerLayer, "down2_zd.png", 0.46f * m_tDesignSize.height, 5);
}

void DisplayScene::buildButtons() {
    m_pHomeItem = MenuItemImage::create("home1.png", "home2.png", [this](Ref* s) { replayClickCallBack(s); });
    std::vector<MenuItem*> items{m_pHomeItem};
    // Decided once, while the row is built; a check set later does not change a showcase that
    // already stands.
    if (picturesSupported()) {
        m_pPhotoItem = MenuItemImage::create("xj1.png", "xj2.png", [this](Ref* s) { screenshotsClickCallBack(s); });
        m_pMailItem = MenuItemImage::create("yj1.png", "yj2.png", [this](Ref* s) { emailClickCallBack(s); });
        m_pFacebookItem =
            MenuItemImage::create("facebook1.png", "facebook2.png", [this](Ref* s) { facebookClickCallBack(s); });
        items.insert(items.end(), {m_pPhotoItem, m_pMailItem, m_pFacebookItem});
    }
    // A row along the bottom (layout() grows and places it).
    m_pButtonMenu = Menu::createWithArray(items);
    m_pUILayer->addChild(m_pButtonMenu);
}

// Without a portal from SHPlunkoSprite the member stays null and the promo layer gets no button.
void DisplayScene::buildPortalButton() {
    ControlButton* portal = SHPlunkoSprite::createPortalButton([this] { openPlunkoClick(); });
    if (!portal) return;
    const Size face = portal->getPreferredSize();
    // Half its own size in from the left and top edges, which puts the button right in the corner.
    portal->setPosition(face.width * 0.5f, m_tDesignSize.height - face.height * 0.5f);
    m_pPromoLayer->addChild(portal, 1);
    m_pPortalButton = portal;
}

void DisplayScene::onEnter() {
    SHStageScene::onEnter();
    schedule(&DisplayScene::moveRoad, 0);
    schedule(&DisplayScene::moveCloud, 0);
    schedule(&DisplayScene::moveFlower, 0);
    moveUpDownCarBody();
}

// The tile's left edge is measured in this layer's space, so the test holds whatever scale the
// strip was fitted with. With tiles 960 wide, an edge at -950 stays and one at -960 wraps, going
// from 0 to 1920 + 960 = 2880 within its layer. At most one tile wraps in a call, so a step must
// stay shorter than a tile.
Sprite* DisplayScene::scrollTiles(Layer* layer, std::vector<Sprite*>& tiles, float speed) {
    layer->setPositionX(layer->getPositionX() - speed);
    Sprite* first = tiles.front();
    const float x = convertToNodeSpace(layer->convertToWorldSpace(first->getPosition())).x;
    if (x > -first->getContentSize().width) return nullptr;
    const Sprite* last = tiles.back();
    first->setPosition(last->getPositionX() + last->getContentSize().width, first->getPositionY());
    // The list turns with the tiles, so its front is again the leftmost one on the next call.
    tiles.erase(tiles.begin());
    tiles.push_back(first);
    return first;
}

// The sign and the poles hang on different tiles, so each is changed only when its own tile goes
// to the back, not while it crosses the screen. The sign shows half of the time, at a new place
// from 0 to 479; the poles show one time in three and keep their place.
void DisplayScene::moveRoad(float) {
    Sprite* wrapped = scrollTiles(m_pRoadLayer, m_pRoadTiles, kRoadSpeed);
    if (!wrapped) return;
    if (m_pRoadSign->getParent() == wrapped) {
        if (lrand48() % 2) {
            m_pRoadSign->setVisible(false);
        } else {
            m_pRoadSign->setVisible(true);
            m_pRoadSign->setPositionX(float(lrand48() % 480));
        }
    }
    if (m_pRoadPoles->getParent() == wrapped) m_pRoadPoles->setVisible(lrand48() % 3 == 0);
}

void DisplayScene::moveCloud(float) {
    scrollTiles(m_pCloudLayer, m_pClouds, kCloudSpeed);
}

void DisplayScene::moveFlower(float) {
    scrollTiles(m_pFlowerLayer, m_pFlowers, kFlowerSpeed);
}

void DisplayScene::CheLunRotationSchedule(float) {
    // Fifteen degrees a call makes a full turn in 24 calls. All wheels share the one angle, so
    // they stay in step.
    m_fWheelAngle += 15;
    for (Sprite* wheel : {m_pWheel1, m_pWheel2, m_pWheel3})
        if (wheel) wheel->setRotation(m_fWheelAngle);
}

// Does nothing without a car or a body. Otherwise it goes back to the remembered rest position
// before it starts again, since the jumps are relative and would take a body stopped in mid-air as
// their new ground.
void DisplayScene::moveUpDownCarBody() {
    Node* car = m_pCarLayer ? m_pCarLayer->getChildByTag(kCarNodeTag) : nullptr;
    Node* body = car ? car->getChildByTag(kCarBodyTag) : nullptr;
    if (!body) return;
    // Entering the stage again must not stack a second bounce on one that survived.
    body->stopActionByTag(kBounceActionTag);
    if (!m_bBodyRestKnown) {
        // Taken only the first time, when no bounce has moved the body yet.
        m_tBodyRest = body->getPosition();
        m_bBodyRestKnown = true;
    }
    body->setPosition(m_tBodyRest);
    // Both jumps have no sideways or upward shift, so each 0.3 s hop ends where it began and the
    // loop does not drift.
    const float height = 2 * sizeScale;
    Action* bounce = RepeatForever::create(
        Sequence::create(JumpBy::create(0.3f, Vec2(0, 0), height, 1), JumpBy::create(0.3f, Vec2(0, 0), height, 1)));
    bounce->setTag(kBounceActionTag);
    body->runAction(bounce);
}

void DisplayScene::loadCB(float) {
    DDSpread::loadChartBoost();
}

void DisplayScene::particleEffect(float) {
    // Beside the stage, not on it: the photo and the doodle take the stage without the stars.
    SHReward::show(this, Vec2(m_tDesignSize.width * 0.5f, m_tDesignSize.height * 0.45f), 50);
    ParticleSystem* pop = ParticleSystem::create("pop.plist");
    if (!pop) return;  // the engine has logged the file
    pop->setPosition(m_tDesignSize.width * 0.5f, m_tDesignSize.height * 0.4f);
    pop->setAutoRemoveOnFinish(true);
    // Between the stage node and the doodle at 100: the burst covers the car but not a drawing.
    m_pStageLayer->addChild(pop, 10);
    m_pPopParticles = pop;
}

// Back to front, with the button and portal layers left out so that no picture shows them. True
// keeps the order of the screen, where the strip passes in front of the car; false moves the stage
// to the end, so nothing by the roadside hides the car.
std::vector<Node*> DisplayScene::pictureLayers(bool stripOverCar) const {
    if (stripOverCar) return {m_pSkyLayer, m_pCloudLayer, m_pRoadLayer, m_pStageLayer, m_pFlowerLayer};
    return {m_pSkyLayer, m_pCloudLayer, m_pRoadLayer, m_pFlowerLayer, m_pStageLayer};
}

std::string DisplayScene::getPicturePath() const {
    return SHUtilities::albumPictureName();
}

void DisplayScene::screenshotsClickCallBack(Ref* sender) {
    // No picture was written (logged): the album gets no path to a missing or older file.
    if (!SHUtilities::saveScreenToFile(getPicturePath().c_str(), pictureLayers(false))) return;
    SHUtilities::save(sender);
}

void DisplayScene::emailClickCallBack(Ref* sender) {
    AudioEngine::instance().playEffect("sub_button.wav");
    // The picture has to be on disk before the mail is started; if it could not be written, no
    // mail is opened.
    if (!SHUtilities::saveScreenToFile(SHUtilities::kScreenPictureName, pictureLayers(false))) return;
    SHUtilities::mail(sender);
}

void DisplayScene::facebookClickCallBack(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    // Takes the strip in front of the car, as on the screen, unlike the photo and mail pictures.
    SHUtilities::saveScreenToFile(SHUtilities::kScreenPictureName, pictureLayers(true));
}

void DisplayScene::replayClickCallBack(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    // Reset before the line below builds the start scene, so that scene already sees a fresh game.
    GameSharedService::getGameInstance()->reset();
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, StartScene::scene()));
}

void DisplayScene::openPlunkoClick() {
    DDSpread::openPlunkoUrl();
}

// None of the login details are used or kept here; the showcase only passes itself on to
// SHUtilities::facebook.
void DisplayScene::fbLoginDidFinish(std::string, std::string, std::string, std::string, std::string, double) {
    SHUtilities::facebook(nullptr, this);
}

// The error text is dropped; the player sees the same fixed message for every failure.
void DisplayScene::fbLoginDidFailed(std::string) {
    messageBox("Login Failed!", "Notification");
}

void DisplayScene::fbSharePictureDidFinish() {
    messageBox("Share pictures via Facebook Success!", "Success!");
}

void DisplayScene::fbSharePictureDidFailed() {
    messageBox("Share pictures via Facebook Failed!", "Failed!");
}

#include "game/scenes/AutoWashCarScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/scenes/CarNode.h"
#include "game/sprites/ToeSprite.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHReward.h"
#include "game/support/Constants.h"
#include "game/support/SHStationPictures.h"
#include "game/support/SHUtilities.h"

using namespace engine;

KXTouchableSprite* AutoWashCarScene::loadTool(const char* file) {
    KXTouchableSprite* tool = KXTouchableSprite::spriteWithFileName(file);
    if (!tool) logOnce(std::string("autowash:") + file, "automatic wash: missing picture %s", file);
    return tool;
}

// The arms that rise out of the floor stand on their foot, so all of each lies in the window.
void AutoWashCarScene::standOnFloor(KXTouchableSprite* arm) {
    if (arm) arm->setAnchorPoint(Vec2(0.5f, 0));
}

float AutoWashCarScene::bandLine(const Node* layer) const {
    // The lower edge of the banner's band along the window's top.
    const StationFrame now = frame();
    const float line = now.banner.size.height > 0 ? now.banner.minY() : now.visible.maxY();
    return layer->convertToNodeSpace(Vec2(0, line)).y;
}

float AutoWashCarScene::hangingArmY() const {
    const float y = std::min(1.3f * m_tDesignSize.height, bandLine(m_pToolLayer));
    if (!m_pTopRail) return y;
    // Where no banner covers the upper rail, the arm hangs from its bar (the middle two thirds
    // of the picture), tucked a point under it: hung from the window's edge, the rail drawn
    // over it would hide a fifth of what the child grabs.
    const float halfBar = m_pTopRail->getContentSize().height / 3;
    const Vec2 bar = m_pTopRail->getPosition() - Vec2(0, halfBar - 1);
    return std::min(y, convert(m_pUILayer, bar, m_pToolLayer).y);
}

void AutoWashCarScene::addSign() {
    m_pSign = loadSprite("xiche_sign.png");
    if (!m_pSign) return;
    // Over the hall's windows, between the spray head and the brush; behind the car, so a tall
    // car drives in front of it.
    m_pCarLayer->addChild(m_pSign, 0);
}

void AutoWashCarScene::placeUnderBanner() {
    if (m_pSign) {
        const float half = m_pSign->getContentSize().height / 2;
        m_pSign->setPosition(0.51f * m_tDesignSize.width,
                             std::min(0.706f * m_tDesignSize.height, bandLine(m_pCarLayer) - half));
    }
    if (m_pSprayHead) {
        // Hung under the banner's band (at 0.84 h all of it would be under the banner).
        const float above = (1 - 0.11f) * m_pSprayHead->getContentSize().height;
        m_pSprayHead->setPosition(0.27f * m_tDesignSize.width, std::min(0.84f * m_tDesignSize.height, bandLine(m_pToolLayer) - above));
    }
    if (m_pUpperWaterArm) m_pUpperWaterArm->setPositionY(hangingArmY());
}

Vec2 AutoWashCarScene::convert(const Node* from, Vec2 p, const Node* to) {
    return to->convertToNodeSpace(from->convertToWorldSpace(p));
}

Scene* AutoWashCarScene::scene() {
    Scene* scene = beginStationScene("bg1.png");
    if (AutoWashCarScene* layer = create()) {
        layer->addToScene(scene);
        // The hall and its floor never move; the sign stays out, as the stars fly over it.
        bakeBackdrop(scene, {layer->m_pFloor});
    }
    return scene;
}

AutoWashCarScene* AutoWashCarScene::create() {
    return createStation<AutoWashCarScene>();
}

AutoWashCarScene::~AutoWashCarScene() = default;

bool AutoWashCarScene::init() {
    if (!SHStageScene::init()) return false;
    setStationName("autowash", "automatic wash");
    // At the top: at the bottom it would cover the lower ends of the arms the child drags.
    showBanner(BannerEdge::kTop);

    m_nPhase = GameSharedService::getGameInstance()->m_nAutoWashPhase == 2 ? 2 : 1;
    m_pFadingDrops.clear();
    // Over the station: the car, the machine's arms, then the upper rail.
    m_pUILayer = holdLayer(3);
    m_pCarLayer = holdLayer(1);
    m_pToolLayer = holdLayer(2);
    m_nSwingAngle = 0;
    m_nBrushFrame = 0;
    m_fWheelAngle = 0;
    m_bSwingUp = false;
    m_bDropsShown = false;
    // The layers are fitted before the floor is put down under the window's middle.
    anchorLayers();
    m_pFloor = SHUtilities::addFloor(this, m_tDesignSize.height);
    m_pTopRail = addRail(m_pUILayer, 0.92f, 1, true);
    addSign();
    adoptCarNode();

    schedule(&AutoWashCarScene::CheLunRotationSchedule, 0.001f);
    m_nShowerSoundId = AudioEngine::instance().playEffect("shower.mp3");
    schedule(&AutoWashCarScene::soundLinYuSchedule, 5.0f);

    if (m_nPhase == 1)
        initPassOne();
    else
        initPassTwo();
    initErasers();

    // Idle: the hand shows the arm that reaches the car (the sponge's, then the cloth's).
    m_pToolLayer->addChild(SHIdleHint::create([this](Vec2& from, Vec2& to) {
        KXTouchableSprite* arm = m_nPhase == 1 ? m_pSpongeArm : m_pClothArm;
        return arm && !arm->isMoving() && alongTheBar(arm, from, to);
    }), 100);
    layout();
    return true;
}

bool AutoWashCarScene::alongTheBar(const KXTouchableSprite* arm, Vec2& from, Vec2& to) const {
    // The hand takes the arm by its bar and pushes it up, as a child lifts the sponge or the
    // cloth higher up the car. The arm stays where it is, so the hand travels along the bar and
    // never leaves it for the floor; it keeps to the part of the bar a finger reaches (in the
    // window, above the gesture band), wherever the child has left the arm.
    const Size s = arm->getContentSize();
    const Vec2 foot = arm->convertToWorldSpace(Vec2(s.width / 2, 0));
    const Vec2 top = arm->convertToWorldSpace(Vec2(s.width / 2, s.height));
    const StationFrame now = frame();
    const float low = std::max(foot.y, now.reachBottom()), high = std::min(top.y, now.visible.maxY());
    if (high <= low) return false;
    from = m_pToolLayer->convertToNodeSpace(Vec2(foot.x, low + kGripFrom * (high - low)));
    to = m_pToolLayer->convertToNodeSpace(Vec2(foot.x, low + kGripTo * (high - low)));
    return true;
}

void AutoWashCarScene::anchorLayers() {
    for (Layer* layer : {m_pUILayer, m_pCarLayer, m_pToolLayer}) SHUtilities::scaleLayerToMiddleTop(layer, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(this, m_tDesignSize);
}

void AutoWashCarScene::layout() {
    anchorLayers();
    SHStationPictures::placeFloor(m_pFloor, this, m_tDesignSize.height);
    stretchRail(m_pTopRail);
    stretchRail(m_pLowerRail);
    placeUnderBanner();
}

Sprite* AutoWashCarScene::addRail(Node* layer, float y, int z, bool flipped) {
    Sprite* rail = loadSprite("guidaogan2.png");
    if (!rail) return nullptr;
    if (flipped) rail->setScaleY(-1);
    rail->setPosition(0.5f * m_tDesignSize.width, y * m_tDesignSize.height);
    stretchRail(rail);
    layer->addChild(rail, z);
    return rail;
}

void AutoWashCarScene::stretchRail(Sprite* rail) const {
    if (!rail) return;
    // Layers carry the fit scale, so the rail is stretched back out to the window's edges.
    const StationFrame now = frame();
    const float railWidth = m_pTopRail ? m_pTopRail->getContentSize().width : rail->getContentSize().width;
    if (railWidth > 0) rail->setScaleX(now.visible.size.width / railWidth / now.fitScale);
}

void AutoWashCarScene::adoptCarNode() {
    GameSharedService* shared = GameSharedService::getGameInstance();
    if (!shared->m_pCarNode) {
        // Every way here passes the manual wash; without one, the car as it would have left it.
        log("automatic wash: no car node stored, building the car as the stations before leave it");
        shared->m_pCarNode = buildCarNode(shared->car(), CarLook::kWash).node;
    }
    m_pCarNode = shared->m_pCarNode;
    m_pCarNode->removeFromParentAndCleanup(true);
    m_pCarLayer->addChild(m_pCarNode.get(), 2);
    // Drops belong to one pass 2; a node seen here before must not gather a second set.
    for (int tag = CarNodeTag::kFirstDrop; tag < CarNodeTag::kFirstDrop + CarNodeTag::kDropCount; ++tag)
        while (Node* drop = m_pCarNode->getChildByTag(tag)) drop->removeFromParentAndCleanup(true);
    lookUpCarChildren();
    keepLayersToTheBody();
    m_coverCells.start(m_tCar.cover);
    m_coverCells.tell();

    const float bodyWidth = m_tCar.body ? m_tCar.body->getContentSize().width : 0;
    m_pCarNode->setPositionX(-bodyWidth);
    // The tyres look clean at this station.
    for (RenderTexture* tyre : {m_tCar.tyres[0], m_tCar.tyres[1], m_tCar.tyres[2]})
        if (tyre) tyre->setVisible(false);
}

void AutoWashCarScene::lookUpCarChildren() { m_tCar = findCarParts(m_pCarNode.get()); }

void AutoWashCarScene::keepLayersToTheBody() {
    // The dirt and the foam are masked to the body and the cover is a picture of the body under
    // them: none holds anything outside the body's pictures, so the rest of their boxes (its
    // wheel arches, its margins, half of the car's box) is not drawn.
    if (!m_tCar.body) return;
    std::vector<Rect> limit;
    auto add = [&](const Sprite* picture, const AffineTransform& toCar) {
        if (!picture || !picture->getTexture()) return false;
        const std::vector<Rect>& content = picture->getTexture()->contentRects();
        if (content.empty()) return false;  // not known: the whole box may hold something
        const float h = picture->getContentSize().height;
        for (const Rect& t : content) {
            // The picture's rectangles run from its top; a point more all round, as linear
            // sampling reads past the last pixels that hold anything.
            const Rect r = toCar.apply(Rect(t.minX() - 1, h - t.maxY() - 1, t.size.width + 2, t.size.height + 2));
            if (r.size.width > 0 && r.size.height > 0) limit.push_back(r);
        }
        return true;
    };
    const AffineTransform& bodyToCar = m_tCar.body->nodeToParentTransform();
    if (!add(m_tCar.body, bodyToCar)) return;
    for (Node* child : m_tCar.body->getChildren()) {
        auto* picture = dynamic_cast<Sprite*>(child);
        auto* painted = dynamic_cast<RenderTexture*>(child);
        if (painted && !painted->isBlank()) return;  // paint is not kept to the pictures
        if (picture && picture->isVisible() && !add(picture, bodyToCar * picture->nodeToParentTransform())) return;
    }
    for (RenderTexture* layer : {m_tCar.dirtA, m_tCar.dirtB, m_tCar.foam, m_tCar.cover})
        if (layer) layer->setShownLimit(limit);
}

Sprite* AutoWashCarScene::hangFromArm(KXTouchableSprite* arm, const char* file) {
    if (!arm) return nullptr;
    Sprite* tool = loadSprite(file);
    if (!tool) return nullptr;
    const Size a = arm->getContentSize();
    tool->setPosition(0.86f * a.width, 0.95f * a.height);
    arm->addChild(tool, -1);
    return tool;
}

namespace {
// 10.5 of the pass's 12 s: the car is mostly out, and the burst ends before the fade.
constexpr float kRewardAt = 10.5f;
}  // namespace

void AutoWashCarScene::passDoneReward(float) {
    SHReward::show(this, Vec2(0.78f * m_tDesignSize.width, 0.55f * m_tDesignSize.height), 50);
}

void AutoWashCarScene::initPassOne() {
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;
    m_pCarNode->runAction(MoveTo::create(12.0f, Vec2(w, m_pCarNode->getPositionY())));
    scheduleOnce(&AutoWashCarScene::passDoneReward, kRewardAt);
    if (m_tCar.foam) m_tCar.foam->setVisible(true);

    m_pSprayHead = loadSprite("pentou.png");
    if (m_pSprayHead) {
        m_pSprayHead->setAnchorPoint(Vec2(0.446f, 0.11f));
        m_pToolLayer->addChild(m_pSprayHead, 5);
    }

    m_pSpongeArm = loadTool("xichebi.png");
    if (m_pSpongeArm) {
        standOnFloor(m_pSpongeArm);
        m_pSpongeArm->setPosition(0.18f * w, 0.01f * h);
        m_pToolLayer->addChild(m_pSpongeArm, kFrontArmZ);
        m_pSpongeArm->setDelegate(this);
        m_pSpongeArm->setTouchEnabled(true);
        m_pSponge = hangFromArm(m_pSpongeArm, "haimian.png");
    }

    m_pRotaryBrush = loadTool("10011.png");
    if (m_pRotaryBrush) {
        m_pRotaryBrush->setPosition(0.8f * w, 0.58f * h);
        m_pToolLayer->addChild(m_pRotaryBrush, 20);
        m_pRotaryBrush->setDelegate(this);
        m_pRotaryBrush->setTouchEnabled(true);
    }

    schedule(&AutoWashCarScene::animMaoShuaSchedule, 0.03f);
    schedule(&AutoWashCarScene::updateBubbleCarStatus, 0.001f);
    schedule(&AutoWashCarScene::haiMianSchedule, 0.02f);

    m_pLowerRail = addRail(m_pToolLayer, 0.2f, 28, false);
}

Sprite* AutoWashCarScene::addWaterHead(KXTouchableSprite* arm, const char* file, Vec2 at, const char* particles,
                                       Vec2 particlesAt) {
    if (!arm) return nullptr;
    Sprite* head = loadSprite(file);
    if (!head) return nullptr;
    const Size a = arm->getContentSize();
    head->setAnchorPoint(Vec2(0.12f, 0.848f));
    head->setPosition(at.x * a.width, at.y * a.height);
    arm->addChild(head, -1);
    const Size hs = head->getContentSize();
    if (ParticleSystem* spray = ParticleSystem::create(particles)) {
        spray->setPosition(particlesAt.x * hs.width, particlesAt.y * hs.height);
        spray->setAutoRemoveOnFinish(true);
        spray->setVisible(true);
        head->addChild(spray);
    }
    // The head picture again, over the spray's origin.
    if (Sprite* cover = loadSprite(file)) {
        cover->setPosition(hs.width / 2, hs.height / 2);
        head->addChild(cover);
    }
    return head;
}

void AutoWashCarScene::initPassTwo() {
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;
    m_pCarNode->runAction(MoveTo::create(12.0f, Vec2(w, m_pCarNode->getPositionY())));
    scheduleOnce(&AutoWashCarScene::passDoneReward, kRewardAt);
    schedule(&AutoWashCarScene::updateCarStatus, 0.001f);

    auto addArm = [this](const char* file, Vec2 at, int z) {
        KXTouchableSprite* arm = loadTool(file);
        if (!arm) return arm;
        arm->setPosition(at);
        m_pToolLayer->addChild(arm, z);
        arm->setDelegate(this);
        arm->setTouchEnabled(true);
        return arm;
    };
    // The lower arm stands on the floor like the cloth's (a stand 0.25 h below the edge would
    // leave most of it out of the window), left of the hanging arm by more than a head's width:
    // under it, the upper head's spray would rain over it and on short windows the two heads
    // would lie one over the other. Each head sprays away from the other arm.
    m_pLowerWaterArm = addArm("xichebi.png", Vec2(0.08f * w, kFloorArmY * h), kFrontArmZ);
    standOnFloor(m_pLowerWaterArm);
    m_pWaterHead1 =
        addWaterHead(m_pLowerWaterArm, "shuiqiangtou.png", Vec2(0.62f, 1.09f), "penshui.plist", Vec2(0.15f, 0.87f));
    // It hangs in from above, from just under the banner's band.
    m_pUpperWaterArm = addArm("xichebi1.png", Vec2(0.2f * w, hangingArmY()), kArmZ);
    if (m_pUpperWaterArm) m_pUpperWaterArm->setAnchorPoint(Vec2(0.5f, 1));
    m_pWaterHead2 =
        addWaterHead(m_pUpperWaterArm, "shuiqiangtou1.png", Vec2(0.6f, 0.05f), "penshui1.plist", Vec2(0.15f, 0.17f));
    m_pClothArm = addArm("xichebi.png", Vec2(0.7f * w, kFloorArmY * h), kFrontArmZ);
    standOnFloor(m_pClothArm);
    m_pCloth = hangFromArm(m_pClothArm, "mabu1.png");

    schedule(&AutoWashCarScene::maBuSchedule, 0.02f);
    schedule(&AutoWashCarScene::jingZhiCaShuiDiSchdule, 0.001f);
}

void AutoWashCarScene::onEnter() {
    SHStageScene::onEnter();
    if (m_nPhase != 1 || !m_pSprayHead) return;
    if (ParticleSystem* bubbles = ParticleSystem::create("paopao.plist")) {
        const Size s = m_pSprayHead->getContentSize();
        bubbles->setPosition(0.24f * s.width, 0.21f * s.height);
        bubbles->setAutoRemoveOnFinish(true);
        m_pSprayHead->addChild(bubbles, -1);
    }
}

void AutoWashCarScene::CheLunRotationSchedule(float) {
    m_fWheelAngle += 3;
    for (Sprite* wheel : {m_tCar.wheels[0], m_tCar.wheels[1], m_tCar.wheels[2]})
        if (wheel) wheel->setRotation(m_fWheelAngle);
}

void AutoWashCarScene::soundLinYuSchedule(float) {
    m_nShowerSoundId = AudioEngine::instance().playEffect("shower.mp3");
}

void AutoWashCarScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    if (sprite == m_pClothArm) unschedule(&AutoWashCarScene::jingZhiCaShuiDiSchdule);
}

void AutoWashCarScene::didMoveSprite(KXTouchableSprite* sprite) {
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;
    if (sprite == m_pSpongeArm) {
        if (sprite->getPositionY() > 0.4f * h) sprite->setPositionY(0.4f * h);
    } else if (sprite == m_pRotaryBrush) {
        sprite->setPositionY(0.58f * h);
        if (sprite->getPositionX() > 0.85f * w) sprite->setPositionX(0.85f * w);
        if (sprite->getPositionX() < 0.75f * w) sprite->setPositionX(0.75f * w);
    } else if (sprite == m_pLowerWaterArm || sprite == m_pUpperWaterArm) {
        sprite->setPositionY(sprite == m_pLowerWaterArm ? kFloorArmY * h : hangingArmY());
        if (sprite->getPositionX() > 0.5f * w)
            sprite->setPositionX(0.5f * w);
        else if (sprite->getPositionX() < 0.02f * w)
            sprite->setPositionX(0.02f * w);
    } else if (sprite == m_pClothArm) {
        if (sprite->getPositionY() > 0.4f * h) sprite->setPositionY(0.4f * h);
        wipeWithCloth();
    }
}

void AutoWashCarScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    if (sprite == m_pClothArm && !m_bLeaving) schedule(&AutoWashCarScene::jingZhiCaShuiDiSchdule, 0.001f);
}

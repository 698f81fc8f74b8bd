#include "game/scenes/ManualWashCarScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/scenes/CleanInTruckScene.h"
#include "game/scenes/ManualWashEffects.h"
#include "game/scenes/SelectCarScene.h"
#include "game/scenes/ShownCar.h"
#include "game/scenes/WaterDrops.h"
#include "game/sprites/ToeSprite.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHReward.h"
#include "game/support/Constants.h"
#include "game/support/SHStationPictures.h"
#include "game/support/SHUtilities.h"

using namespace engine;

Scene* ManualWashCarScene::scene() {
    Scene* scene = beginStationScene("bg.png");
    if (ManualWashCarScene* layer = create()) {
        layer->addToScene(scene);
        // The background and the floor with its shade never move.
        bakeBackdrop(scene, {layer->m_pFloor});
    }
    return scene;
}

ManualWashCarScene* ManualWashCarScene::create() { return createStation<ManualWashCarScene>(); }

ManualWashCarScene::~ManualWashCarScene() = default;

bool ManualWashCarScene::init() {
    if (!SHStageScene::init()) return false;
    setStationName("manualwash", "manual wash");
    showBanner(BannerEdge::kBottom);

    m_pFadingDrops.clear();
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;
    // Over the station: the car, its tools, then the tool bar and buttons.
    m_pUILayer = holdLayer(3);
    m_pCarLayer = holdLayer(1);
    m_pToolLayer = holdLayer(2);

    if (Sprite* bar = loadSprite("toolsbar.png")) {
        bar->setPosition(0.5f * w, 0.907f * h);
        m_pUILayer->addChild(bar, -4);
    }
    // The layers are fitted before the floor is put down under the window's middle.
    anchorLayers();
    m_pFloor = SHUtilities::addFloor(this, h);
    buildToolBar();
    buildCarNode();
    initSecondStep();

    // Idle: the hand takes the tool in use (at first the sprayer's button) to the car.
    m_pToolLayer->addChild(SHIdleHint::create([this](Vec2& from, Vec2& to) {
        if (m_bLeaving || !m_pCarSprite) return false;
        to = SHScreenFit::middleIn(m_pCarSprite, m_pToolLayer);
        if (KXTouchableSprite* tool = m_nSelectedTool ? getTool(m_nSelectedTool) : nullptr) {
            from = tool->getPosition();
            return true;
        }
        MenuItem* first = getToolItem(kSprayer);
        if (!first) return false;
        from = SHScreenFit::middleIn(first, m_pToolLayer);
        return true;
    }), 100);
    layout();
    return true;
}

void ManualWashCarScene::anchorLayers() {
    for (Layer* layer : {m_pUILayer, m_pCarLayer, m_pToolLayer}) SHUtilities::scaleLayerToMiddleTop(layer, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(this, m_tDesignSize);
}

void ManualWashCarScene::layout() {
    anchorLayers();
    SHStationPictures::placeFloor(m_pFloor, this, m_tDesignSize.height);
    m_tToolBar.layout(m_tDesignSize, frame().fitScale);
    const Size back = placeTopCorner(m_pBackItem, false);
    const Size next = placeTopCorner(m_pNextItem, true, m_tDesignSize.height - back.height / 2);
    // The tool bar fills the top of the design box: on windows wider than the box, back and
    // next stand in the window's own corners, clear of the bar's ends.
    const Rect window = frame().visible;
    const float left = m_pUILayer->convertToNodeSpace(window.origin).x;
    const float right = m_pUILayer->convertToNodeSpace(Vec2(window.maxX(), window.minY())).x;
    if (m_pBackItem) m_pBackItem->setPositionX(std::min(m_pBackItem->getPositionX(), left + back.width / 2));
    if (m_pNextItem) m_pNextItem->setPositionX(std::max(m_pNextItem->getPositionX(), right - next.width / 2));
}

void ManualWashCarScene::buildToolBar() {
    // Sprayer, sponge, water gun, cloth, brush from left to right; tags 5000.. in tool order.
    m_tToolBar.build(
        m_pUILayer, 2,
        {{kSprayer, "penwu.png"}, {kWaterGun, "penshui_.png"}, {kBrush, "shuazi2.png"}, {kSponge, "haimian1.png"},
         {kCloth, "mabu.png"}},
        // 2 points apart: the picked button's highlight stands 2 points proud of it.
        {0, 3, 1, 4, 2}, kToolItemTagBase, 2, [this](const std::string& file) { return loadSprite(file); },
        [this](MenuItem* item, int) { selectToolMenuItemMenuCallFunc(item); },
        [this](MenuItem* item, int, Touch* touch) { return pickUpTool(item, touch); });
}

Vec2 ManualWashCarScene::convert(const Node* from, Vec2 p, const Node* to) {
    return to->convertToNodeSpace(from->convertToWorldSpace(p));
}

void ManualWashCarScene::buildCarNode() {
    GameSharedService* shared = GameSharedService::getGameInstance();
    // A new visit starts the car over, dirty.
    shared->m_tCarProgress = CarProgress();
    const CarDescription description = shared->car();
    m_nCarSeries = description.series;
    m_nCarNumber = description.number();
    m_tCar = ::buildCarNode(description, CarLook::kWash);
    m_pCarNode = m_tCar.node;
    m_pCarLayer->addChild(m_pCarNode, 1);
    shared->m_pCarNode = m_pCarNode;  // the shared state gives up the previous node and keeps this one

    m_pCarSprite = m_tCar.body;
    m_pWheel1 = m_tCar.wheels[0];
    m_pWheel2 = m_tCar.wheels[1];
    m_pWheel3 = m_tCar.wheels[2];
    m_pPaintTexture = m_tCar.paint;
    m_pDirtTextureA = m_tCar.dirtA;
    m_pDirtTextureB = m_tCar.dirtB;
    m_pFoamTexture = m_tCar.foam;
    m_pCoverTexture = m_tCar.cover;
    m_pTyreTexture1 = m_tCar.tyres[0];
    m_pTyreTexture2 = m_tCar.tyres[1];
    m_pTyreTexture3 = m_tCar.tyres[2];
    m_pBodyMask = m_tCar.bodyMask;

    Sprite* wheels[3] = {m_pWheel1, m_pWheel2, m_pWheel3};
    Sprite** hints[3] = {&m_pWheelHint1, &m_pWheelHint2, &m_pWheelHint3};
    for (int k = 0; k < 3; ++k) {
        Sprite* hint = loadSprite("tishi.png");
        if (hint) {
            hint->setPosition(wheels[k]->getContentSize().width, 0);
            hint->setOpacity(0);
            hint->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.6f), FadeOut::create(0.6f))));
            hint->setVisible(false);
            wheels[k]->addChild(hint, 0);
        }
        *hints[k] = hint;
    }
}

void ManualWashCarScene::initSecondStep() {
    initRenderTextureLayer();
    // The car came built with its dirt and cover; on stage only what the tools open is drawn under it,
    // and that through one picture of the car.
    limitUnderCover(m_pCarNode);
    m_pShownCar = ShownCar::showing(m_tCar);
    m_pToolHighlight = loadSprite("dianji.png");
    if (m_pToolHighlight) m_pToolHighlight->setVisible(false);
    buildButtons();
}

void ManualWashCarScene::initRenderTextureLayer() {
    m_pEraser = loadSprite("mouth.png");
    if (m_pEraser) m_pEraser->setBlendFunc(BlendFunc::erase());
}

void ManualWashCarScene::buildButtons() {
    // Back in the top-left corner, next in the top-right at the same height (layout() puts them).
    m_pNextItem = MenuItemImage::create("next1.png", "next2.png", [this](Ref* sender) { OnNextMenuClick(sender); });
    m_pBackItem = MenuItemImage::create("back_1.png", "back_2.png", [this](Ref* sender) { OnBackClick(sender); });
    Menu* menu = Menu::createWithItems({m_pNextItem, m_pBackItem});
    menu->setPosition(0, 0);
    m_pUILayer->addChild(menu);
}

void ManualWashCarScene::composeCover(RenderTexture* over, const Rect& region) {
    if (!m_pCoverTexture) return;
    composeCarCover(m_tCar, over, region);
    limitUnderCover(m_pCarNode);
    if (m_pShownCar) m_pShownCar->coverComposed(region);
}

void ManualWashCarScene::letShownCarGo() {
    if (!m_pShownCar) return;
    m_pShownCar->remove();
    m_pShownCar = nullptr;
}

void ManualWashCarScene::erase(RenderTexture* rt, Vec2 p) {
    if (!rt || !m_pEraser) return;
    rt->begin();
    m_pEraser->setPosition(p);
    m_pEraser->visit();
    rt->end();
    if (m_pShownCar && (rt == m_pCoverTexture || rt == m_pDirtTextureA || rt == m_pDirtTextureB))
        m_pShownCar->changed(m_pEraser->boundingBox());
    if (rt == m_pDirtTextureA) m_dirtCountA.touched(m_pEraser->boundingBox());
    else if (rt == m_pDirtTextureB) m_dirtCountB.touched(m_pEraser->boundingBox());
    if (rt != m_pCoverTexture) return;
    limitUnderCover(m_pCarNode);
    // What opens the cover rinses the foam baked into it there.
    if (m_pFoamLeft) {
        m_pFoamLeft->begin();
        m_pEraser->visit();
        m_pFoamLeft->end();
        m_foamCount.touched(m_pEraser->boundingBox());
    }
}

void ManualWashCarScene::leaveFoam(Vec2 p) {
    if (!m_pFoamTexture || !m_pEraser) return;
    if (!m_pFoamLeft) {
        const Size size = m_pFoamTexture->getSprite()->getContentSize();
        // Only counted, never shown: a pixel a point is enough, and a sixteenth of the memory.
        m_pFoamLeft = RenderTexture::create(int(size.width), int(size.height), 1);
        if (!m_pFoamLeft) return;
        m_foamCount.start(m_pFoamLeft.get(), 24);
    }
    m_pFoamLeft->begin();
    m_pEraser->setPosition(p);
    m_pEraser->setBlendFunc(BlendFunc::premultiplied());
    m_pEraser->visit();
    m_pEraser->setBlendFunc(BlendFunc::erase());
    // Only on the car, and only where this stroke went: the rest was kept to it before.
    if (m_pBodyMask) {
        Renderer::instance().pushClip(m_pEraser->boundingBox());
        m_pBodyMask->visit();
        Renderer::instance().popClip();
    }
    m_pFoamLeft->end();
    m_foamCount.touched(m_pEraser->boundingBox());
}

void ManualWashCarScene::onExit() {
    // The car node goes on to the next station whole.
    finishBake();
    letShownCarGo();
    unlimitUnderCover(m_pCarNode);
    SHStageScene::onExit();
}

KXTouchableSprite* ManualWashCarScene::getTool(int t) const {
    switch (t) {
        case kSprayer: return m_pPenWu;
        case kWaterGun: return m_pShuiQiang;
        case kBrush: return m_pShuaZi;
        case kSponge: return m_pHaiMian;
        case kCloth: return m_pMaBu;
        default: return nullptr;
    }
}

MenuItem* ManualWashCarScene::getToolItem(int t) const { return m_tToolBar.item(Tool(t)); }

Vec2 ManualWashCarScene::restPosition(int t) const {
    const float x = (t == kSponge || t == kCloth) ? 0.82f : 0.8f;
    // Clear of the tool bar (grown on short windows), so a tool's tip is never under a button.
    // The whole picture, not only its tip: the brush is held low and would reach up over the bar.
    constexpr float kBelowBar = 8;
    float y = 0.8f * m_tDesignSize.height;
    float above = 0;
    if (const KXTouchableSprite* tool = getTool(t))
        above = (1 - tool->getAnchorPoint().y) * tool->getContentSize().height * tool->getScaleY();
    if (m_tToolBar.bottom() > 0) y = std::min(y, m_tToolBar.bottom() - kBelowBar - above);
    return Vec2(x * m_tDesignSize.width, y);
}

KXTouchableSprite* ManualWashCarScene::makeTool(const char* file, Vec2 anchor) {
    KXTouchableSprite* tool = KXTouchableSprite::spriteWithFileName(file);
    if (!tool) {
        logOnce(std::string("manualwash:") + file, "manual wash: missing picture %s", file);
        return nullptr;
    }
    // The anchor is the tool's working point: didMoveSprite() erases at the sprite's position, so
    // changing an anchor moves the spot that gets cleaned.
    tool->setAnchorPoint(anchor);
    // Half a width beyond the right edge, so a new tool slides into view on its first use.
    tool->setPosition(1.5f * m_tDesignSize.width, 0.8f * m_tDesignSize.height);
    tool->setDelegate(this);
    tool->setTouchEnabled(true);
    m_pToolLayer->addChild(tool, 20);
    return tool;
}

void ManualWashCarScene::initPenWu() { m_pPenWu = makeTool("penwuD.png", Vec2(0.113f, 0.758f)); }
void ManualWashCarScene::initShuiGuan() { m_pShuiQiang = makeTool("shuiqiangD.png", Vec2(0, 0.944f)); }
void ManualWashCarScene::initShuaZi() { m_pShuaZi = makeTool("xilunD.png", Vec2(0.269f, 0.717f)); }
void ManualWashCarScene::initHaiMian() { m_pHaiMian = makeTool("haimianD.png", Vec2(0.5f, 0.6667f)); }
void ManualWashCarScene::initMaBu() { m_pMaBu = makeTool("maojinD.png", Vec2(0.56f, 0.8f)); }

// The tag of a tool's slide, so grabbing the tool can stop it.
static constexpr int kToolMoveTag = 7001;
// Marks the delayed start of the spray, so that a release can still cancel it.
static constexpr int kWaterEffectTag = 7002;

// Sends every tool made so far off to the right, the chosen one included; the caller then starts
// that one's move to rest.
void ManualWashCarScene::showToolAnimation() {
    for (int t = kSprayer; t <= kCloth; ++t) {
        if (KXTouchableSprite* tool = getTool(t)) {
            Action* away = MoveTo::create(0.3f, Vec2(2 * m_tDesignSize.width, 0.8f * m_tDesignSize.height));
            away->setTag(kToolMoveTag);
            tool->runAction(away);
        }
    }
}

void ManualWashCarScene::setHintsVisible(bool visible) {
    for (Sprite* hint : {m_pWheelHint1, m_pWheelHint2, m_pWheelHint3})
        if (hint) hint->setVisible(visible);
}

void ManualWashCarScene::removeHints() {
    // Clearing the pointers makes a second call do nothing, which leaveTo() needs because it calls
    // this before testing m_bLeaving.
    for (Sprite** hint : {&m_pWheelHint1, &m_pWheelHint2, &m_pWheelHint3}) {
        if (*hint) (*hint)->removeFromParentAndCleanup(true);
        *hint = nullptr;
    }
}

void ManualWashCarScene::selectToolMenuItemMenuCallFunc(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item || m_bLeaving) return;
    AudioEngine::instance().playEffect("sub_button.wav");
    m_nSelectedTool = m_tToolBar.toolOf(item);

    if (m_pToolHighlight) {
        m_pToolHighlight->setVisible(false);
        if (m_pSelectedToolItem) m_pToolHighlight->removeFromParentAndCleanup(true);
        m_pToolHighlight->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
        item->addChild(m_pToolHighlight, 6);
        m_pToolHighlight->setVisible(true);
        m_pToolHighlight->setOpacity(0);
        m_pToolHighlight->runAction(FadeIn::create(0.3f));
    }
    m_pSelectedToolItem = item;
    setHintsVisible(false);

    if (!getTool(m_nSelectedTool)) {
        switch (m_nSelectedTool) {
            case kSprayer: initPenWu(); break;
            case kWaterGun: initShuiGuan(); break;
            case kBrush: initShuaZi(); break;
            case kSponge: initHaiMian(); break;
            case kCloth: initMaBu(); break;
            default: break;
        }
    }
    showToolAnimation();
    if (KXTouchableSprite* tool = getTool(m_nSelectedTool)) {
        // Started after the slide away, so this move wins on the chosen tool.
        Action* toRest = MoveTo::create(0.3f, restPosition(m_nSelectedTool));
        toRest->setTag(kToolMoveTag);
        tool->runAction(toRest);
    }
    if (m_nSelectedTool == kBrush) setHintsVisible(true);
}

KXTouchableSprite* ManualWashCarScene::pickUpTool(MenuItem* item, Touch* touch) {
    if (!item || m_bLeaving) return nullptr;
    selectToolMenuItemMenuCallFunc(item);
    // The tool is looked up only after the selection, which may just have created it.
    KXTouchableSprite* tool = getTool(m_nSelectedTool);
    return tool && tool->grab(touch) ? tool : nullptr;
}

long ManualWashCarScene::dirtPixels() {
    // Counting starts with the first call, which didStartMovingSprite() makes before anything has
    // been erased.
    if (!m_dirtCountA.started()) m_dirtCountA.start(m_pDirtTextureA, 24);
    if (!m_dirtCountB.started()) m_dirtCountB.start(m_pDirtTextureB, 24);
    return m_dirtCountA.count() + m_dirtCountB.count();
}

long ManualWashCarScene::foamPixels() { return m_foamCount.count(); }

bool ManualWashCarScene::looksClean() {
    const long start = std::max(0L, m_nDirtAtStart);
    return dirtPixels() * 50 <= start && foamPixels() * 50 <= start;
}

void ManualWashCarScene::rewardIfClean() {
    if (m_bRewarded || m_nDirtAtStart <= 0 || !looksClean()) return;
    m_bRewarded = true;
    wipeWhatIsLeft();
    SHReward::show(this, Vec2(m_tDesignSize.width * 0.5f, m_tDesignSize.height * 0.6f), 50);
}

// The count that judges the car clean lets a fiftieth of the dirt and every faint film through;
// the child sees both on the doors, so once the car counts as clean it also looks it.
void ManualWashCarScene::wipeWhatIsLeft() {
    // Finishing a release's bake here would do its bands in one frame: the wipe waits for them.
    if (isBaking()) {
        m_bWipeAfterBake = true;
        return;
    }
    for (RenderTexture* layer : {m_pDirtTextureA, m_pDirtTextureB, m_pFoamLeft.get()}) {
        if (!layer) continue;
        layer->clear(0, 0, 0, 0);
        const Size size = layer->getSprite()->getContentSize();
        const Rect all(0, 0, size.width, size.height);
        if (layer == m_pDirtTextureA) m_dirtCountA.touched(all);
        else if (layer == m_pDirtTextureB) m_dirtCountB.touched(all);
        else m_foamCount.touched(all);
    }
    composeCover(nullptr);
}

void ManualWashCarScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    finishBake();
    if (m_nDirtAtStart < 0) m_nDirtAtStart = dirtPixels();
    // The finger owns the tool now: a slide still running would pull it out from under it.
    while (sprite->getActionByTag(kToolMoveTag)) sprite->stopActionByTag(kToolMoveTag);
    if (sprite == m_pShuaZi) {
        setHintsVisible(false);
    } else if (sprite == m_pPenWu) {
        penWuEffect(0);
        m_tToolSound.moved("spray_loop.wav", true);
    } else if (sprite == m_pShuiQiang) {
        m_nShowerSoundId = AudioEngine::instance().playEffect("shower.mp3");
        schedule(&ManualWashCarScene::soundLinYuSchedule, 5.0f);
        Action* spray = Sequence::create(DelayTime::create(0), CallFunc::create([this] { waterEffect(); }));
        spray->setTag(kWaterEffectTag);
        m_pShuiQiang->runAction(spray);
    } else if (sprite == m_pHaiMian) {
        if (m_pFoamTexture) m_pFoamTexture->setVisible(true);
    }
}

void ManualWashCarScene::didMoveSprite(KXTouchableSprite* sprite) {
    finishBake();
    const Vec2 u = convert(m_pToolLayer, sprite->getPosition(), m_pCarNode);
    if (sprite == m_pPenWu) {
        erase(m_pCoverTexture, u);
        erase(m_pDirtTextureA, u);
    } else if (sprite == m_pShuiQiang) {
        const float top = 0.83f * m_tDesignSize.height;
        if (sprite->getPositionY() > top) sprite->setPositionY(top);
        if (!m_pEraser) return;
        const Vec2 p(u.x - m_pEraser->getContentSize().width / 2, u.y);
        m_pEraser->setScale(1.6f);
        erase(m_pCoverTexture, p);
        erase(m_pDirtTextureB, p);
        m_pEraser->setScale(1.0f);
    } else if (sprite == m_pHaiMian || sprite == m_pMaBu) {
        const Size s = sprite->getContentSize();
        const Vec2 pos = sprite->getPosition();
        const float ax = sprite == m_pHaiMian ? 0.5f : 0.82f, ay = sprite == m_pHaiMian ? 0.6667f : 0.8f;
        dropsDisAppear(Rect(pos.x - ax * s.width, pos.y - ay * s.height, s.width, s.height));
        m_tToolSound.moved(sprite == m_pHaiMian ? "sponge.wav" : "cloth.wav");
        erase(m_pCoverTexture, u);
        erase(m_pDirtTextureB, u);
        if (sprite == m_pHaiMian) leaveFoam(u);
    } else if (sprite == m_pShuaZi) {
        m_tToolSound.moved("brush.wav");
        const Vec2 pos = sprite->getPosition();
        erase(m_pTyreTexture2, convert(m_pToolLayer, pos, m_pWheel2));
        erase(m_pTyreTexture1, convert(m_pToolLayer, pos, m_pWheel1));
        if (CarWheels::threeAxle(m_nCarNumber)) erase(m_pTyreTexture3, convert(m_pToolLayer, pos, m_pWheel3));
    }
}

void ManualWashCarScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    rebakeCover();
    m_tToolSound.stop();
    rewardIfClean();
    if (sprite == m_pPenWu) {
        unschedule(&ManualWashCarScene::penWuEffect);
        sprite->setPosition(restPosition(kSprayer));
        sprite->removeAllChildrenWithCleanup(true);
    } else if (sprite == m_pShuiQiang) {
        AudioEngine::instance().stopEffect(m_nShowerSoundId);
        unschedule(&ManualWashCarScene::soundLinYuSchedule);
        // A release in the grab's own frame must not leave the spray to start afterwards.
        sprite->stopActionByTag(kWaterEffectTag);
        moveShuizhu();
        dropsAppears();
        sprite->setPosition(restPosition(kWaterGun));
        sprite->removeAllChildrenWithCleanup(true);
    } else if (sprite == m_pShuaZi) {
        sprite->setPosition(restPosition(kBrush));
    } else if (sprite == m_pHaiMian) {
        // The foam still to be baked shows until it is.
        if (m_pFoamTexture && isBaking()) m_bHideFoamAfterBake = true;
        else if (m_pFoamTexture) m_pFoamTexture->setVisible(false);
        sprite->setPosition(restPosition(kSponge));
    }
}

void ManualWashCarScene::OnNextMenuClick(Ref*) { leaveTo(true); }
void ManualWashCarScene::OnBackClick(Ref*) { leaveTo(false); }

void ManualWashCarScene::leaveTo(bool next) {
    removeHints();
    AudioEngine::instance().playEffect("sub_button.wav");
    moveShuizhu();
    leaveOnce(next ? &ManualWashCarScene::goNext : &ManualWashCarScene::goBack);
}

void ManualWashCarScene::goNext(float) {
    // The cover shows the car as it is now: the picture of it goes before the next station comes.
    finishBake();
    letShownCarGo();
    letBackdropGo(this);
    GameSharedService::getGameInstance()->m_tCarProgress.washed = true;
    // The interior is made in the fade's dark middle, once the wash and its pictures have gone:
    // the two stations' pictures would otherwise make the game's largest moment of memory.
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, [] { return CleanInTruckScene::scene(); }));
}

void ManualWashCarScene::goBack(float) {
    finishBake();
    letShownCarGo();
    letBackdropGo(this);
    if (Scene* back = SelectCarScene::scene())
        Director::getInstance()->replaceScene(TransitionSlideInR::create(0.3f, back));
}

int ManualWashCarScene::getRandom(int low, int high) { return WaterDrops::random(low, high); }

void ManualWashCarScene::dropsAppears() {
    WaterDrops::appear(m_pCarNode, m_pCarSprite ? m_pCarSprite->getContentSize() : Size(),
                       [this](const char* file) { return loadSprite(file); });
}

void ManualWashCarScene::dropsDisAppear(const Rect& rect) {
    WaterDrops::wipe(m_pCarNode, rect, m_pToolLayer, m_pFadingDrops, [this](Node* n) { removeElement(n); });
}

void ManualWashCarScene::removeElement(Node* node) { WaterDrops::remove(node, m_pFadingDrops); }

void ManualWashCarScene::moveShuizhu() { WaterDrops::removeAll(m_pCarNode, m_pFadingDrops); }

void ManualWashCarScene::waterEffect() {
    ManualWashEffects::spray(m_pShuiQiang, [this](const char* file) { return loadSprite(file); });
}

void ManualWashCarScene::penWuEffect(float) {
    if (!m_pPenWu) return;
    AudioEngine::instance().playEffect("ranfa.mp3");
    ManualWashEffects::puff(m_pPenWu);
    // Already scheduled: only the interval is kept, so one timer runs while the sprayer is held.
    schedule(&ManualWashCarScene::penWuEffect, 0.7f);
}

void ManualWashCarScene::soundLinYuSchedule(float) {
    m_nShowerSoundId = AudioEngine::instance().playEffect("shower.mp3");
}

// The manual wash's cover baked again after a stroke: over what the tools opened, the car, both
// dirt layers and the old cover (with the released foam) are composed into it once more. A large
// opening is done a band of rows at a time, the first at the release and one a frame after it.
namespace {
// The re-bake's scratch picture's height in bands of a quarter of the cover's width: narrower
// openings take more bands, each as cheap.
constexpr float kBakeTextureBands = 4;
}  // namespace

RenderTexture* ManualWashCarScene::bakeTexture() {
    if (m_pBakeTexture || !m_pCoverTexture) return m_pBakeTexture.get();
    const Size cover = m_pCoverTexture->getSprite()->getContentSize();
    const float scale = m_pCoverTexture->getPixelScale();
    const float rows = std::ceil(kBakeTextureBands * m_fBakeBandPixels / (cover.width * scale * scale));
    m_pBakeTexture = RenderTexture::create(int(cover.width), int(std::min(cover.height, rows)), scale);
    return m_pBakeTexture.get();
}

void ManualWashCarScene::rebakeCover() {
    finishBake();
    if (!m_pCoverTexture || !bakeTexture()) return;
    // What the tools opened: elsewhere the old cover lies over the foam too, so baking the
    // released foam changes nothing there.
    const Rect region = m_pCoverTexture->getChangedRect();
    if (region.size.width <= 0 || region.size.height <= 0) return;  // nothing changed
    // Whole points, so the clear and the drawing cover the same pixels.
    const float x0 = std::floor(region.minX()), y0 = std::floor(region.minY());
    m_tBakeLeft = Rect(x0, y0, std::ceil(region.maxX()) - x0, std::ceil(region.maxY()) - y0);
    bakeBand();
    if (isBaking()) schedule(&ManualWashCarScene::continueBake);
}

void ManualWashCarScene::bakeBand() {
    if (!isBaking()) return;
    RenderTexture* bake = m_pBakeTexture.get();
    // Whole rows of points from the top, as many as the budget and the scratch picture hold.
    const float scale = m_pCoverTexture->getPixelScale();
    const float fit = std::floor(m_fBakeBandPixels / (m_tBakeLeft.size.width * scale * scale));
    const float rows = std::clamp(std::min(fit, bake->getSprite()->getContentSize().height), 1.0f, m_tBakeLeft.size.height);
    const Rect band(m_tBakeLeft.minX(), m_tBakeLeft.maxY() - rows, m_tBakeLeft.size.width, rows);
    m_tBakeLeft.size.height -= rows;
    if (m_tBakeLeft.size.height <= 0) m_tBakeLeft = Rect();
    // A band above the scratch picture's top lands on its top rows: the cover and the foam are
    // drawn moved down by whole points, and the scratch picture is put back over the band.
    const Size bakeSize = bake->getSprite()->getContentSize();
    const Vec2 down(0, std::max(0.0f, band.maxY() - bakeSize.height));
    bake->setPosition(Vec2(bakeSize.width / 2, down.y + bakeSize.height / 2));
    bake->beginWithClear(0, 0, 0, 0, Rect(band.minX(), band.minY() - down.y, band.size.width, rows));
    for (RenderTexture* layer : {m_pFoamTexture, m_pCoverTexture}) {
        if (!layer) continue;  // the foam draws nothing unless released foam waits
        const Vec2 at = layer->getPosition();
        layer->setPosition(at - down);
        layer->visit();
        layer->setPosition(at);
    }
    bake->end();
    composeCover(bake, band);
    if (isBaking()) {
        // The rows still to do go on showing the layers under the cover.
        m_pCoverTexture->markChanged(m_tBakeLeft);
        limitUnderCover(m_pCarNode);
    } else {
        if (m_bHideFoamAfterBake) {
            m_bHideFoamAfterBake = false;
            if (m_pFoamTexture) m_pFoamTexture->setVisible(false);
        }
        if (m_bWipeAfterBake) {
            m_bWipeAfterBake = false;
            wipeWhatIsLeft();
        }
    }
}

void ManualWashCarScene::continueBake(float) {
    bakeBand();
    if (!isBaking()) unschedule(&ManualWashCarScene::continueBake);
}

void ManualWashCarScene::finishBake() {
    if (!isBaking()) return;  // every move asks
    while (isBaking()) bakeBand();
    unschedule(&ManualWashCarScene::continueBake);
}

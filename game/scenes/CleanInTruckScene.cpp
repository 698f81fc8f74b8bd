#include "game/scenes/CleanInTruckScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHReward.h"
#include "game/support/SHStationPictures.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"
#include "game/scenes/InteriorGlass.h"
#include "game/scenes/OilScene.h"

using namespace engine;

namespace {
constexpr int kToolReturnTag = 571;
}  // namespace

const char* const rubishPi[12] = {"he.png",   "hed.png", "hed1.png", "hed2.png", "jzp.png", "jzpd.png",
                                  "jzpd1.png", "th.png",  "xj.png",   "xjd.png",  "xyt.png", "zt.png"};

Scene* CleanInTruckScene::scene() {
    Scene* scene = beginStationScene();
    if (CleanInTruckScene* layer = create()) layer->addToScene(scene);
    return scene;
}

CleanInTruckScene* CleanInTruckScene::create() { return createStation<CleanInTruckScene>(); }

CleanInTruckScene::~CleanInTruckScene() = default;

bool CleanInTruckScene::init() {
    if (!SHStageScene::init()) return false;
    setStationName("interior", "interior cleaning");
    showBanner(BannerEdge::kNone);
    SHUtilities::scaleLayerToMiddleBottom(this, m_tDesignSize);
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;

    m_pRubbish.clear();
    m_pSuckedRubbish.clear();

    m_nInteriorNumber = int(lrand48() % 4) + 1;
    char interior[32];
    std::snprintf(interior, sizeof interior, "cn%d.png", m_nInteriorNumber);
    m_pInteriorSprite = loadSprite(interior);
    // An empty picture keeps the drawing order (rubbish and cloth above it) and the rest of the station.
    if (!m_pInteriorSprite) m_pInteriorSprite = Sprite::create();
    m_pInteriorSprite->setPosition(w / 2, h / 2);
    addChild(m_pInteriorSprite, 0);
    // Below the dirt: the interior running on past the edges, and the world behind the glass.
    char bleed[32];
    std::snprintf(bleed, sizeof bleed, "cn%d_bleed.png", m_nInteriorNumber);
    m_pBleed = SHUtilities::addBleed(this, bleed, m_tDesignSize, -11);
    Sprite* view = SHUtilities::spriteOrEmpty("cn_view.png");
    view->setPosition(w / 2, h - 70);  // the windscreen's box, 22..118 from the top
    addChild(view, -10);
    m_pView = view;

    m_pXiChenQi = KXTouchableSprite::spriteWithFileName("xcq.png");
    if (m_pXiChenQi) {
        m_pXiChenQi->setAnchorPoint(Vec2(0.5f, 0.95f));  // the nozzle
        // Parked on the floor between the seats, where it hides no rubbish.
        m_pXiChenQi->setPosition(w / 2, h / 2);
        m_tVacuumRest = m_pXiChenQi->getPosition();
        m_pXiChenQi->setDelegate(this);
        addChild(m_pXiChenQi, 20);
    } else {
        logOnce("interior-no-vacuum", "interior cleaning: missing picture xcq.png, no vacuum cleaner");
    }

    initRenderTextureLayer();

    // The draws happen whether or not a picture loads, so later random choices stay the same.
    drawDirt(m_pDirtTextureA, (lrand48() % 2 == 1) ? "wuzi-2.png" : "wuzi-1.png");
    const char* dirtB = "wuzi-4.png";
    if (lrand48() % 3 != 0) dirtB = (lrand48() % 3 == 1) ? "wuzi.png" : "wuzi-3.png";
    drawDirt(m_pDirtTextureB, dirtB);
    Rect band;
    const std::vector<uint8_t> glass = seenThroughGlass(&band);
    m_glassDirtA.start(m_pDirtTextureA, 24, glass);
    m_glassDirtB.start(m_pDirtTextureB, 24, glass);
    m_nGlassDirtAtStart = glassDirtPixels();
    // The band of the windscreen: above and below it the interior picture is opaque, so the view
    // and the dirt show nowhere else; there the glass shows them as one picture.
    m_pGlass = InteriorGlass::create(band, {m_pBleed}, {m_pView, m_pDirtTextureB, m_pDirtTextureA});
    if (m_pGlass) addChild(m_pGlass, -2);

    initCheTaiRubbish();
    initCheZuoRubbish();
    initMaBu();
    initNextButton();

    // Idle: the hand takes the vacuum to the next piece of rubbish, then the cloth to the glass.
    addChild(SHIdleHint::create([this](Vec2& from, Vec2& to) {
        for (const RefPtr<Sprite>& item : m_pRubbish) {
            if (!m_pXiChenQi || isSucked(item.get())) continue;
            from = m_pXiChenQi->getPosition();
            to = item->getPosition();
            return true;
        }
        if (!m_pMaBu) return false;
        from = m_pMaBu->getPosition();
        to = Vec2(0.5f * m_tDesignSize.width, 0.7f * m_tDesignSize.height);
        return true;
    }), 100);
    layout();
    return true;
}

void CleanInTruckScene::layout() {
    SHUtilities::scaleLayerToMiddleBottom(this, m_tDesignSize);
    SHStationPictures::showBleed(m_pBleed, m_tDesignSize);
    placeTopCorner(m_pNextItem, true);
    placeSeatRubbish();
}

void CleanInTruckScene::initRenderTextureLayer() {
    const int w = int(m_tDesignSize.width), h = int(m_tDesignSize.height);
    // Under the interior picture, so the dirt shows only through its transparent windows.
    auto make = [&](int z) {
        RenderTexture* rt = RenderTexture::create(w, h);
        if (!rt) return rt;
        rt->setAnchorPoint(Vec2(0.5f, 0.5f));
        rt->setPosition(w / 2.0f, h / 2.0f);
        addChild(rt, z);
        return rt;
    };
    m_pDirtTextureA = make(-3);
    m_pDirtTextureB = make(-4);

    m_pEraser = loadSprite("mouth.png");
    if (m_pEraser) m_pEraser->setBlendFunc(BlendFunc::erase());
}

void CleanInTruckScene::drawDirt(RenderTexture* into, const char* file) {
    Sprite* dirt = loadSprite(file);
    if (!dirt) return;
    dirt->setAnchorPoint(Vec2(0.5f, 1));
    dirt->setPosition(m_tDesignSize.width / 2, m_tDesignSize.height);
    if (into) {
        into->begin();
        dirt->visit();
        into->end();
    }
    // Drawn once and never again (a lost context brings the layer's own pixels back): the
    // picture goes now, not with the station (6 MB at four pixels a point, while the station
    // before may still be on the screen).
    TextureCache::instance().removeTexture(dirt->getTexture());
    dirt->setTexture(nullptr);
}

Sprite* CleanInTruckScene::addRubbish() {
    const char* file = rubishPi[lrand48() % 12];
    Sprite* item = loadSprite(file);
    // An empty item keeps the count and the positions of all the others.
    if (!item) item = Sprite::create();
    addChild(item, 0);
    m_pRubbish.emplace_back(item);
    return item;
}

void CleanInTruckScene::initCheTaiRubbish() {
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;
    Sprite* first = addRubbish();
    const float y = 0.65f * h;
    first->setPosition(0.4f * w, y);
    addRubbish()->setPosition(0.6f * w, y);
    Sprite* third = addRubbish();
    long r = lrand48();
    third->setPosition(w * (0.7f + float(r % 10) * 0.01f), y);
    Sprite* fourth = addRubbish();
    r = lrand48();
    fourth->setPosition(w * (0.85f + float(r % 10) * 0.01f), y);
}

void CleanInTruckScene::initCheZuoRubbish() {
    const float w = m_tDesignSize.width, h = m_tDesignSize.height;
    // The first interior has deeper seats, so its rubbish may lie higher up.
    const long m = m_nInteriorNumber == 1 ? 15 : 9;
    m_tSeatDrawn.clear();
    for (int seat = 0; seat < 2; ++seat) {
        for (int i = 0; i < kSeatRubbish; ++i) {
            addRubbish();
            const long ry = lrand48();
            const long rx = lrand48();
            const float y = h * (float(ry % m) * 0.01f);
            const float dx = float(rx % 25) * 0.01f;
            m_tSeatDrawn.emplace_back(seat == 0 ? w * (0.08f + dx) : w * (0.92f - dx), y);
        }
    }
}

void CleanInTruckScene::placeSeatRubbish() {
    const float nozzle = lowestNozzleY(), bottom = bottomEdgeY();
    for (std::size_t i = 0; i < m_tSeatDrawn.size(); ++i) {
        Sprite* item = m_pRubbish[kDashboardRubbish + i].get();
        if (isSucked(item)) continue;  // on its way into the nozzle, or gone
        // The nozzle sucks within twice an item's height of it, so the item may lie that much
        // lower than the nozzle goes (and a little higher, so the lowest reach still takes it).
        const float itemH = item->getContentSize().height;
        const float reached = nozzle + 2 - 2 * itemH;
        const float whole = bottom + item->getAnchorPoint().y * itemH + 1;
        item->setPosition(m_tSeatDrawn[i].x, std::max({m_tSeatDrawn[i].y, reached, whole}));
    }
}

float CleanInTruckScene::bottomEdgeY() const {
    return convertToNodeSpace(Director::getInstance()->getVisibleOrigin()).y;
}

Vec2 CleanInTruckScene::vacuumGrip() const {
    if (!m_pXiChenQi) return Vec2();
    const Size s = m_pXiChenQi->getContentSize();
    return m_pXiChenQi->convertToWorldSpace(Vec2(s.width / 2, kVacuumGrip * s.height));
}

float CleanInTruckScene::lowestNozzleY() const {
    if (!m_pXiChenQi) return -1e9f;
    const float h = m_pXiChenQi->getContentSize().height;
    const float nozzleAboveGrip = (m_pXiChenQi->getAnchorPoint().y - kVacuumGrip) * h;
    // A child holds it by the canister, and a phone keeps the window's bottom tenth for its
    // gesture bar: the nozzle stops that far above the band.
    const float held = convertToNodeSpace(Vec2(0, frame().reachBottom())).y + nozzleAboveGrip;
    // A dragged tool also keeps kMinOnScreen window points of its picture (or half) above the
    // bottom edge. On a short window this station is scaled down, so those points reach higher
    // in ours than on a 3:2 one.
    const float worldHeight = convertToWorldSpace(Vec2(0, h)).y - convertToWorldSpace(Vec2(0, 0)).y;
    const float keep = std::min(KXTouchableSprite::kMinOnScreen, worldHeight / 2);
    const float top = convertToNodeSpace(Vec2(0, Director::getInstance()->getVisibleOrigin().y + keep)).y;
    return std::max(held, top - (1 - m_pXiChenQi->getAnchorPoint().y) * h);
}

void CleanInTruckScene::initMaBu() {
    m_pMaBu = KXTouchableSprite::spriteWithFileName("maojinD.png");
    if (!m_pMaBu) {
        logOnce("interior-no-cloth", "interior cleaning: missing picture maojinD.png, no cloth");
        return;
    }
    // On the windscreen just above the dashboard's rubbish, clear of the next button.
    m_pMaBu->setPosition(0.77f * m_tDesignSize.width, 0.88f * m_tDesignSize.height);
    m_pMaBu->setAnchorPoint(Vec2(0.56f, 0.8f));
    m_tClothRest = m_pMaBu->getPosition();
    m_pMaBu->setDelegate(this);
    m_pMaBu->setTouchEnabled(true);
    addChild(m_pMaBu, 1);  // after the rubbish, and over the stars
}

void CleanInTruckScene::initNextButton() {
    // In the top-right corner (layout() puts it).
    m_pNextItem = MenuItemImage::create("next1.png", "next2.png", [this](Ref* sender) { OnNextMenuClick(sender); });
    Menu* menu = Menu::createWithItems({m_pNextItem});
    menu->setPosition(0, 0);
    addChild(menu, 8);
}

bool CleanInTruckScene::isSucked(const Sprite* item) const {
    return std::any_of(m_pSuckedRubbish.begin(), m_pSuckedRubbish.end(),
                       [item](const RefPtr<Sprite>& s) { return s.get() == item; });
}

Vec2 CleanInTruckScene::restPosition(const KXTouchableSprite* tool) const {
    return tool && tool == m_pMaBu ? m_tClothRest : m_tVacuumRest;
}

void CleanInTruckScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    // A tool grabbed on its way back follows the finger, not the glide.
    if (sprite) sprite->stopActionByTag(kToolReturnTag);
    if (sprite != m_pXiChenQi) return;
    m_nCleanerSoundId = AudioEngine::instance().playEffect("cleaner.wav");
    schedule(&CleanInTruckScene::soundXiChenQiSchedule, 3.0f);
}

void CleanInTruckScene::soundXiChenQiSchedule(float) {
    m_nCleanerSoundId = AudioEngine::instance().playEffect("cleaner.wav");
}

void CleanInTruckScene::didMoveSprite(KXTouchableSprite* sprite) {
    if (sprite == m_pXiChenQi)
        suckRubbishAt(sprite->getPosition());
    else if (sprite == m_pMaBu) {
        wipeAt(sprite->getPosition());
        m_tClothSound.moved("cloth.wav");
    }
}

void CleanInTruckScene::suckRubbishAt(Vec2 nozzle) {
    for (const RefPtr<Sprite>& held : m_pRubbish) {
        Sprite* item = held.get();
        if (isSucked(item)) continue;
        // Four times the item's size about its centre, so a child need not aim exactly.
        const Vec2 p = item->getPosition();
        const Size s = item->getContentSize();
        const Rect box(p.x - 2 * s.width, p.y - 2 * s.height, 4 * s.width, 4 * s.height);
        if (!box.containsPoint(nozzle)) continue;
        item->runAction(Spawn::create(MoveTo::create(0.3f, nozzle), ScaleTo::create(0.3f, 0)));
        m_pSuckedRubbish.push_back(held);
        playActionSound("suck.wav");
    }
    rewardIfClean();
}

std::vector<uint8_t> CleanInTruckScene::seenThroughGlass(Rect* band) const {
    if (!m_pDirtTextureA || !m_pInteriorSprite) return {};
    // The interior drawn alone at the dirt's size, a pixel a point: where it is clear, the dirt
    // shows. (At the window's density the picture and its copy would take some 20 MB at once,
    // while the station before may still be on the screen.)
    RefPtr<RenderTexture> alone(RenderTexture::create(int(m_tDesignSize.width), int(m_tDesignSize.height), 1));
    if (!alone) return {};
    alone->beginWithClear(0, 0, 0, 0);
    m_pInteriorSprite->visit();
    alone->end();
    const std::vector<uint8_t> px = alone->readPixels();
    std::vector<uint8_t> glass(px.size() / 4);
    for (std::size_t i = 0; i < glass.size(); ++i) glass[i] = px[4 * i + 3] < 128;
    // The rows where anything under the picture can show at all, a point more each side.
    const int wide = alone->getPixelsWide(), high = alone->getPixelsHigh();
    int low = high, top = -1;
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x)
            if (px[(std::size_t(y) * wide + x) * 4 + 3] < 255) {
                low = std::min(low, y), top = std::max(top, y);
                break;
            }
    if (top >= low) *band = Rect(0, float(std::max(0, low - 1)), float(wide), float(std::min(high, top + 2) - std::max(0, low - 1)));
    return glass;
}

long CleanInTruckScene::glassDirtPixels() { return m_glassDirtA.count() + m_glassDirtB.count(); }

bool CleanInTruckScene::glassClean() { return glassDirtPixels() * 50 <= m_nGlassDirtAtStart; }

void CleanInTruckScene::rewardIfClean() {
    if (m_bRewarded || m_pSuckedRubbish.size() != m_pRubbish.size() || !glassClean()) return;
    m_bRewarded = true;
    // Over the interior and its rubbish, under the cloth, the next button and the vacuum, which
    // stay in sight (the vacuum is parked right under the burst).
    SHReward::showInside(this, Vec2(m_tDesignSize.width * 0.5f, m_tDesignSize.height * 0.6f), 0);
}

void CleanInTruckScene::wipeAt(Vec2 p) {
    if (!m_pEraser) return;
    m_pEraser->setPosition(p);
    for (RenderTexture* rt : {m_pDirtTextureA, m_pDirtTextureB}) {
        if (!rt) continue;
        rt->begin();
        m_pEraser->visit();
        rt->end();
    }
    m_glassDirtA.touched(m_pEraser->boundingBox());
    m_glassDirtB.touched(m_pEraser->boundingBox());
    if (m_pGlass) m_pGlass->changed(m_pEraser->boundingBox());
}

void CleanInTruckScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    if (sprite == m_pMaBu) {
        m_tClothSound.stop();
        rewardIfClean();
    }
    if (sprite != m_pXiChenQi && sprite != m_pMaBu) return;
    // Wherever it was let go, the tool goes back to where the child first found it.
    Action* back = MoveTo::create(0.3f, restPosition(sprite));
    back->setTag(kToolReturnTag);
    sprite->runAction(back);
    if (sprite != m_pXiChenQi) return;
    unschedule(&CleanInTruckScene::soundXiChenQiSchedule);
    AudioEngine::instance().stopEffect(m_nCleanerSoundId);
}

void CleanInTruckScene::OnNextMenuClick(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    leaveOnce(&CleanInTruckScene::goNext);
}

void CleanInTruckScene::goNext(float) {
    GameSharedService::getGameInstance()->m_tCarProgress.interiorCleaned = true;
    Scene* next = OilScene::scene();
    if (next) Director::getInstance()->replaceScene(TransitionFade::create(0.3f, next));
}

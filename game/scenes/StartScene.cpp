/*
 * Builds the start screen once in init() and fits it to the window again on each layout(). Control
 * then passes from one handler to the next: onStart() slides the series menu up, the end of that
 * slide calls resetMenuEnabled(), and a tapped card reaches menuCallBack(), which replaces the
 * scene. The chosen series and the music flag live in GameSharedService, so they outlast this
 * layer. The placing code works in the points of m_tDesignSize, and the layers' scales carry them
 * to the window.
 */
#include "game/scenes/StartScene.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/action/Actions.h"
#include "engine/platform/Audio.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/ui/ControlButton.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/bridge/DDSpread.h"
#include "game/scenes/SelectCarScene.h"
#include "game/support/Constants.h"
#include "game/support/SHPlunkoSprite.h"
#include "game/support/SHStationPictures.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
// Series 3's cars are drawn lower on their card, so two of its icons sit a little higher.
constexpr std::array<std::array<float, 5>, 4> kCarIconHeights{{
    {0.77f, 0.61f, 0.48f, 0.34f, 0.19f},
    {0.77f, 0.61f, 0.48f, 0.34f, 0.19f},
    {0.77f, 0.63f, 0.48f, 0.34f, 0.21f},
    {0.77f, 0.61f, 0.48f, 0.34f, 0.19f},
}};

}  // namespace

Scene* StartScene::scene() {
    Scene* scene = beginStationScene("bg.png");
    // When create() gives null, the scene is still returned, without this layer.
    if (StartScene* layer = create()) layer->addToScene(scene);
    return scene;
}

StartScene* StartScene::create() { return createStation<StartScene>(); }

bool StartScene::init() {
    if (!SHStageScene::init()) return false;
    showBanner(BannerEdge::kNone);

    // These layers must exist before anchorLayers(), which scales all three of them.
    m_pBottomLayer = holdLayer(1);
    m_pLeftTopLayer = holdLayer(2);
    m_pRightTopLayer = holdLayer(3);
    // The layers are fitted before the floor is put down under the window's middle.
    anchorLayers();
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;

    Sprite* title = m_pTitle = SHUtilities::spriteOrEmpty("loadingtitle.png");
    title->setPosition(0.5f * W, 0.63f * H);
    title->setScale(0.1f);
    m_pBottomLayer->addChild(title, 1);
    // The end point and full size here are repeated as numbers in placePortal(), so change both
    // together.
    title->runAction(Spawn::create(MoveTo::create(0.3f, Vec2(0.5f * W, 0.77f * H)), ScaleTo::create(0.3f, 1.0f)));

    m_pFloor = SHUtilities::addFloor(this, H);

    buildMenus();

    // Without a button m_pPortal stays null, and placePortal() then leaves at its first check.
    if (ControlButton* portal = SHPlunkoSprite::createPortalButton([this] { openPlunkoClick(this); })) {
        const float faceWidth = portal->getPreferredSize().width;
        portal->setPosition(kSizeDevice.width - 0.7f * faceWidth, 0.78f * H);
        m_pRightTopLayer->addChild(portal, 1);
        m_pPortal = portal;
    }
    // Last, because layout() uses the play and music items and the bottom layer without checking
    // them for null.
    layout();
    return true;
}

void StartScene::anchorLayers() {
    SHUtilities::scaleLayerToMiddleBottom(m_pBottomLayer, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(this, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(m_pLeftTopLayer, m_tDesignSize);
    SHUtilities::scaleLayerToRightTop(m_pRightTopLayer, m_tDesignSize);
}

void StartScene::layout() {
    // First, since placePortal() and keepCardsInTheWindow() convert points through the layers'
    // transforms and would otherwise measure with the previous window's scale.
    anchorLayers();
    SHStationPictures::placeFloor(m_pFloor, this, m_tDesignSize.height);
    placeTopCorner(m_pMusicItem, false);
    // Back to full size before growing, so a second layout does not start from the growth of the
    // first.
    m_pPlayItem->setScale(1);
    SHUtilities::growToFinger(m_pPlayItem, frame().fitScale);
    placePortal();
    keepCardsInTheWindow();
}

void StartScene::keepCardsInTheWindow() {
    // The cards wait below the bottom edge. A window past the shapes the game is drawn for
    // (taller than 4:3, wider than 20:9) shows the design box with the station's bleed around
    // it, and the waiting cards would stand in that bleed: their layer draws inside the box only.
    const Rect window = frame().visible, all = Director::getInstance()->getFrameRectInPoints();
    // True when the whole frame reaches beyond the design box on at least one side: a frame from x
    // = -20 to 1044 round a box from 0 to 1024 is past it, an equal one is not.
    const bool past = all.minX() < window.minX() || all.minY() < window.minY() || all.maxX() > window.maxX() ||
                      all.maxY() > window.maxY();
    if (!past) {
        // Drops a clip that an earlier window shape may have left.
        m_pBottomLayer->clearVisitClip();
        return;
    }
    // The clip is given in the layer's own points, so the box is converted back through its scale.
    // Two opposite corners are enough as long as the layer is only scaled and moved, not rotated.
    const Vec2 low = m_pBottomLayer->convertToNodeSpace(window.origin);
    const Vec2 high = m_pBottomLayer->convertToNodeSpace(Vec2(window.maxX(), window.maxY()));
    m_pBottomLayer->setVisitClip(Rect(low.x, low.y, high.x - low.x, high.y - low.y));
}

// Works from the title's final place and not its current one, because the first call comes while
// the title is still small and about to move.
void StartScene::placePortal() {
    auto* portal = dynamic_cast<ControlButton*>(m_pPortal);
    if (!portal || !m_pTitle) return;
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;
    const Size face = portal->getPreferredSize();
    // Starts from the usual place each time, so a shift made for an earlier window is not kept.
    // The gap to the right edge is 0.7 - 0.5 = 0.2 of the button's width.
    portal->setPosition(W - 0.7f * face.width, 0.78f * H);
    // The title where it ends its flight in (0.5 w, 0.77 h at full size), in the portal's layer.
    const Size t = m_pTitle->getContentSize();
    const Vec2 titleTopRight = m_pRightTopLayer->convertToNodeSpace(
        m_pBottomLayer->convertToWorldSpace(Vec2(0.5f * W + t.width / 2, 0.77f * H + t.height / 2)));
    // Only the y of this point is used, so its x can be 0.
    const Vec2 titleBottom = m_pRightTopLayer->convertToNodeSpace(
        m_pBottomLayer->convertToWorldSpace(Vec2(0, 0.77f * H - t.height / 2)));
    // The button and the title share some height; edges that merely touch do not count.
    const bool level = portal->getPositionY() - face.height / 2 < titleTopRight.y &&
                       portal->getPositionY() + face.height / 2 > titleBottom.y;
    // With W = 1000 and a button 100 wide, the centre starts at 930 and the left edge at 880. A
    // title ending at 890 moves the centre to 940, just touching it; one ending at 930 would ask
    // for 980, but the button stops at 950 to stay inside the design width.
    if (level && portal->getPositionX() - face.width / 2 < titleTopRight.x)
        portal->setPositionX(std::min(W - face.width / 2, titleTopRight.x + face.width / 2));
}

void StartScene::buildMenus() {
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;

    // In the top-left corner (layout() puts it).
    m_pMusicItem = MenuItemImage::create("sound1.png", "sound2.png", [this](Ref* s) { musicItemClick(s); });
    Menu* musicMenu = Menu::createWithItems({m_pMusicItem});
    musicMenu->setPosition(0, 0);
    m_pLeftTopLayer->addChild(musicMenu, 5);
    // The flag is only read here; the item is put in its pressed look to match it.
    if (!GameSharedService::getGameInstance()->m_bMusicOn) {
        AudioEngine::instance().stopBackgroundMusic();
        m_pMusicItem->selected();
    }

    m_pPlayItem = MenuItemImage::create("play1.png", "play2.png", [this](Ref* s) { onStart(s); });
    m_pPlayItem->setPosition(0.5f * W, 0.37f * H);
    Menu* playMenu = Menu::createWithItems({m_pPlayItem});
    playMenu->setPosition(0, 0);
    m_pBottomLayer->addChild(playMenu, 10);

    buildSeriesCards();
}

void StartScene::buildSeriesCards() {
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;
    std::array<MenuItem*, 4> cards{};
    Size firstCard;
    for (int s = 0; s < 4; ++s) {
        const std::string file = "set" + std::to_string(s + 1) + ".png";
        MenuItem* card = MenuItemImage::create(file, file, [this](Ref* sender) { menuCallBack(sender); });
        card->setTag(kSeriesTagBase + s);
        // The first card's size places the icons on all four cards and sets how far below the edge
        // the menu waits, so the card pictures need to share one size.
        if (s == 0) firstCard = card->getContentSize();
        for (int k = 0; k < 5; ++k) {
            // Pictures are numbered straight through the series: s = 2, k = 0 gives 11, and s = 3,
            // k = 4 gives 20.
            Sprite* icon = SHUtilities::spriteOrEmpty("sl_che" + std::to_string(s * 5 + k + 1) + ".png");
            icon->setPosition(firstCard.width / 2, firstCard.height * kCarIconHeights[s][k]);
            card->addChild(icon, 1);
        }
        cards[s] = card;
    }
    m_pSeriesItem1 = cards[0];
    m_pSeriesItem2 = cards[1];
    m_pSeriesItem3 = cards[2];
    m_pSeriesItem4 = cards[3];

    m_pSeriesMenu = Menu::createWithItems({cards[0], cards[1], cards[2], cards[3]});
    // Out of sight until play is pressed: a card taller than 0.44 of the height would peek
    // above the bottom edge from 0.22 of it.
    m_pSeriesMenu->setPosition(0.5f * W, std::min(-0.22f * H, -0.5f * firstCard.height - 1));
    m_pBottomLayer->addChild(m_pSeriesMenu, 10);
    // A negative padding draws neighbouring cards closer than their own widths would put them.
    m_pSeriesMenu->alignItemsHorizontallyWithPadding(sizeScale * -10);
    // Disabled until the slide ends, so a tap on a moving card picks nothing.
    for (MenuItem* card : cards) card->setEnabled(false);
}

// Null outside 1 to 4; resetMenuEnabled() uses the result unchecked, so its loop must keep to that
// range.
MenuItem* StartScene::getSeriesItem(int series) const {
    switch (series) {
        case 1: return m_pSeriesItem1;
        case 2: return m_pSeriesItem2;
        case 3: return m_pSeriesItem3;
        case 4: return m_pSeriesItem4;
        default: return nullptr;
    }
}

void StartScene::onStart(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    // Switched off before the slide starts, so a second press cannot start another one.
    m_pPlayItem->setEnabled(false);
    m_pPlayItem->setVisible(false);
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;
    m_pSeriesMenu->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(0.5f * W, 0.29f * H)),
                                              CallFunc::create([this] { resetMenuEnabled(); })));
}

void StartScene::resetMenuEnabled() {
    for (int s = 1; s <= 4; ++s) getSeriesItem(s)->setEnabled(true);
}

void StartScene::menuCallBack(Ref* sender) {
    AudioEngine::instance().playEffect("sub_button.wav");
    // The card is found by comparing pointers, not by its tag, and the number is stored before
    // SelectCarScene::scene() builds the next screen. A sender that is none of the four leaves the
    // stored series as it was.
    for (int s = 1; s <= 4; ++s)
        if (getSeriesItem(s) == sender) GameSharedService::getGameInstance()->m_nCarSeries = s;
    Director::getInstance()->replaceScene(TransitionSlideInR::create(0.3f, SelectCarScene::scene()));
}

void StartScene::musicItemClick(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    GameSharedService* game = GameSharedService::getGameInstance();
    if (game->m_bMusicOn) {
        AudioEngine::instance().stopBackgroundMusic();
        m_pMusicItem->selected();
        game->m_bMusicOn = false;
    } else {
        AudioEngine::instance().playBackgroundMusic("game.mp3", true);
        m_pMusicItem->unselected();
        game->m_bMusicOn = true;
    }
    // Saved after either branch has flipped the flag, so the new state is what gets stored.
    UserDefault::instance().setBoolForKey(kMusicSettingKey, game->m_bMusicOn);
}

void StartScene::openPlunkoClick(Ref*) { DDSpread::openPlunkoUrl(); }

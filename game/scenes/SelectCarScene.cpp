/*
 * Lets the player pick one car of the current series from a carousel of cards and carries the
 * choice into the refuelling scene. Arrows and swipes go through the same two step callbacks,
 * which turn the scroll page; gotoPage() then brings the dots and the arrows' visibility in line
 * with the page. The choice is stored in the shared game service as a zero-based index within the
 * series, either by tapping the current card or with the next button. The buttons sit on two held
 * layers that layout() fits to the window, so positions are in design points.
 */
#include "game/scenes/SelectCarScene.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <string>

#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/bridge/DDSpread.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/StartScene.h"
#include "game/support/SHSwipeWatcher.h"
#include "game/support/Constants.h"
#include "game/support/SHIndicatorScale.h"
#include "game/support/SHScrollPageScale.h"
#include "game/support/SHStationPictures.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
// The carousel on the board: where it starts, its cards' middle and their scale beside the
// current one, and how far a neighbour's middle lies from the current one's.
const float kCarouselLeft = sizeScale * 60, kCarouselBottom = sizeScale * 60, kCarouselWidth = sizeScale * 840;
// The cards' middle lies at 46% of the carousel's 380-unit height, a little below its centre.
const float kCardMiddle = sizeScale * 380 * 0.46f;
constexpr float kSmallCardScale = 0.58f;
// Works out at 840 * 5 / 12 = 350 units before sizeScale. The multiplication is done first in
// float, so nothing is lost to integer division.
const float kNeighbourOffset = kCarouselWidth * 5 / 12;

// Number 7 gives "che7.png". The buffer has room for any int with its sign.
std::string carFile(int carNumber) {
    char name[32];
    std::snprintf(name, sizeof name, "che%d.png", carNumber);
    return name;
}
}  // namespace

Scene* SelectCarScene::scene() {
    Scene* scene = beginStationScene("bg.png");
    if (SelectCarScene* layer = create()) {
        layer->addToScene(scene);
        // The background, the floor and the board under the carousel never move.
        if (BakedBackdrop* backdrop = bakeBackdrop(scene, {layer->m_pFloor}))
            backdrop->standInForOwnDrawing({layer->m_pBoard});
    }
    return scene;
}

SelectCarScene* SelectCarScene::create() { return createStation<SelectCarScene>(); }

// The order matters here: the series is read before the cards are numbered from it, the board
// exists before the carousel is hung on it, and the arrows are made before the carousel gets this
// object as its delegate, because gotoPage() uses them. layout() comes last, when everything it
// places is there.
bool SelectCarScene::init() {
    if (!SHStageScene::init()) return false;
    // Its back and next buttons and the cars reach up under the top band on wide phones.
    showBanner(BannerEdge::kBottom);
    DDSpread::loadChartBoost();

    m_pBottomLayer = holdLayer(1);
    m_pTopLayer = holdLayer(2);
    m_nSeries = GameSharedService::getGameInstance()->m_nCarSeries;
    // The layers are fitted before the floor is put down under the window's middle.
    anchorLayers();
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;

    m_pBoard = SHUtilities::spriteOrEmpty("selectcar.png");
    m_pBoard->setPosition(0.5f * W, 0.57f * H);
    m_pBottomLayer->addChild(m_pBoard);

    m_pFloor = SHUtilities::addFloor(this, H);

    buildButtons();
    getScrollPage();
    // A swipe across the carousel turns the page as the arrows do.
    m_pSwipe = SHSwipeWatcher::create([this](int direction) {
        // A negative direction means forwards. The callbacks get a null sender from a swipe, so
        // they must not rely on it being a button.
        if (direction < 0) nextStepCallBack(nullptr);
        else upStepCallBack(nullptr);
    }, m_pScrollPage);
    if (m_pSwipe) addChild(m_pSwipe);
    layout();
    return true;
}

// The three layers hang on different window edges: this one at the top left, the board's layer at
// the bottom middle and the corner buttons' at the top middle.
void SelectCarScene::anchorLayers() {
    SHUtilities::scaleLayerToLeftTop(this, m_tDesignSize);
    SHUtilities::scaleLayerToMiddleBottom(m_pBottomLayer, m_tDesignSize);
    SHUtilities::scaleLayerToMiddleTop(m_pTopLayer, m_tDesignSize);
}

// Runs again on a window change, so it starts from fresh layer scales and not from what the last
// call left.
void SelectCarScene::layout() {
    anchorLayers();
    SHStationPictures::placeFloor(m_pFloor, this, m_tDesignSize.height);
    // The back button's size sets the height for the next button, so the two share one middle line
    // even if their pictures differ in height.
    const Size back = placeTopCorner(m_pBackItem, false);
    placeTopCorner(m_pNextItem, true, m_tDesignSize.height - back.height / 2);
    const float fit = frame().fitScale;
    for (MenuItem* arrow : {m_pLeftItem, m_pRightItem}) {
        // Back to scale 1 first, or the enlargement would build on the one from the previous
        // layout.
        arrow->setScale(1);
        SHUtilities::growToFinger(arrow, fit);
    }
    placeArrows(fit);
}

void SelectCarScene::placeArrows(float fit) {
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;
    // Resets the height each time, since the narrow-window branch below moves the menu down and a
    // wider window must bring it back.
    m_pArrows->setPosition(0.5f * W, 0.57f * H);
    // Flush with the sides of the 480-point screen: 435 points apart for 22-point arrows.
    const float arrowW = m_pLeftItem->getContentSize().width * m_pLeftItem->getScale();
    const float arrowH = m_pLeftItem->getContentSize().height * m_pLeftItem->getScale();
    m_pArrows->alignItemsHorizontallyWithPadding(std::min(sizeScale * 870, kSizeDevice.width - 1 - 2 * arrowW));
    // Never over the neighbouring cards: beside them where the window leaves room, else under
    // them, at the same distance from the sides.
    const Size card = SHUtilities::spriteOrEmpty("selectcarbar1.png")->getContentSize() * kSmallCardScale;
    const float cardOuter = kNeighbourOffset + card.width / 2, gap = 2;
    const float carouselMid = m_pBoard->getPositionX() - m_pBoard->getContentSize().width / 2 + kCarouselLeft +
                              kCarouselWidth / 2;
    const float shift = carouselMid - 0.5f * W;
    // From a neighbour's outer edge to the window's side, on the narrower side.
    const float room = 0.5f * frame().visible.size.width / fit - cardOuter - std::abs(shift);
    // Example in design points: a window 1200 wide, cardOuter 430 and shift 10 leave 600 - 430 -
    // 10 = 160. Arrows 44 wide need 46, so they go beside the cards, at 10 - 454 = -444 and 10 +
    // 454 = 464 from the menu's middle.
    if (room >= arrowW + gap) {
        m_pLeftItem->setPositionX(shift - (cardOuter + gap + arrowW / 2));
        m_pRightItem->setPositionX(shift + cardOuter + gap + arrowW / 2);
    } else {
        // Adds up from the board's lower edge to the carousel, to the cards' middle, then down
        // half a card. The arrows' tops end a gap below that and keep the x set by the alignment
        // above.
        const float cardBottom = m_pBoard->getPositionY() - m_pBoard->getContentSize().height / 2 +
                                 kCarouselBottom + kCardMiddle - card.height / 2;
        m_pArrows->setPositionY(cardBottom - gap - arrowH / 2);
    }
}

void SelectCarScene::buildButtons() {
    const float W = m_tDesignSize.width, H = m_tDesignSize.height;

    // Back and next in the top corners, the arrows either side of the carousel (layout() puts them).
    m_pBackItem = MenuItemImage::create("back_1.png", "back_2.png", [this](Ref* s) { goBack(s); });
    m_pNextItem = MenuItemImage::create("next1.png", "next2.png", [this](Ref* s) { clickNext(s); });
    Menu* corners = Menu::createWithItems({m_pBackItem, m_pNextItem});
    // With the menu at the origin, the items' positions are plain coordinates of the top layer.
    corners->setPosition(0, 0);
    m_pTopLayer->addChild(corners);

    m_pLeftItem = MenuItemImage::create("left.png", "left1.png", [this](Ref* s) { upStepCallBack(s); });
    m_pRightItem = MenuItemImage::create("right.png", "right1.png", [this](Ref* s) { nextStepCallBack(s); });
    m_pArrows = Menu::createWithItems({m_pLeftItem, m_pRightItem});
    m_pArrows->setPosition(0.5f * W, 0.57f * H);
    m_pBottomLayer->addChild(m_pArrows);
}

// Builds the carousel on the first call and returns the same one afterwards, so the callbacks can
// use it as a getter.
SHScrollPageScale* SelectCarScene::getScrollPage() {
    if (m_pScrollPage) return m_pScrollPage;
    const Size view(kCarouselWidth, sizeScale * 380);
    Layer* container = Layer::create();
    container->setPosition(0, 0);
    container->setContentSize(view);

    m_pScrollPage = SHScrollPageScale::create(view, container);
    if (!m_pScrollPage) return nullptr;
    m_pScrollPage->setContentSize(view);
    m_pScrollPage->setPosition(kCarouselLeft, kCarouselBottom);
    m_pScrollPage->setDirection(ScrollViewDirection::Horizontal);
    m_pScrollPage->setBigScale(0.86f);
    m_pScrollPage->setSmallScale(kSmallCardScale);
    m_pScrollPage->setIndicatorDelegate(this);
    m_pBoard->addChild(m_pScrollPage);

    const Size pageSize(sizeScale * 280, sizeScale * 380);
    for (int k = 0; k < kCarsPerSeries; ++k) {
        // Car numbers run on through the series, starting at 1: with 4 cars a series, series 2
        // would hold numbers 5 to 8.
        const int carNumber = (m_nSeries - 1) * kCarsPerSeries + k + 1;
        Layer* page = Layer::create();
        m_pScrollPage->addPage(page, pageSize);

        MenuItem* car =
            MenuItemImage::create("selectcarbar1.png", "selectcarbar2.png", [this](Ref* s) { menuCallBack(s); });
        // The tag holds the place within the series, not the car number; menuCallBack() takes the
        // base off again.
        car->setTag(kCarTagBase + k);
        car->setPosition(pageSize.width / 2, kCardMiddle);
        Menu* menu = Menu::createWithItems({car});
        menu->setPosition(0, 0);
        page->addChild(menu);

        Sprite* picture = SHUtilities::spriteOrEmpty(carFile(carNumber));
        picture->setPosition(car->getContentSize().width / 2, car->getContentSize().height / 2);
        car->addChild(picture, 5);
    }
    m_pScrollPage->gotoPage(0);
    return m_pScrollPage;
}

// Made on first use. The number of dots is read from the carousel at that moment and not updated
// later, so the pages have to be in by then.
SHIndicatorScale* SelectCarScene::getIndicator() {
    if (m_pIndicator) return m_pIndicator;
    const int pages = m_pScrollPage ? m_pScrollPage->getPagesNumber() : 0;
    m_pIndicator = SHIndicatorScale::create("dian1.png", "dian2.png", pages, 0, 5);
    if (!m_pIndicator) return nullptr;
    m_pIndicator->setPosition(m_pBoard->getContentSize().width / 2, kCarouselBottom - 10);
    m_pBoard->addChild(m_pIndicator);
    return m_pIndicator;
}

// Hides the arrow that has nowhere to go: with 5 pages, the left one on page 0 and the right one
// on page 4. With no carousel, last is 0 and page 0 hides both.
void SelectCarScene::gotoPage(int page) {
    if (SHIndicatorScale* indicator = getIndicator()) indicator->setCurrentPage(page);
    const int last = m_pScrollPage ? m_pScrollPage->getPagesNumber() - 1 : 0;
    m_pLeftItem->setVisible(page != 0);
    m_pRightItem->setVisible(page != last);
}

void SelectCarScene::upStepCallBack(Ref* sender) {
    AudioEngine::instance().playEffect("main_button.wav");
    getScrollPage()->clickLeftWithoutScroll(sender);
}

void SelectCarScene::nextStepCallBack(Ref* sender) {
    AudioEngine::instance().playEffect("main_button.wav");
    getScrollPage()->clickRightWithoutScroll(sender);
}

void SelectCarScene::menuCallBack(Ref* sender) {
    if (m_pSwipe && m_pSwipe->justSwiped()) return;  // the swipe turned the page instead
    AudioEngine::instance().playEffect("sub_button.wav");
    const int tag = static_cast<Node*>(sender)->getTag();
    // A tap counts just for the card in the middle. With page 2 current, the card tagged base + 3
    // makes its sound and does nothing more.
    if (tag != kCarTagBase + getIndicator()->getCurrentPage()) return;
    GameSharedService::getGameInstance()->m_nSelectedCar = tag - kCarTagBase;
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, RefuelScene::scene()));
}

// Waits 0.1 s before leaving; the page is read in goNext(), so the car chosen is the one current
// when the wait ends.
void SelectCarScene::clickNext(Ref*) { scheduleOnce(&SelectCarScene::goNext, 0.1f); }

void SelectCarScene::goNext(float) {
    // The page index equals the card's tag less its base, so this stores the same value as a tap
    // on the current card.
    GameSharedService::getGameInstance()->m_nSelectedCar = getIndicator()->getCurrentPage();
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, RefuelScene::scene()));
}

// Returns to the start scene and leaves the stored car as it was.
void SelectCarScene::goBack(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, StartScene::scene()));
}

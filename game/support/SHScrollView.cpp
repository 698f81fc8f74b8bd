#include "game/support/SHScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/StillScreen.h"
#include "game/bridge/DDAD.h"
#include "game/support/Constants.h"
#include "game/support/SHMenu.h"
#include "game/support/SHPopLayer.h"
#include "game/support/SHUtilities.h"
#include "game/support/StationFrame.h"

using namespace engine;

namespace {
constexpr float kOpenDuration = 0.3f;
constexpr float kShrunkScale = 0.1f;
constexpr uint8_t kBackdropOpacity = 150;
}  // namespace

SHScrollView* SHScrollView::createWithSize(Size viewSize, Node* container) {
    return makeAutoreleased<SHScrollView>(viewSize, container);
}

bool SHScrollView::init(Size viewSize, Node* container) {
    if (!ScrollView::init(viewSize, container)) return false;
    return initScrollView();
}

bool SHScrollView::initScrollView() {
    m_pDelegate = nullptr;
    // The qualified call sets the base widget's delegate, which hears about scrolling; setDelegate
    // in this class sets the source of the items instead.
    ScrollView::setDelegate(this);
    m_nCellCount = 0;
    m_fLastOffsetY = 0;
    m_tCellSize = Size();
    m_bScrollEnabled = true;
    return true;
}

void SHScrollView::reloadData() {
    ScrollView::setDelegate(this);
    m_nCellCount = 0;
    m_tCellSize = Size();
    m_pItemMenu = nullptr;
    m_pCloseItem = nullptr;
    if (m_pMoreSign) m_pMoreSign->removeFromParentAndCleanup(true);
    m_pMoreSign.reset();
    // The container is a child too; setContainer below installs the new one.
    const float width = getViewSize().width;
    removeAllChildrenWithCleanup(true);
    if (!m_pDelegate) return;

    m_tCellSize = m_pDelegate->sizeOfCellInScrollView(this);
    m_nCellCount = std::max(0, m_pDelegate->numberOfCellInScrollView(this));
    m_nPerRow = std::max(1, m_pDelegate->numberOfCellInARow(this));

    Layer* container = Layer::create();
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(0, 0);
    container->setContentSize(Size(width, float(rowsWithClose()) * m_tCellSize.height));
    setContainer(container);
    setDirection(ScrollViewDirection::Vertical);

    MenuItem* close =
        MenuItemImage::create("ui_close1.png", "ui_close2.png", [this](Ref* sender) { removeScrollView(sender); });
    m_pCloseItem = close;
    // The pop-up is drawn at the window's fit scale (the picker's parent is scaled the same way).
    SHUtilities::growToFinger(close, SHUtilities::calculateFitScaleTimes(kSizeDevice));
    if (SHMenu* closeMenu = SHMenu::createWithArray({close})) {
        closeMenu->alignItemsHorizontallyWithPadding(kSizeDevice.width * 0.25f);
        container->addChild(closeMenu);
    }

    std::vector<MenuItem*> items;
    for (int i = 0; i < m_nCellCount; ++i) {
        MenuItem* item = m_pDelegate->itemInScrollViewAtIndex(this, i);
        if (!item) continue;
        item->setAnchorPoint(Vec2(0.5f, 1));
        item->setScale(kShrunkScale);
        items.push_back(item);
    }
    m_pItemMenu = SHMenu::createWithArray(items);
    if (m_pItemMenu) {
        m_pItemMenu->setAnchorPoint(Vec2(0, 0));
        m_pItemMenu->setPosition(0, 0);
        container->addChild(m_pItemMenu);
    }
    placeGrid(false);
    if (container->getContentSize().height <= getViewSize().height) m_bScrollEnabled = false;
    if (m_bScrollEnabled) addMoreSign();
}

int SHScrollView::rowsWithClose() const { return (m_nCellCount + m_nPerRow - 1) / m_nPerRow + 1; }

void SHScrollView::placeGrid(bool keepScroll) {
    Node* container = getContainer();
    const float view = getViewSize().height, cell = m_tCellSize.height;
    if (!container || cell <= 0) return;
    // Whole rows scrolled past the top, as the view was when last placed.
    const float rowsScrolled =
        keepScroll && m_fRowHeight > 0
            ? std::round((getContentOffset().y - (m_fPlacedView - container->getContentSize().height)) / m_fRowHeight)
            : 0;
    m_fPlacedView = view;
    // A list longer than the view shows a whole number of rows in it, so neither end of the list
    // rests with a row cut by the view's edge: the rows close up a little (and the items with
    // them, keeping a small gap) where the view is not a whole number of cells tall.
    const int rows = rowsWithClose();
    m_fRowHeight = cell;
    if (float(rows) * cell > view) m_fRowHeight = view / std::ceil(view / cell - 1e-3f);
    float tallest = 0;
    if (m_pItemMenu)
        for (Node* item : m_pItemMenu->getChildren()) tallest = std::max(tallest, item->getContentSize().height);
    const float gap = std::clamp(cell - tallest, 0.0f, kItemGap);
    m_fItemScale = tallest > 0 ? std::min(1.0f, (m_fRowHeight - gap) / tallest) : 1.0f;

    const float height = float(rows) * m_fRowHeight;
    setContentSize(Size(getViewSize().width, height));
    if (m_pItemMenu) {
        int i = 0;
        for (Node* item : m_pItemMenu->getChildren()) {
            const int row = i / m_nPerRow, column = i % m_nPerRow;
            item->setPosition(float(column) * m_tCellSize.width + m_tCellSize.width / 2,
                              float(rows - 1 - row) * m_fRowHeight);
            ++i;
        }
    }
    // Above the first column, clear of the tool bar a station keeps along the window's top.
    if (m_pCloseItem && m_pCloseItem->getParent())
        m_pCloseItem->getParent()->setPosition(m_tCellSize.width / 2, height - m_fRowHeight / 2);
    const float top = view - height;
    setContentOffset(Vec2(0, std::clamp(top + rowsScrolled * m_fRowHeight, std::min(top, 0.0f), std::max(top, 0.0f))),
                     false);
    m_fLastOffsetY = getContentOffset().y;
    updateMoreSign();
}

void SHScrollView::addMoreSign() {
    // Two arrows in the strip under the view: the window's bottom band, where no item lies.
    Node* popup = getParent();
    Node* sign = popup ? Node::create() : nullptr;
    if (!sign) return;
    for (int i = 0; i < 2; ++i) {
        Sprite* arrow = Sprite::create("ui_more.png");
        if (!arrow) return;  // logged by the sprite; the grid still scrolls
        sign->addChild(arrow);
    }
    popup->addChild(sign);
    m_pMoreSign = sign;
    placeMoreSign();
    updateMoreSign();
}

void SHScrollView::placeMoreSign() {
    if (!m_pMoreSign) return;
    // From the window's bottom up to the view; the arrows bob down inside it.
    constexpr float kBob = 5;
    const float bottom = m_fWindowBottom, strip = getPositionY() - bottom;
    const float y = bottom + strip / 2 + kBob / 2;
    float x = kSizeDevice.width * 0.25f;
    for (Node* arrow : m_pMoreSign->getChildren()) {
        arrow->stopAllActions();
        const float h = arrow->getContentSize().height;
        arrow->setScale(h > 0 ? std::clamp((strip - kBob - 2) / h, 0.0f, 1.0f) : 1.0f);
        arrow->setPosition(x, y);
        arrow->runAction(RepeatForever::create(
            Sequence::create(MoveTo::create(0.5f, Vec2(x, y - kBob)), MoveTo::create(0.5f, Vec2(x, y)))));
        x += kSizeDevice.width * 0.5f;
    }
}

void SHScrollView::updateMoreSign() {
    // The container's bottom below the view's: items the child has not seen yet.
    if (m_pMoreSign) m_pMoreSign->setVisible(getContentOffset().y < -1);
}

SHUI::SHPopLayer* SHScrollView::showPopupScrollViewWithDelegate(SHScrollViewDelegate* delegate) {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!running) {
        log("picker: no running scene to open over");
        return nullptr;
    }
    SHScrollView* view = createWithSize(kSizeDevice, nullptr);
    SHUI::SHPopLayer* popup = SHUI::SHPopLayer::create();
    LayerColor* backdrop = LayerColor::create(Color4B{0, 0, 0, 0});
    if (!view || !popup || !backdrop) {
        log("picker: cannot be built, the scene stays as it is");
        return nullptr;
    }
    // Only a picker that opens takes the banner's place.
    DDAD::showAD(false);

    backdrop->setScale(SHUtilities::calculateFillScaleTimes(kSizeDevice));
    backdrop->setDimsBeneath(true);
    view->m_pColorLayer = backdrop;
    popup->setIsSelfDismiss(false);
    view->setAnchorPoint(Vec2(0, 0));
    popup->addChild(view);
    // While the list and the dimmed station under it stand still, the window is one picture;
    // the arrows under the list (added after it) bob over it.
    StillScreen* still = StillScreen::create();
    still->setCopiedOnlyOnTop(false);
    popup->addChild(still);
    view->fitToWindow();
    // An open picker follows a new window shape as a station does.
    backdrop->setLayoutHandler([backdrop] { backdrop->setScale(SHUtilities::calculateFillScaleTimes(kSizeDevice)); });
    popup->setLayoutHandler([view] {
        view->fitToWindow();
        if (view->m_pCloseItem) {
            view->m_pCloseItem->setScale(1);
            SHUtilities::growToFinger(view->m_pCloseItem, SHUtilities::calculateFitScaleTimes(kSizeDevice));
        }
        view->placeGrid(true);
        view->placeMoreSign();
        // Items growing in take the size of the new rows at once.
        if (view->m_pItemMenu && !view->m_bClosing)
            for (Node* item : view->m_pItemMenu->getChildren()) {
                item->stopAllActions();
                item->setScale(view->m_fItemScale);
            }
    });
    // The station under the backdrop is one picture while it stands still, so the list that
    // scrolls over it draws over one window-full. It is copied in the picker's first frame,
    // before the backdrop darkens it (it then darkens the copy) and while the items are small.
    StillScreen* station = StillScreen::create();
    station->setCopiedOnlyOnTop(false);
    running->addChild(station, 9);
    view->m_pStationPicture = station;
    running->addChild(backdrop, 9);
    running->addChild(popup, 10);

    view->setDelegate(delegate);
    view->reloadData();

    // From the next frame on: the first one shows the station as it was, to be copied.
    backdrop->scheduleOnce([backdrop](float) { backdrop->runAction(FadeTo::create(kOpenDuration, kBackdropOpacity)); },
                           "darken", 0);
    if (view->m_pItemMenu)
        for (Node* item : view->m_pItemMenu->getChildren())
            item->runAction(ScaleTo::create(kOpenDuration, view->m_fItemScale));
    return popup;
}

void SHScrollView::fitToWindow() {
    Node* popup = getParent();
    if (!popup) return;
    SHUtilities::scaleLayerToMiddleTop(popup, kSizeDevice);
    const StationFrame frame = StationFrame::current(BannerEdge::kNone);
    const Vec2 low = popup->convertToNodeSpace(frame.visible.origin);
    const Vec2 reach = popup->convertToNodeSpace(Vec2(frame.visible.maxX(), frame.reachBottom()));
    m_fWindowBottom = low.y;
    // All the window's width (never narrower than the design box, or a window taller than 3:2
    // would cut the grid's last column) and the design box's height down to the top of the
    // window's bottom band, which a finger on a phone leaves to its gesture bar.
    const float bottom = std::max(0.0f, reach.y);
    setViewSize(Size(std::max(kSizeDevice.width, reach.x - low.x), kSizeDevice.height - bottom));
    setPosition(0, bottom);
}

void SHScrollView::removeScrollView(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    removePopScrollView();
}

SHScrollView* SHScrollView::openPicker() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running || running->getChildrenCount() == 0) return nullptr;
    // Only the topmost child is examined, so a node added above the pop-up makes the picker count
    // as not open.
    Node* popup = running->getChildren().back();
    if (!dynamic_cast<SHUI::SHPopLayer*>(popup) || popup->getChildrenCount() == 0) return nullptr;
    return dynamic_cast<SHScrollView*>(popup->getChildren().front());
}

void SHScrollView::removePopScrollView() {
    SHScrollView* view = openPicker();
    // Something laid over the picker, or a second close while the first is still animating.
    if (!view || view->m_bClosing) return;
    DDAD::showAD(true);
    view->m_bClosing = true;
    view->setItemsEnabled(false);
    if (view->m_pItemMenu)
        for (Node* item : view->m_pItemMenu->getChildren())
            item->runAction(ScaleTo::create(kOpenDuration, kShrunkScale));
    LayerColor* backdrop = view->m_pColorLayer;
    // With no backdrop there is no fade to wait for, so the pop-up is removed at once.
    if (!backdrop) {
        view->removeCallFunc(nullptr);
        return;
    }
    // The callback runs on the backdrop, not on the view, so the captured reference keeps the view
    // alive until the fade ends. The fade lasts as long as the items' shrinking, 0.3 s.
    RefPtr<SHScrollView> keep(view);
    backdrop->runAction(Sequence::create(FadeTo::create(kOpenDuration, 0),
                                         CallFuncN::create([keep](Node* node) { keep->removeCallFunc(node); })));
}

void SHScrollView::removeCallFunc(Node* backdrop) {
    // Removing the pop-up releases this view; finish the call first.
    RefPtr<SHScrollView> keep(this);
    if (backdrop) backdrop->removeFromParentAndCleanup(true);
    m_pColorLayer = nullptr;
    if (m_pStationPicture) m_pStationPicture->removeFromParentAndCleanup(true);
    m_pStationPicture = nullptr;
    if (Node* popup = getParent()) popup->removeFromParentAndCleanup(true);
}

void SHScrollView::setItemsEnabled(bool enabled) {
    if (!m_pItemMenu) return;
    // The menu's flag and each item's own flag change together. Enabling therefore also wakes an
    // item that the delegate had handed over disabled.
    m_pItemMenu->setEnabled(enabled);
    for (Node* child : m_pItemMenu->getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) item->setEnabled(enabled);
}

void SHScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
}

bool SHScrollView::touchBegan(Touch* touch, Event* event) {
    return m_bScrollEnabled && ScrollView::touchBegan(touch, event);
}

void SHScrollView::touchMoved(Touch* touch, Event* event) {
    if (m_bScrollEnabled) ScrollView::touchMoved(touch, event);
}

void SHScrollView::touchEnded(Touch* touch, Event* event) {
    if (!m_bScrollEnabled) return;
    ScrollView::touchEnded(touch, event);
    if (!m_bClosing) setItemsEnabled(true);
    settleOnRow();
}

void SHScrollView::update(float dt) {
    ScrollView::update(dt);
    settleOnRow();
}

void SHScrollView::settleOnRow() {
    if (!m_bScrollEnabled || isDragging() || isScrolling() || m_fRowHeight <= 0 || !getContainer()) return;
    // Wherever the finger leaves the list, it comes to rest on whole rows: none cut by an edge.
    const float top = getViewSize().height - getContainer()->getContentSize().height;
    const float y = getContentOffset().y;
    const float row = std::clamp(top + std::round((y - top) / m_fRowHeight) * m_fRowHeight, std::min(top, 0.0f), 0.0f);
    if (std::fabs(row - y) > 0.01f) setContentOffsetInDuration(Vec2(0, row), kAnimationDuration);
}

void SHScrollView::touchCancelled(Touch* touch, Event* event) {
    if (!m_bScrollEnabled) return;
    ScrollView::touchCancelled(touch, event);
    // A cut-short drag (the app went to the background) must not leave the items dead.
    if (!m_bClosing) setItemsEnabled(true);
    settleOnRow();
}

void SHScrollView::scrollViewDidScroll(ScrollView*) {
    updateMoreSign();
    const float y = getContentOffset().y;
    if (isDragging() && std::fabs(y - m_fLastOffsetY) > kTapSuppressDistance) setItemsEnabled(false);
    m_fLastOffsetY = y;
}

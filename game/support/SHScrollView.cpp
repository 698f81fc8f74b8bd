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
#include "game/bridge/DDAD.h"
#include "game/support/Constants.h"
#include "game/support/SHMenu.h"
#include "game/support/SHPopLayer.h"
#include "game/support/SHUtilities.h"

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
    m_pMoreSign = nullptr;
    // The container is a child too; setContainer below installs the new one.
    const float width = getContentSize().width;
    removeAllChildrenWithCleanup(true);
    if (!m_pDelegate) return;

    m_tCellSize = m_pDelegate->sizeOfCellInScrollView(this);
    m_nCellCount = std::max(0, m_pDelegate->numberOfCellInScrollView(this));
    const int perRow = std::max(1, m_pDelegate->numberOfCellInARow(this));
    const int rows = (m_nCellCount + perRow - 1) / perRow;
    const float w = m_tCellSize.width, h = m_tCellSize.height;
    const float height = float(rows + 1) * h;

    Layer* container = Layer::create();
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(0, 0);
    container->setContentSize(Size(width, height));
    setContainer(container);

    if (height <= getViewSize().height) m_bScrollEnabled = false;
    setDirection(ScrollViewDirection::Vertical);

    MenuItem* close =
        MenuItemImage::create("ui_close1.png", "ui_close2.png", [this](Ref* sender) { removeScrollView(sender); });
    m_pCloseItem = close;
    // The pop-up is drawn at the window's fit scale (the picker's parent is scaled the same way).
    SHUtilities::growToFinger(close, SHUtilities::calculateFitScaleTimes(kSizeDevice));
    if (SHMenu* closeMenu = SHMenu::createWithArray({close})) {
        closeMenu->setPosition(kSizeDevice.width * 0.5f, height - h / 2);
        closeMenu->alignItemsHorizontallyWithPadding(kSizeDevice.width * 0.25f);
        container->addChild(closeMenu);
    }

    std::vector<MenuItem*> items;
    for (int i = 0; i < m_nCellCount; ++i) {
        MenuItem* item = m_pDelegate->itemInScrollViewAtIndex(this, i);
        if (!item) continue;
        const int row = i / perRow, column = i % perRow;
        item->setAnchorPoint(Vec2(0.5f, 1));
        item->setPosition(float(column) * w + w / 2, float(rows - row) * h);
        item->setScale(kShrunkScale);
        items.push_back(item);
    }
    m_pItemMenu = SHMenu::createWithArray(items);
    if (m_pItemMenu) {
        m_pItemMenu->setAnchorPoint(Vec2(0, 0));
        m_pItemMenu->setPosition(0, 0);
        container->addChild(m_pItemMenu);
    }
    setContentOffset(Vec2(0, getViewSize().height - height), false);
    m_fLastOffsetY = getContentOffset().y;
    if (m_bScrollEnabled && height > getViewSize().height) addMoreSign(container, height - h / 2);
}

void SHScrollView::addMoreSign(Node* container, float rowY) {
    // Two arrows in the close button's row, either side of it: the one row no item lies in.
    Node* sign = Node::create();
    if (!sign) return;
    for (float x : {kSizeDevice.width * 0.25f, kSizeDevice.width * 0.75f}) {
        Sprite* arrow = Sprite::create("ui_more.png");
        if (!arrow) return;  // logged by the sprite; the grid still scrolls
        arrow->setPosition(x, rowY);
        arrow->runAction(RepeatForever::create(
            Sequence::create(MoveTo::create(0.5f, Vec2(x, rowY - 5)), MoveTo::create(0.5f, Vec2(x, rowY)))));
        sign->addChild(arrow);
    }
    container->addChild(sign);
    m_pMoreSign = sign;
    updateMoreSign();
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
    const Size win = director->getWinSize();
    // The design box's height, and all the window's width in the popup's points: never narrower
    // than the design box, or a window taller than 3:2 (4:3) would cut the grid's last column.
    const Size viewSize(std::max(kSizeDevice.width, kSizeDevice.height * win.width / win.height), kSizeDevice.height);
    SHScrollView* view = createWithSize(viewSize, nullptr);
    SHUI::SHPopLayer* popup = SHUI::SHPopLayer::create();
    LayerColor* backdrop = LayerColor::create(Color4B{0, 0, 0, 0});
    if (!view || !popup || !backdrop) {
        log("picker: cannot be built, the scene stays as it is");
        return nullptr;
    }
    // Only a picker that opens takes the banner's place.
    DDAD::showAD(false);

    backdrop->setScale(SHUtilities::calculateFillScaleTimes(kSizeDevice));
    view->m_pColorLayer = backdrop;
    popup->setIsSelfDismiss(false);
    SHUtilities::scaleLayerToMiddleTop(popup, kSizeDevice);
    // An open picker follows a new window shape as a station does.
    backdrop->setLayoutHandler([backdrop] { backdrop->setScale(SHUtilities::calculateFillScaleTimes(kSizeDevice)); });
    popup->setLayoutHandler([popup, view] {
        SHUtilities::scaleLayerToMiddleTop(popup, kSizeDevice);
        if (!view->m_pCloseItem) return;
        view->m_pCloseItem->setScale(1);
        SHUtilities::growToFinger(view->m_pCloseItem, SHUtilities::calculateFitScaleTimes(kSizeDevice));
    });
    running->addChild(backdrop, 9);
    running->addChild(popup, 10);

    view->setDelegate(delegate);
    view->setAnchorPoint(Vec2(0, 0));
    view->setPosition(0, 0);
    view->reloadData();
    popup->addChild(view);

    backdrop->runAction(FadeTo::create(kOpenDuration, kBackdropOpacity));
    if (view->m_pItemMenu)
        for (Node* item : view->m_pItemMenu->getChildren()) item->runAction(ScaleTo::create(kOpenDuration, 1));
    return popup;
}

void SHScrollView::removeScrollView(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    removePopScrollView();
}

SHScrollView* SHScrollView::openPicker() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running || running->getChildrenCount() == 0) return nullptr;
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
    if (!backdrop) {
        view->removeCallFunc(nullptr);
        return;
    }
    RefPtr<SHScrollView> keep(view);
    backdrop->runAction(Sequence::create(FadeTo::create(kOpenDuration, 0),
                                         CallFuncN::create([keep](Node* node) { keep->removeCallFunc(node); })));
}

void SHScrollView::removeCallFunc(Node* backdrop) {
    // Removing the pop-up releases this view; finish the call first.
    RefPtr<SHScrollView> keep(this);
    if (backdrop) backdrop->removeFromParentAndCleanup(true);
    m_pColorLayer = nullptr;
    if (Node* popup = getParent()) popup->removeFromParentAndCleanup(true);
}

void SHScrollView::setItemsEnabled(bool enabled) {
    if (!m_pItemMenu) return;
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
}

void SHScrollView::touchCancelled(Touch* touch, Event* event) {
    if (!m_bScrollEnabled) return;
    ScrollView::touchCancelled(touch, event);
    // A cut-short drag (the app went to the background) must not leave the items dead.
    if (!m_bClosing) setItemsEnabled(true);
}

void SHScrollView::scrollViewDidScroll(ScrollView*) {
    updateMoreSign();
    const float y = getContentOffset().y;
    if (isDragging() && std::fabs(y - m_fLastOffsetY) > kTapSuppressDistance) setItemsEnabled(false);
    m_fLastOffsetY = y;
}

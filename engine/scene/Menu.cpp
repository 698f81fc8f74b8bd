/*
 * Turns a touch into a press on one menu item, and lays items out in rows and columns. touchBegan
 * goes from Waiting to Tracking and selects an item, touchMoved changes the selection as the
 * finger slides, and touchEnded activates whatever was selected last without testing the position
 * again. Tracking with no selected item is a normal state: the finger is off the items and may
 * slide back on. Cancelling the touch or leaving the stage returns to Waiting with nothing
 * activated.
 */
#include "engine/scene/Menu.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/TouchBox.h"

namespace engine {

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        // The reference that came with new is dropped here on failure; on success autorelease
        // takes charge of it.
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    // These go straight into the fields without a dispatcher call; onEnter reads them when the
    // menu goes on stage.
    m_touchEnabled = true;
    m_touchMode = TouchMode::OneByOne;
    m_touchPriority = kMenuHandlerPriority;
    m_swallowsTouches = true;
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    int z = 0;
    // A null entry is skipped without using up a z value: {a, null, b} gets 0 and 1. Later items
    // lie above earlier ones.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    return true;
}

Menu::~Menu() = default;

// m_touchMode is not consulted, so setTouchMode cannot turn a menu into a standard handler.
void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at -padding cancels the padding counted after the last item. Widths 40 and 60 with
    // padding 5 give 105, so x starts at -52.5 and items anchored at their middle land at -32.5
    // and 22.5.
    float width = -padding;
    int count = 0;
    for (Node* child : getChildren())
        if (dynamic_cast<MenuItem*>(child)) {
            width += child->getContentSize().width * child->getScaleX() + padding;
            ++count;
        }
    if (count == 0) return;
    float x = -width / 2;
    for (Node* child : getChildren())
        if (dynamic_cast<MenuItem*>(child)) {
            const float w = child->getContentSize().width * child->getScaleX();
            child->setPosition(x + w * child->getAnchorPoint().x, 0);
            x += w + padding;
        }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    int count = 0;
    for (Node* child : getChildren())
        if (dynamic_cast<MenuItem*>(child)) {
            height += child->getContentSize().height * child->getScaleY() + padding;
            ++count;
        }
    if (count == 0) return;
    // y is the top edge of the next item and moves down. Heights 20 and 30 with padding 10 make
    // 60, so items anchored at their middle land at 20 and -15.
    float y = height / 2;
    for (Node* child : getChildren())
        if (dynamic_cast<MenuItem*>(child)) {
            const float h = child->getContentSize().height * child->getScaleY();
            child->setPosition(0, y - h * (1 - child->getAnchorPoint().y));
            y -= h + padding;
        }
}

bool Menu::isVisibleOnStage() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const Vec2 world = touch->getLocation();
    // An item clipped away by a scroll view above is not there for the finger.
    for (const Node* n = this; n; n = n->getParent())
        if (Rect clip; n->getChildClipRect(&clip) && !clip.containsPoint(world)) return nullptr;
    const auto& children = getChildren();
    // Topmost first: where items overlap, the one drawn on top is the one pressed. A picture
    // under the finger wins over a small neighbour's grown touch box.
    for (bool grown : {false, true}) {
        // All items are tried with one value of grown before the next, so an item hit directly
        // beats a higher one that only its grown box reaches.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto* item = dynamic_cast<MenuItem*>(*it);
            if (!item || !item->isVisible() || !item->isEnabled()) continue;
            if (touchHits(item, world, grown)) return item;
        }
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch, Event*) {
    // A second touch is refused while a press is being tracked, so it cannot replace the selected
    // item.
    if (m_state != State::Waiting || !m_enabled || !isVisibleOnStage()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_selectedItem = item;
    m_state = State::Tracking;
    m_dragOutAsked = false;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch, Event* event) {
    if (m_state != State::Tracking) return;
    MenuItem* item = itemForTouch(touch);
    if (item == m_selectedItem.get()) return;
    if (!item && m_selectedItem && m_dragOut && !m_dragOutAsked) {
        m_dragOutAsked = true;
        // The handler may take this menu off the stage; it must outlive the call.
        RefPtr<Menu> keep(this);
        // A second reference keeps the item alive for the handler, which may empty m_selectedItem
        // by removing the item or the menu.
        RefPtr<MenuItem> left = m_selectedItem;
        if (TouchDelegate* taker = m_dragOut(left.get(), touch)) {
            if (m_selectedItem) m_selectedItem->unselected();
            m_selectedItem = nullptr;
            // The press is closed before the hand-over, so a touchCancelled reaching this menu
            // during it returns at once.
            m_state = State::Waiting;
            if (!Director::getInstance()->getTouchDispatcher()->handOver(touch, this, taker))
                taker->touchCancelled(touch, event);
            return;
        }
        // Even a handler that returns null may have ended the press, for instance through onExit,
        // and then nothing may be selected any more.
        if (m_state != State::Tracking) return;
    }
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = item;
    if (item) item->selected();
}

void Menu::touchEnded(Touch*, Event*) {
    if (m_state != State::Tracking) return;
    // The callback may remove this menu from the stage; it must outlive the call.
    RefPtr<Menu> keep(this);
    // Selection and state are cleared before the callback runs, so if it takes the menu off the
    // stage, onExit finds no press to undo. The item is null when the finger was lifted off the
    // items.
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    m_state = State::Waiting;
    if (item) {
        // Must come before activate(): a MenuItemToggle moves on to its next sub item there, and
        // unselecting afterwards would reach that one instead of the one that was pressed.
        item->unselected();
        item->activate();
    }
}

void Menu::touchCancelled(Touch*, Event*) {
    if (m_state != State::Tracking) return;
    if (m_selectedItem) m_selectedItem->unselected();
    m_selectedItem = nullptr;
    m_state = State::Waiting;
}

void Menu::onExit() {
    if (m_state == State::Tracking) {
        if (m_selectedItem) m_selectedItem->unselected();
        m_selectedItem = nullptr;
        m_state = State::Waiting;
    }
    Layer::onExit();
}

// The state stays Tracking, so the same finger can still slide onto another item and activate it.
void Menu::removeChild(Node* child, bool cleanup) {
    // A pressed item that leaves the menu can no longer be activated by this press.
    if (child && child == m_selectedItem.get()) m_selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

}  // namespace engine

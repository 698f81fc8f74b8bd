/*
 * Builds a row of picture buttons inside one menu, then sizes and places that row. build fills a
 * table of tool and item pairs in button order, while the menu gets the same items in bar order;
 * layout, item and toolOf all work from the table. Call layout after build, and again when the
 * design size or layer scale changes, since bottom() only reports what the last layout worked out.
 */
#include "game/support/SHToolBar.h"

#include <algorithm>

#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/support/SHScreenFit.h"

using namespace engine;

void SHToolBar::build(Layer* layer, int z, const std::vector<Button>& buttons, const std::vector<int>& leftToRight,
                      int firstTag, float padding, const Load& load, Pressed pressed, DraggedOut draggedOut) {
    m_entries.clear();
    m_fPadding = padding;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int tool = buttons[i].tool;
        // The callback copies the tool number, so it does not depend on `buttons` outliving this
        // call.
        MenuItem* item = MenuItemImage::create("newanniu1.png", "newanniu2.png", [pressed, tool](Ref* sender) {
            if (pressed) pressed(dynamic_cast<MenuItem*>(sender), tool);
        });
        item->setTag(firstTag + int(i));
        if (Sprite* icon = load(buttons[i].icon)) {
            icon->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
            if (buttons[i].iconScale != 1) icon->setScale(buttons[i].iconScale);
            item->addChild(icon, 3);
        }
        m_entries.push_back(Entry{tool, item});
    }
    std::vector<MenuItem*> ordered;
    // Looks up by button index, which works because m_entries was filled in that order. {2, 0, 1}
    // shows the third button first while its tag stays firstTag + 2. Each index must lie in 0 to
    // buttons.size() - 1.
    for (int i : leftToRight) ordered.push_back(m_entries[i].item);
    m_pMenu = Menu::createWithArray(ordered);
    // The handler keeps `this`, so the bar must stay at its address as long as the menu can call
    // it.
    if (draggedOut)
        m_pMenu->setDragOutHandler([this, draggedOut](MenuItem* item, Touch* touch) {
            return draggedOut(item, toolOf(item), touch);
        });
    layer->addChild(m_pMenu, z);
}

void SHToolBar::layout(const Size& designSize, float layerScale) {
    if (!m_pMenu || m_entries.empty()) return;
    // A short window shrinks the bar with its layer: a child's finger still needs 44 points.
    for (const Entry& e : m_entries) {
        // Starting again from 1 keeps the growth of an earlier layout from carrying over into this
        // one.
        e.item->setScale(1);
        SHScreenFit::growToFinger(e.item, layerScale);
    }
    m_pMenu->alignItemsHorizontallyWithPadding(m_fPadding);
    MenuItem* first = m_entries.front().item;
    const float itemHeight = first->getContentSize().height * first->getScale();
    // The menu's y is taken as the middle of the row. At a height of 320, buttons 40 high stand at
    // 294.4 (0.92 wins), while buttons 60 high are held down to 290 so their top just meets the
    // edge.
    m_pMenu->setPosition(0.5f * designSize.width, std::min(0.92f * designSize.height, designSize.height - itemHeight / 2));
    m_fBottom = m_pMenu->getPosition().y - itemHeight / 2;
}

MenuItem* SHToolBar::item(int tool) const {
    for (const Entry& e : m_entries)
        if (e.tool == tool) return e.item;
    return nullptr;
}

int SHToolBar::toolOf(const Ref* item) const {
    for (const Entry& e : m_entries)
        if (e.item == item) return e.tool;
    // A button built with tool 0 would give the same answer as a stranger, so tool numbers should
    // start above 0.
    return 0;
}

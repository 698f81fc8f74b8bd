#pragma once
// The engine menu, except that it does not swallow: a drag that starts on one of its items still
// reaches the scroll view beneath, so item grids can scroll.
#include <vector>

#include "engine/scene/Menu.h"

class SHMenu : public engine::Menu {
public:
    // A menu holding the items (null entries are skipped); null if initialisation fails.
    static SHMenu* createWithArray(const std::vector<engine::MenuItem*>& items);

    // Registers at the menus' priority with swallowing off.
    void registerWithTouchDispatcher() override;
    // Leaving the stage mid-press forgets the press but keeps the item's pressed look.
    void onExit() override;
};

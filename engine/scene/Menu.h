#pragma once
// A layer that holds menu items and presses them: a touch that starts on an enabled, visible
// item selects it, sliding off unselects it, and lifting the finger on it activates it.
// One touch at a time. Menus are targeted handlers at kMenuHandlerPriority that swallow
// the touches they claim, so they see touches before sprites and layers (priority 0 and up).
//
// Placement: like a Layer, the menu's position is its lower-left corner, and the default
// position is the centre of the screen. Items are positioned in the menu's space, and the
// align* functions lay them out centred on the menu's origin (0, 0), so a menu placed at
// (0.5 w, 0.9 h) and aligned shows its items centred on that point; a menu at (0, 0) lets items
// use their parent's coordinates directly.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/runtime/TouchPriority.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

inline constexpr int kMenuHandlerPriority = TouchPriority::kMenu;

class Menu : public Layer {
public:
    static Menu* create() { return makeAutoreleased<Menu>(); }
    static Menu* createWithItems(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;

    // Items are ordinary children; other nodes may be added too (they are never pressed).
    // Lays the items out in a row centred on the menu's origin, `padding` points apart
    // (negative padding overlaps neighbours). Each item's y becomes 0.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // A column centred on the origin, first item at the top. Each item's x becomes 0.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    // A disabled menu claims no touches (its items keep their own enabled state).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The item being pressed, or null.
    MenuItem* trackedItem() const { return m_selectedItem.get(); }

    // A press that slides off the items (a finger carrying a tool out of a tool bar) asks the
    // handler once, with the item the finger has just left. A targeted touch handler returned
    // takes the touch over (TouchDispatcher::handOver) and the press ends with nothing
    // activated; should the hand-over fail, that handler hears the touch cancelled. Null keeps
    // the ordinary press (sliding back on and lifting still activates).
    using DragOutHandler = std::function<TouchDelegate*(MenuItem* item, Touch* touch)>;
    void setDragOutHandler(DragOutHandler handler) { m_dragOut = std::move(handler); }

    // Registers as a targeted handler with getTouchPriority() (kMenuHandlerPriority unless
    // changed) and swallowing on. Override to register differently (a menu that lets touches
    // through to a scroll view beneath).
    void registerWithTouchDispatcher() override;

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

    // Leaving the stage while pressed: the press is dropped and the item unselected.
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    enum class State { Waiting, Tracking };

    // The topmost enabled, visible item under the touch, or null.
    MenuItem* itemForTouch(Touch* touch) const;
    // False when this menu or any ancestor is hidden.
    bool isVisibleOnStage() const;

    State m_state = State::Waiting;
    RefPtr<MenuItem> m_selectedItem;
    bool m_enabled = true;
    DragOutHandler m_dragOut;
    bool m_dragOutAsked = false;
};

}  // namespace engine

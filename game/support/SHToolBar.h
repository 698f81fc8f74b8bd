#pragma once
// A station's tool bar: one button per tool ("newanniu1.png", pressed "newanniu2.png") with the
// tool's icon, in one menu along the top of the design box. Each button knows its tool, so a
// press or a drag off a button names the tool itself; no tag arithmetic.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Layer;
class Menu;
class MenuItem;
class Ref;
class Sprite;
class Touch;
class TouchDelegate;
}  // namespace engine

class SHToolBar {
public:
    struct Button {
        int tool;
        const char* icon;
        float iconScale = 1;
    };
    using Pressed = std::function<void(engine::MenuItem* item, int tool)>;
    using DraggedOut = std::function<engine::TouchDelegate*(engine::MenuItem* item, int tool, engine::Touch* touch)>;
    using Load = std::function<engine::Sprite*(const std::string& file)>;

    // Buttons in `buttons` order carry tags firstTag, firstTag + 1, ...; `leftToRight` lists
    // their indices as they stand in the bar, `padding` apart. The menu goes into `layer` at z;
    // `load` makes the icons (a station's own, which logs a missing picture).
    void build(engine::Layer* layer, int z, const std::vector<Button>& buttons, const std::vector<int>& leftToRight,
               int firstTag, float padding, const Load& load, Pressed pressed, DraggedOut draggedOut);
    // Grows the buttons to a fingertip at the layer's scale and puts the bar at 0.92 of the
    // design height, never over its top edge. Safe to run again.
    void layout(const engine::Size& designSize, float layerScale);

    // The button of `tool`, or null.
    engine::MenuItem* item(int tool) const;
    // The tool of a button, or 0 for a node that is none of them.
    int toolOf(const engine::Ref* item) const;
    // The lower edge of the bar in the layer (0 before layout()).
    float bottom() const { return m_fBottom; }
    engine::Menu* menu() const { return m_pMenu; }

private:
    struct Entry {
        int tool;
        engine::MenuItem* item;
    };
    std::vector<Entry> m_entries;
    engine::Menu* m_pMenu = nullptr;
    float m_fPadding = 0;
    float m_fBottom = 0;
};

// The same bar with the station's own tool type.
template <class Tool>
class SHToolBarOf : public SHToolBar {
public:
    engine::MenuItem* item(Tool tool) const { return SHToolBar::item(int(tool)); }
    Tool toolOf(const engine::Ref* item) const { return Tool(SHToolBar::toolOf(item)); }
};

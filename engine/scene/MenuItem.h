#pragma once
// Things a Menu can press. An item only reacts inside a Menu: the menu finds the item under
// a finger, shows it selected while pressed and activates it on release.
// Bind a member function with a lambda: [this](engine::Ref* sender) { onPlay(sender); }.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Node.h"

namespace engine {

class Label;
class SpriteFrame;
class Texture2D;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create(MenuCallback callback = nullptr) { return makeAutoreleased<MenuItem>(std::move(callback)); }
    bool init() override { return init(nullptr); }
    bool init(MenuCallback callback);

    // Calls the callback with this item as sender, if enabled. The menu calls it on release.
    virtual void activate();
    // Pressed look on / off. Game code may call selected() to keep an item in its pressed look.
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    // A disabled item is skipped by the menu and shows its disabled look.
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setCallback(MenuCallback callback) { m_callback = std::move(callback); }
    // The unscaled content box in the parent's space (position minus the anchor offset).
    Rect rect() const;

protected:
    MenuCallback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

// An item showing one of three nodes: normal, selected (while pressed) and disabled. A missing
// selected or disabled image shows the normal one. The content size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, MenuCallback callback = nullptr);
    using MenuItem::init;
    bool init(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Passed on to the images so a fade or tint of the item shows.
    void setOpacity(uint8_t opacity) override;
    void setColor(Color3B color) override;

protected:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    // Children of this item (the item holds them through the tree).
    Node* m_normal = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// A sprite item made from picture files. A missing normal picture gives an empty item (the
// file is logged once), so a menu still builds.
class MenuItemImage : public MenuItemSprite {
public:
    // An empty item: give it looks with the setters below.
    static MenuItemImage* create() { return makeAutoreleased<MenuItemImage>(); }
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 MenuCallback callback = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, MenuCallback callback = nullptr);
    bool init() override;
    bool init(const std::string& normalFile, const std::string& selectedFile, const std::string& disabledFile,
              MenuCallback callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
    void setNormalTexture(Texture2D* texture);
    void setSelectedTexture(Texture2D* texture);
    void setDisabledTexture(Texture2D* texture);
};

// An item showing a label (or any node): grey when disabled, 1.2× bigger while pressed.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, MenuCallback callback = nullptr);
    using MenuItem::init;
    bool init(Node* label, MenuCallback callback);

    // Sets the text when the label is a Label; the content size follows it.
    void setString(const std::string& text);
    void setLabel(Node* label);
    Node* getLabel() const { return m_label; }
    void setDisabledColor(Color3B color) { m_disabledColor = color; if (!m_enabled) applyColor(); }
    Color3B getDisabledColor() const { return m_disabledColor; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setColor(Color3B color) override;
    void setOpacity(uint8_t opacity) override;

private:
    void applyColor();

    Node* m_label = nullptr;  // child of this item
    Color3B m_colorBackup{255, 255, 255};
    Color3B m_disabledColor{126, 126, 126};
    float m_originalScale = 1;
};

// An item that cycles through sub-items on each activation (an on/off switch); the callback
// sees the new selectedIndex().
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(MenuCallback callback, std::initializer_list<MenuItem*> items);
    static MenuItemToggle* createWithItems(MenuCallback callback, const std::vector<MenuItem*>& items);
    using MenuItem::init;
    bool init(MenuCallback callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return m_items; }
    // Shows sub-item index without calling back; an out-of-range index is ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return m_index; }
    MenuItem* selectedItem() const { return m_items.empty() ? nullptr : m_items[m_index].get(); }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    std::vector<RefPtr<MenuItem>> m_items;
    unsigned m_index = 0;
    Node* m_shown = nullptr;  // the sub-item currently added as a child
};

}  // namespace engine

/*
 * Implements the items a menu presses: a base that holds the callback, and kinds that show their
 * state by swapping pictures, by scaling and recolouring a label, or by passing it on to one of
 * several sub items. The menu drives them through selected(), unselected() and activate().
 * Overrides of these and of setEnabled() let MenuItem update the shared flags, then bring their
 * own look into line with them. Pictures, labels and the shown sub item are child nodes, and the
 * item takes its content size from them.
 */
#include "engine/scene/MenuItem.h"

#include <algorithm>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
// Images sit below anything game code adds to an item (icons on buttons).
constexpr int kImageZ = -1000;
}  // namespace

bool MenuItem::init(MenuCallback callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    // The callback may remove this item (or its whole menu); keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    // Calling a copy lets the callback replace m_callback without destroying the function that is
    // still running.
    MenuCallback callback = m_callback;
    callback(this);
}

// The box in the parent's coordinates, without the item's scale. At (100, 50) with size 40 by 20
// and a centred anchor it is (80, 40, 40, 20).
Rect MenuItem::rect() const {
    return Rect(m_position.x - m_contentSize.width * m_anchor.x, m_position.y - m_contentSize.height * m_anchor.y,
                m_contentSize.width, m_contentSize.height);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, MenuCallback callback) {
    return makeAutoreleased<MenuItemSprite>(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    return makeAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    MenuItem::init(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// The slot is a reference to one of the three image members, so assigning it updates the item
// itself. A null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Without this test, passing the current image again would add it and then remove it as the
    // old one.
    if (image == slot) return;
    if (image) {
        addChild(image, kImageZ);
        // Anchor and position at zero put the image's lower-left corner on the item's own.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // Only the normal image sets the item's size; a larger selected or disabled image leaves it
    // alone, and having no normal image makes it zero.
    setContentSize(m_normal ? m_normal->getContentSize() : Size());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabled, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Shows one image and hides the others. A missing selected or disabled image falls back to the
// normal one, and a disabled item does not show its selected image even while pressed.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = m_normal;
    if (!m_enabled && m_disabled) shown = m_disabled;
    else if (m_enabled && m_selected && m_selectedImage) shown = m_selectedImage;
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    // Hidden images get the value too, so the item keeps its opacity when another picture is
    // swapped in.
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setOpacity(opacity);
}

void MenuItemSprite::setColor(Color3B color) {
    MenuItem::setColor(color);
    for (Node* image : {m_normal, m_selectedImage, m_disabled})
        if (image) image->setColor(color);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuCallback callback) {
    return makeAutoreleased<MenuItemImage>(normalFile, selectedFile, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, MenuCallback callback) {
    return makeAutoreleased<MenuItemImage>(normalFile, selectedFile, disabledFile, std::move(callback));
}

// Starts with no pictures and no callback, so the size is zero until a normal image is set.
bool MenuItemImage::init() { return MenuItemSprite::init(nullptr, nullptr, nullptr, nullptr); }

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, MenuCallback callback) {
    // Sprite::create logs a missing file once; an empty sprite keeps the item usable.
    Node* normal = normalFile.empty() ? nullptr : Sprite::create(normalFile);
    if (!normal) normal = Sprite::create();
    // Unlike the normal image, these two may stay null, because updateImagesVisibility() then
    // shows the normal one in their place.
    Node* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Node* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    return MenuItemSprite::init(normal, selected, disabled, std::move(callback));
}

// These six setters wrap their argument in a new sprite, so even the same frame or texture given
// twice replaces the image. Null empties the slot, and for the normal image that also makes the
// item's size zero.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) { setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr); }
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) { setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr); }
void MenuItemImage::setNormalTexture(Texture2D* texture) { setNormalImage(texture ? Sprite::createWithTexture(texture) : nullptr); }
void MenuItemImage::setSelectedTexture(Texture2D* texture) { setSelectedImage(texture ? Sprite::createWithTexture(texture) : nullptr); }
void MenuItemImage::setDisabledTexture(Texture2D* texture) { setDisabledImage(texture ? Sprite::createWithTexture(texture) : nullptr); }

MenuItemLabel* MenuItemLabel::create(Node* label, MenuCallback callback) {
    return makeAutoreleased<MenuItemLabel>(label, std::move(callback));
}

bool MenuItemLabel::init(Node* label, MenuCallback callback) {
    MenuItem::init(std::move(callback));
    // Needed for a null label: setLabel() returns at once when there is no label to replace,
    // leaving the backup colour unset.
    m_colorBackup = label ? label->getColor() : Color3B{};
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == m_label) return;
    if (label) {
        addChild(label);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0, 0);
        // m_colorBackup is the colour for the enabled state. It has to be read before
        // applyColor(), which may paint the label in the disabled colour.
        m_colorBackup = label->getColor();
    }
    if (m_label) removeChild(m_label, true);
    m_label = label;
    setContentSize(m_label ? m_label->getContentSize() : Size());
    applyColor();
}

// Works only when the label node is a Label; for other nodes the text is ignored. The new text can
// change the label's size, so the item's size is copied again.
void MenuItemLabel::setString(const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(m_label)) {
        label->setString(text);
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::selected() {
    if (!m_enabled) return;
    // The scale is stored only on the first of repeated calls. Otherwise a second one would take
    // 1.2 for the original scale and enlarge the item to 1.44.
    if (!m_selected) m_originalScale = getScale();
    MenuItem::selected();
    // Grows about the item's anchor, so the text swells in place.
    setScale(m_originalScale * 1.2f);
}

// There is no test of m_enabled, so an item disabled in the middle of a press still shrinks back.
// An item that is not selected keeps its current scale.
void MenuItemLabel::unselected() {
    if (!m_selected) return;
    MenuItem::unselected();
    setScale(m_originalScale);
}

void MenuItemLabel::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    applyColor();
}

// A colour set while the item is disabled is remembered and appears once it is enabled again.
void MenuItemLabel::setColor(Color3B color) {
    MenuItem::setColor(color);
    m_colorBackup = color;
    applyColor();
}

void MenuItemLabel::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    if (m_label) m_label->setOpacity(opacity);
}

void MenuItemLabel::applyColor() {
    if (m_label) m_label->setColor(m_enabled ? m_colorBackup : m_disabledColor);
}

MenuItemToggle* MenuItemToggle::create(MenuCallback callback, std::initializer_list<MenuItem*> items) {
    return makeAutoreleased<MenuItemToggle>(std::move(callback), std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithItems(MenuCallback callback, const std::vector<MenuItem*>& items) {
    return makeAutoreleased<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init(MenuCallback callback, const std::vector<MenuItem*>& items) {
    MenuItem::init(std::move(callback));
    for (MenuItem* item : items) addSubItem(item);
    return true;
}

// The first sub item is shown at once and gives the toggle its size; later ones wait in the list.
// Null is ignored.
void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    m_items.emplace_back(item);
    if (m_items.size() == 1) setSelectedIndex(0);
}

// An index past the end is ignored, which also covers an empty list. Choosing the index already
// shown leaves the child in place but still refreshes size, position and enabled state.
void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= m_items.size()) return;
    m_index = index;
    MenuItem* item = m_items[index].get();
    if (m_shown != item) {
        // Removed without cleanup, since the sub item comes back when its turn comes round again.
        if (m_shown) removeChild(m_shown, false);
        addChild(item);
        m_shown = item;
    }
    Size s = item->getContentSize();
    setContentSize(s);
    // The middle of the toggle is the right spot because MenuItem::init centres a sub item's
    // anchor.
    item->setPosition(s.width / 2, s.height / 2);
    item->setEnabled(m_enabled);
}

void MenuItemToggle::activate() {
    if (!m_enabled) return;
    // Steps before the callback, which therefore sees the new index. With three items, index 2
    // becomes 3 % 3 = 0. A toggle without a callback still steps.
    if (!m_items.empty()) setSelectedIndex(unsigned((m_index + 1) % m_items.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Sub items that are not on show are updated as well, so the whole list agrees with the
    // toggle.
    for (auto& item : m_items) item->setEnabled(enabled);
}

}  // namespace engine

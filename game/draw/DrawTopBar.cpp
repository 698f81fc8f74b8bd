/*
 * Builds and lays out the bar of four buttons (back, pen, stamp, eraser) over a stretched strip
 * picture. The pen and stamp icons come from stored indices into the resource catalogue, and the
 * stored selected type decides which tool button shows its selected look. A look is changed by
 * rebuilding: each reload method makes a new button, puts it in the old one's place and, for a
 * tool button, restores its selection. So an index has to be set before the matching reload, while
 * switching tools only flips the state of existing buttons.
 */
#include "game/draw/DrawTopBar.h"

#include <functional>

#include "game/draw/DrawUiKit.h"
#include "game/draw/ResourcesLoader.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"

using engine::Control;
using engine::Scale9Sprite;

// Sets the control state along with the selected flag, because the state picks the background and
// makeToolButton supplies backgrounds for Normal and Selected only.
void DrawTopBarButton::setSelected(bool selected) {
    setState(selected ? State::Selected : State::Normal);
    engine::ControlButton::setSelected(selected);
}

void DrawTopBarButton::setHighlighted(bool highlighted) {
    // The control's setter, not the button's: no zoom while pressed.
    Control::setHighlighted(highlighted);
    // Sets the state again from the selected flag, so a press leaves a selected tool with its
    // selected look and an unselected one with its normal look.
    setSelected(isSelected());
}

namespace VimbleDraw {
namespace {

const ResourcesLoader* catalogue() { return CPSingleton<ResourcesLoader>::instance(); }

// Out-of-range indices show white rather than read past the catalogue.
engine::Color3B usedColor(int i) {
    const auto& colors = catalogue()->getUsedColors();
    return i >= 0 && i < int(colors.size()) ? colors[std::size_t(i)] : engine::Color3B{255, 255, 255};
}

// Same bounds rule as usedColor, on the separate list of two-colour pairs: an index outside it
// gives white twice.
ResourcesLoader::ColorPair colorPair(int i) {
    const auto& pairs = catalogue()->getDoubleColors();
    if (i >= 0 && i < int(pairs.size())) return pairs[std::size_t(i)];
    return {engine::Color3B{255, 255, 255}, engine::Color3B{255, 255, 255}};
}

// Puts a freshly built button where the old one of its kind was: anchor (0, 0.5) at (x, h / 2).
template <class Button>
Button* placeButton(engine::Layer* bar, Button* old, Button* button, Scale9Sprite* first, float x) {
    // The old button leaves the bar first, so two never overlap. The caller must overwrite its
    // pointer with the returned button; handlers added to the old button from outside are not
    // carried over.
    if (old) old->removeFromParentAndCleanup(true);
    button->setPreferredSize(first->getOriginalSize());
    button->setAnchorPoint(engine::Vec2(0, 0.5f));
    // x is in unscaled units and multiplied by the global scale. The callers pass 4, 56, 108 and
    // 160, a step of 52 per button; the height is read from the bar, so its content size must be
    // set before.
    button->setPosition(x * DDConstant::s_scale, bar->getContentSize().height / 2);
    button->setZoomOnTouchDown(false);
    bar->addChild(button);
    return button;
}

// A tool button: normal and selected looks, each given its icons by addIcons(background, scale).
DrawTopBarButton* makeToolButton(const std::function<void(Scale9Sprite*, float)>& addIcons, float normalScale,
                                 float selectedScale) {
    // Each state needs its own background with its own icons, so addIcons runs twice, and both
    // runs end before this function returns. That is why callers may capture locals by reference.
    Scale9Sprite* normal = frameScale9OrEmpty("draw_zjt1.png");
    Scale9Sprite* selected = frameScale9OrEmpty("draw_zjtd.png");
    addIcons(normal, normalScale);
    addIcons(selected, selectedScale);
    DrawTopBarButton* button = DrawTopBarButton::create();
    button->setBackgroundSpriteForState(normal, Control::State::Normal);
    button->setBackgroundSpriteForState(selected, Control::State::Selected);
    return button;
}

}  // namespace

bool DrawTopBar::init(float width, float height) {
    if (!engine::Layer::init()) return false;
    // Type and indices are set before the reload calls below, which read them to choose icons and
    // selection.
    m_nSelectedButtonType = kNone;
    m_nPenTypeSelectedIndex = 0;
    m_nPenColorSelectedIndex = 0;
    m_nStampSelectedIndex = 0;
    setContentSize(engine::Size(width, height));
    m_pStrip = SHUtilities::spriteOrEmpty("DrawResources/ui/draw_xdt.png");
    addChild(m_pStrip, -1);
    // Needs the strip, which it uses unchecked, and runs before any button exists, hence its null
    // test on the buttons.
    layoutFor(width, height);
    reloadBackButton();
    reloadPenButton();
    reloadStampButton();
    reloadEraserButton();
    return true;
}

void DrawTopBar::layoutFor(float width, float height) {
    setContentSize(engine::Size(width, height));
    m_pStrip->setPosition(width / 2, height / 2);
    // The whole bar however wide the window and however low the bar.
    const engine::Size picture = m_pStrip->getContentSize();
    // Clears the scale of an earlier layout, since each axis below is set only when needed. A
    // strip 640 wide on a bar 960 wide gets scale x 1.5, and one 100 high on a bar 50 high gets
    // scale y 0.5; a wider or lower strip keeps 1 on that axis.
    m_pStrip->setScale(1);
    if (picture.width > 0 && picture.width < width) m_pStrip->setScaleX(width / picture.width);
    if (picture.height > 0 && picture.height > height) m_pStrip->setScaleY(height / picture.height);
    for (engine::Node* button : {static_cast<engine::Node*>(m_pBackButton), static_cast<engine::Node*>(m_pPenButton),
                                 static_cast<engine::Node*>(m_pStampButton), static_cast<engine::Node*>(m_pEraserButton)})
        if (button) button->setPositionY(height / 2);
}

// A plain control button with a Highlighted background: it shows a press with a smaller icon (0.9)
// and has no selected look to restore.
void DrawTopBar::reloadBackButton() {
    Scale9Sprite* normal = frameScale9OrEmpty("draw_zfh1.png");
    Scale9Sprite* pressed = frameScale9OrEmpty("draw_zfh2.png");
    addCentredIcon(normal, "draw_jtz.png", 1.0f);
    addCentredIcon(pressed, "draw_jtz.png", 0.9f);
    engine::ControlButton* button = engine::ControlButton::create();
    button->setBackgroundSpriteForState(normal, Control::State::Normal);
    button->setBackgroundSpriteForState(pressed, Control::State::Highlighted);
    m_pBackButton = placeButton(this, m_pBackButton, button, normal, 4);
}

void DrawTopBar::reloadPenButton() {
    // The meaning of this index depends on the pen kind: kind 2 looks it up in the colour pairs,
    // kinds 0, 1 and 3 in the single colours, and any other kind ignores it. Kind and index
    // therefore have to be set together before the reload.
    const int i = m_nPenColorSelectedIndex;
    const int kind = m_nPenTypeSelectedIndex;
    auto icons = [kind, i](Scale9Sprite* bg, float scale) {
        switch (kind) {
            case 0:
                addCentredIcon(bg, "draw_qbicd.png", scale)->setColor(usedColor(i));
                addCentredIcon(bg, "draw_qbic.png", scale);
                break;
            case 1:
                addCentredIcon(bg, "draw_ygbicd.png", scale)->setColor(usedColor(i));
                addCentredIcon(bg, "draw_ygbic.png", scale);
                addCentredIcon(bg, "draw_ygbicg.png", scale)->setColor(usedColor(i));
                break;
            case 2:
                addCentredIcon(bg, "draw_ssicd1.png", scale)->setColor(colorPair(i).first);
                addCentredIcon(bg, "draw_ssicd2.png", scale)->setColor(colorPair(i).second);
                addCentredIcon(bg, "draw_ssic.png", scale);
                break;
            case 3:
                addCentredIcon(bg, "draw_fbicd.png", scale)->setColor(usedColor(i));
                addCentredIcon(bg, "draw_fbic.png", scale);
                break;
            default:
                addCentredIcon(bg, "draw_sbic.png", scale);
                break;
        }
    };
    DrawTopBarButton* button = makeToolButton(icons, 0.7f, 1.0f);
    m_pPenButton = placeButton(this, m_pPenButton, button,
                               static_cast<Scale9Sprite*>(button->getBackgroundSpriteForState(Control::State::Normal)),
                               56);
    // The new button starts unselected, and setSelectedButtonType would return early for the type
    // already stored, so the selection is restored here.
    if (m_nSelectedButtonType == kPen) m_pPenButton->setSelected(true);
}

void DrawTopBar::reloadStampButton() {
    const auto& stamps = catalogue()->getStampFiles();
    const int i = m_nStampSelectedIndex;
    // An index outside the catalogue gives an empty frame name instead of reading past the list.
    const std::string frame = i >= 0 && i < int(stamps.size()) ? stamps[std::size_t(i)].m_sFileName : std::string();
    auto icons = [&frame](Scale9Sprite* bg, float scale) { addCentredIcon(bg, frame, scale); };
    DrawTopBarButton* button = makeToolButton(icons, 0.5f, 0.65f);
    m_pStampButton = placeButton(this, m_pStampButton, button,
                                 static_cast<Scale9Sprite*>(button->getBackgroundSpriteForState(Control::State::Normal)),
                                 108);
    if (m_nSelectedButtonType == kStamp) m_pStampButton->setSelected(true);
}

void DrawTopBar::reloadEraserButton() {
    auto icons = [](Scale9Sprite* bg, float scale) { addCentredIcon(bg, "draw_xp.png", scale); };
    DrawTopBarButton* button = makeToolButton(icons, 0.7f, 1.0f);
    m_pEraserButton = placeButton(this, m_pEraserButton, button,
                                  static_cast<Scale9Sprite*>(button->getBackgroundSpriteForState(Control::State::Normal)),
                                  160);
    if (m_nSelectedButtonType == kEraser) m_pEraserButton->setSelected(true);
}

// Moves the selection between tool buttons without rebuilding them. From kPen to kEraser, the pen
// button goes back to Normal and the eraser button becomes Selected; kNone has no button, so
// choosing it only clears the previous one. Setting the current type again does nothing.
void DrawTopBar::setSelectedButtonType(SelectedButtonType type) {
    if (type == m_nSelectedButtonType) return;
    auto buttonOf = [this](SelectedButtonType t) -> DrawTopBarButton* {
        switch (t) {
            case kPen: return m_pPenButton;
            case kStamp: return m_pStampButton;
            case kEraser: return m_pEraserButton;
            default: return nullptr;
        }
    };
    const SelectedButtonType previous = m_nSelectedButtonType;
    m_nSelectedButtonType = type;
    if (DrawTopBarButton* old = buttonOf(previous)) old->setSelected(false);
    if (DrawTopBarButton* now = buttonOf(type)) now->setSelected(true);
}

}  // namespace VimbleDraw

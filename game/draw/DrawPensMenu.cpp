/*
 * Builds and runs the pen chooser: the pen-kind row, the width slider with its preview dot, and
 * the colour grid, placed on one panel. The widgets and the m_tDataControl copy are kept in step:
 * setDataControl pushes stored settings into the widgets, and the callbacks write a touch back
 * into the copy before telling the listener. Each kind keeps its own width and, except for the
 * random-colour pen, its own colour index, so switching kinds brings back that kind's last choice.
 * The widgets must exist before layoutFor runs, which is why init calls it last; it can be called
 * again whenever the area changes.
 */
#include "game/draw/DrawPensMenu.h"

#include "engine/runtime/Director.h"
#include <algorithm>

#include "game/draw/ChooserLayout.h"
#include "game/draw/CPMenuControlButton.h"
#include "game/draw/DrawUiKit.h"
#include "game/draw/ResourcesLoader.h"
#include "game/draw/StarsBar.h"
#include "game/support/Constants.h"
#include "game/support/SHLanguages.h"
#include "game/support/SHUtilities.h"

namespace VimbleDraw {
namespace {

using engine::Color3B;
using engine::Vec2;

const ResourcesLoader* catalogue() { return CPSingleton<ResourcesLoader>::instance(); }

// An index outside the catalogue gives white instead of reading past the list, so a stale stored
// index still tints the button.
Color3B usedColor(int i) {
    const auto& colors = catalogue()->getUsedColors();
    return i >= 0 && i < int(colors.size()) ? colors[std::size_t(i)] : Color3B{255, 255, 255};
}

// Same rule as usedColor, with white for both halves of the pair.
ResourcesLoader::ColorPair colorPair(int i) {
    const auto& pairs = catalogue()->getDoubleColors();
    if (i >= 0 && i < int(pairs.size())) return pairs[std::size_t(i)];
    return {Color3B{255, 255, 255}, Color3B{255, 255, 255}};
}

// The highlighter and the two-colour pen draw their sprites at twice the stored scale.
bool isHalfWidthKind(int penType) { return penType == 1 || penType == 2; }

}  // namespace

// Slider 0..1 gives a base of 0.5..2.5, and the half-width kinds store half of that, 0.25..1.25.
// For example, slider 0.25 gives 1.0 for the normal pen and 0.5 for the highlighter.
float DrawPensMenu::scaleForSliderValue(int penType, float value) {
    const float b = 2 * value + 0.5f;
    return isHalfWidthKind(penType) ? b * 0.5f : b;
}

// Exact inverse of scaleForSliderValue, so change both together or a stored width will drift each
// time it is loaded. A highlighter scale of 0.5 gives (1 - 0.5) * 0.5 = 0.25. The result is not
// clamped: a stored scale outside the kind's range gives a value outside 0..1.
float DrawPensMenu::sliderValueForScale(int penType, float scale) {
    return isHalfWidthKind(penType) ? (2 * scale - 0.5f) * 0.5f : (scale - 0.5f) * 0.5f;
}

// Undoes the halving, so the dot has the same size for the same slider position whatever the kind:
// highlighter 0.5 and normal 1.0 both show a dot at scale 1.
float DrawPensMenu::indicatorScaleForScale(int penType, float scale) {
    return isHalfWidthKind(penType) ? 2 * scale : scale;
}

// The panel, the slider, the kind row and the grid are required and their absence fails the build,
// since layoutFor uses them unchecked. The close button and the title may be missing.
bool DrawPensMenu::init() {
    if (!engine::Layer::init()) return false;
    setKeypadEnabled(true);
    const float s = DDConstant::s_scale;
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    setContentSize(size);

    m_pPanel = ChooserPanel::create("DrawResources/ui/draw_uibg3.png");
    if (!m_pPanel) return false;
    addChild(m_pPanel, -999);

    engine::Scale9Sprite* closeLook = frameScale9OrEmpty("draw_gbbtn.png");
    if (CPMenuControlButton* close = CPMenuControlButton::create(closeLook)) {
        close->setPreferredSize(atLeastAFinger(closeLook->getOriginalSize()));
        close->setAnchorPoint(Vec2(0.5f, 0.5f));
        close->addTargetWithActionForControlEvents(this, &DrawPensMenu::closeButtonPressedCallback,
                                                   engine::ControlEvent::TouchUpInside);
        addChild(close, 999);
        m_pCloseButton = close;
    }

    m_pTitleLabel = engine::Label::create(SHSupports::SHLanguages::curLanguages()->valueForString("Pencil"),
                                          "ChalkboardSE-Bold", 22 * s);
    if (m_pTitleLabel) m_pTitleLabel->setColor(Color3B{255, 255, 255});
    StarsBar* stars = StarsBar::create();
    m_pPanel->addChild(stars, 0);
    m_pStars = stars;
    m_pTitleSticker = CPSticker::create(m_pTitleLabel, 3 * s, engine::Color4F(0.42f, 0.15f, 0.04f, 1.0f),
                                        engine::Size(3 * s, -3 * s), engine::Color4F(0, 0, 0, 0.2f));
    if (m_pTitleSticker) m_pPanel->addChild(m_pTitleSticker, 0);

    // The track is bare; the knob shows where the width is. As tall as a finger.
    auto emptySprite = [s] {
        // Called twice, because the slider needs two separate sprites, one for its background and
        // one for its progress. The width here is only a start; layoutFor sets the real track.
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setContentSize(engine::Size(170 * s, kMinControlSide));
        return sprite;
    };
    // What shows where the knob runs, and a dark well the white preview dot shows on.
    m_pTrackLine = engine::LayerColor::create(engine::Color4B{107, 38, 10, 150}, 1, 8);
    m_pPanel->addChild(m_pTrackLine, 0);
    m_pDotWell = frameScale9OrEmpty("draw_uiz.png");
    m_pDotWell->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pPanel->addChild(m_pDotWell, 0);
    m_pPenWidthSlider = engine::Slider::create(emptySprite(), emptySprite(), frameSpriteOrEmpty("draw_tan.png"));
    if (!m_pPenWidthSlider) return false;
    m_pPenWidthSlider->setDefaultTouchPriority(engine::TouchPriority::kMenu);
    m_pPenWidthSlider->setMinimumValue(0);
    m_pPenWidthSlider->setMaximumValue(1);
    // Set before the callback is attached, so this starting value never reaches the stored
    // settings. showWidth replaces it once settings are loaded.
    m_pPenWidthSlider->setValue(0.5f);
    m_pPenWidthSlider->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pPenWidthSlider->addTargetWithActionForControlEvents(this, &DrawPensMenu::penWidthSliderValueChangedCallback,
                                                           engine::ControlEvent::ValueChanged);
    m_pPanel->addChild(m_pPenWidthSlider, 0);

    m_pPenWidthIndicator = SHUtilities::spriteOrEmpty("DrawResources/brush/pen_brush_1.png");
    m_pPenWidthIndicator->setColor(Color3B{255, 255, 255});
    m_pPanel->addChild(m_pPenWidthIndicator, 0);

    m_pPenTypeSegmentedControl = DrawPenTypeSegmentedControl::create();
    if (!m_pPenTypeSegmentedControl) return false;
    m_pPenTypeSegmentedControl->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pPenTypeSegmentedControl->setListener(this);
    m_pPenTypeSegmentedControl->setValueChangedSelector(
        selector(&DrawPensMenu::penTypeSegmentedControlValueChangedCallback));
    m_pPanel->addChild(m_pPenTypeSegmentedControl, 0);

    m_pDrawPensListLayer = DrawPensListLayer::create(kGridWidth * s, kGridHeight * s);
    if (!m_pDrawPensListLayer) return false;
    m_pDrawPensListLayer->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pDrawPensListLayer->setListener(this);
    m_pDrawPensListLayer->setValueChangedSelector(selector(&DrawPensMenu::drawPensListLayerValueChangedCallback));
    m_pPanel->addChild(m_pDrawPensListLayer, 0);

    layoutFor(engine::Rect(0, 0, size.width, size.height));
    return true;
}

// Works in two passes: it measures the widgets at full size to tell planChooser what they would
// like, then fits them to the plan that comes back. The panel's children take the plan's
// coordinates as they are.
void DrawPensMenu::layoutFor(const engine::Rect& area) {
    const float s = DDConstant::s_scale;
    // Undoes the narrowing of an earlier layout; otherwise the row would be measured at its
    // squeezed width and could not grow back in a larger area.
    m_pPenTypeSegmentedControl->setSegmentPitch(0);
    const engine::Size kinds = m_pPenTypeSegmentedControl->getContentSize();
    const engine::Size dot = m_pPenWidthIndicator->getContentSize();
    // The widest dot the preview shows (the widest brush scale is 2.5).
    const float dotRoom = std::max(dot.width, dot.height) * 2.5f + 4;
    const float thumb = std::max(kMinControlSide, m_pPenWidthSlider->getThumbSprite()->getContentSize().width);
    ChooserParts parts;
    // The wish is for a track of 170 * s. A whole knob width is added because the knob overhangs
    // each end of the track by half.
    parts.bar = engine::Size(kinds.width + kCellGap + thumb + 170 * s + kCellGap + dotRoom, kinds.height);
    parts.close = m_pCloseButton ? m_pCloseButton->getContentSize() : engine::Size(kMinControlSide, kMinControlSide);
    // Room is planned for the kind with the most colours, so the panel keeps its size when the
    // child switches kinds.
    parts.cells = mostColours();
    parts.cell = m_pDrawPensListLayer->cellLookSize();
    parts.pitch = engine::Size(kGridWidth * s / kGridColumns, kGridHeight * s / kGridRows);
    parts.columns = kGridColumns;
    parts.narrowest = m_pPanel->getPictureSize().width;
    const ChooserPlan plan = planChooser(area, parts);

    m_pPanel->applyPlan(plan, m_pCloseButton, m_pTitleSticker, m_pStars);

    // The bar: kinds at its left, the preview dot at its right, the slider between (its knob
    // stands half out of the track at either end). A bar short of room narrows the kinds so
    // the knob still travels two of its widths.
    const engine::Rect& bar = plan.bar;
    // What the bar needs besides the kinds and the track; the width left after this and the kinds
    // is the track length. With a bar of 500, fixed 150, a knob of 50 and kinds of 264, only 86 is
    // left, under the wanted 100, so the pitch becomes (500 - 150 - 100) / 5 = 50. The kinds then
    // take 250 and the track gets its 100.
    const float fixed = 2 * kCellGap + thumb + dotRoom;
    if (bar.size.width - fixed - kinds.width < 2 * thumb)
        m_pPenTypeSegmentedControl->setSegmentPitch((bar.size.width - fixed - 2 * thumb) / 5);
    // Measured again because the pitch may just have changed, and the track starts where the row
    // really ends.
    const engine::Size kindsNow = m_pPenTypeSegmentedControl->getContentSize();
    m_pPenTypeSegmentedControl->setPosition(bar.minX() + kindsNow.width / 2, bar.midY());
    m_pPenWidthIndicator->setPosition(bar.maxX() - dotRoom / 2, bar.midY());
    const float trackLeft = bar.minX() + kindsNow.width + kCellGap + thumb / 2;
    const float trackRight = bar.maxX() - dotRoom - kCellGap - thumb / 2;
    // The pitch has a lower limit, so a very narrow bar can still leave no track; the floor of 1
    // keeps its width positive.
    const engine::Size track(std::max(1.0f, trackRight - trackLeft), kMinControlSide);
    m_pPenWidthSlider->getTrackSprite()->setContentSize(track);
    m_pPenWidthSlider->setContentSize(track);
    // The same value is set again so that the knob follows the resized track. The flag stops the
    // ValueChanged callback from rewriting the stored scale during a mere layout.
    m_bLoadingWidth = true;
    m_pPenWidthSlider->setValue(m_pPenWidthSlider->getValue());
    m_bLoadingWidth = false;
    m_pPenWidthSlider->setPosition((trackLeft + trackRight) / 2, bar.midY());
    if (m_pTrackLine) {
        m_pTrackLine->setContentSize(engine::Size(track.width, m_pTrackLine->getContentSize().height));
        m_pTrackLine->setPosition(trackLeft, bar.midY() - m_pTrackLine->getContentSize().height / 2);
    }
    m_pDotWell->setPreferredSize(engine::Size(dotRoom, dotRoom));
    m_pDotWell->setPosition(m_pPenWidthIndicator->getPosition());

    m_pDrawPensListLayer->setFit(plan.fit);
    m_pDrawPensListLayer->setPosition(plan.grid.midX(), plan.grid.midY());
}

// At least 1, so that the plan has a cell for the random-colour pen even if the catalogue lists
// are empty.
int DrawPensMenu::mostColours() const {
    const ResourcesLoader* c = catalogue();
    return int(std::max({c->getNormalPenFiles().size(), c->getLightPenFiles().size(),
                         c->getDoubleColorPenFiles().size(), c->getChalkPenFiles().size(), std::size_t(1)}));
}

int DrawPensMenu::colorIndexOf(int penType) const {
    switch (penType) {
        case 0: return m_tDataControl.m_nNormalPenColorIndex;
        case 1: return m_tDataControl.m_nLightPenColorIndex;
        case 2: return m_tDataControl.m_nDoubleColorPenColorIndex;
        case 3: return m_tDataControl.m_nChalkPenColorIndex;
        default: return 0;
    }
}

// Points into m_tDataControl, so writing through it edits the menu's own settings. An unknown kind
// gives null, which callers must check.
float* DrawPensMenu::scaleOf(int penType) {
    switch (penType) {
        case 0: return &m_tDataControl.m_fNormalPenScale;
        case 1: return &m_tDataControl.m_fLightPenScale;
        case 2: return &m_tDataControl.m_fDoubleColorPenScale;
        case 3: return &m_tDataControl.m_fChalkPenScale;
        case 4: return &m_tDataControl.m_fRandomColorPenScale;
        default: return nullptr;
    }
}

// The dot is sized from the stored scale, not from the slider, and the flag keeps the slider from
// writing its own reading back over that scale.
void DrawPensMenu::showWidth(int penType) {
    const float* scale = scaleOf(penType);
    if (!scale) return;
    m_bLoadingWidth = true;
    m_pPenWidthSlider->setValue(sliderValueForScale(penType, *scale));
    m_bLoadingWidth = false;
    m_pPenWidthIndicator->setScale(indicatorScaleForScale(penType, *scale));
}

// The sticker is made from the label, so it has to be reloaded after the text changes.
void DrawPensMenu::setTitle(const char* key) {
    if (!m_pTitleLabel || !m_pTitleSticker) return;
    m_pTitleLabel->setString(SHSupports::SHLanguages::curLanguages()->valueForString(key));
    m_pTitleSticker->reload();
}

// Copies the settings first, since colorIndexOf and scaleOf read the copy and not the argument.
// Nothing is reported to the listener from here.
void DrawPensMenu::setDataControl(const DataControl& data) {
    m_tDataControl = data;
    m_pPenTypeSegmentedControl->setSelectedIndex(data.m_nPenType);
    // All four tints are set, not just the chosen kind's, because every button shows its own pen's
    // colour.
    m_pPenTypeSegmentedControl->setNormalPenColor(usedColor(data.m_nNormalPenColorIndex));
    m_pPenTypeSegmentedControl->setLightPenColor(usedColor(data.m_nLightPenColorIndex));
    const auto pair = colorPair(data.m_nDoubleColorPenColorIndex);
    m_pPenTypeSegmentedControl->setDoubleColorPenColor(pair.first, pair.second);
    m_pPenTypeSegmentedControl->setChalkPenColor(usedColor(data.m_nChalkPenColorIndex));
    m_pDrawPensListLayer->setPenType(data.m_nPenType);
    m_pDrawPensListLayer->setSelectedIndex(colorIndexOf(data.m_nPenType));
    showWidth(data.m_nPenType);
    static const char* const kTitles[] = {"Pencil", "Highlighter", "Two-color pen", "Chalk", "Color Pen"};
    if (data.m_nPenType >= 0 && data.m_nPenType < 5) setTitle(kTitles[data.m_nPenType]);
}

// Updates the copy and the dot but does not notify: the owner gets the new width when it reads the
// settings at the next kind or colour change, or on close.
void DrawPensMenu::penWidthSliderValueChangedCallback(engine::Ref*, engine::ControlEvent) {
    if (m_bLoadingWidth) return;
    const int kind = m_tDataControl.m_nPenType;
    float* scale = scaleOf(kind);
    if (!scale) return;
    *scale = scaleForSliderValue(kind, m_pPenWidthSlider->getValue());
    m_pPenWidthIndicator->setScale(indicatorScaleForScale(kind, *scale));
}

// The new kind is stored before the grid and the width are refreshed, and the listener is told
// last, so it reads settings that are already complete. Unlike a colour pick, this leaves the
// chooser open.
void DrawPensMenu::penTypeSegmentedControlValueChangedCallback(engine::Ref*) {
    const int kind = m_pPenTypeSegmentedControl->getSelectedIndex();
    m_tDataControl.m_nPenType = kind;
    m_pDrawPensListLayer->setPenType(kind);
    m_pDrawPensListLayer->setSelectedIndex(colorIndexOf(kind));
    showWidth(kind);
    static const char* const kTitles[] = {"Pencil", "Highlighter", "Two-color Pen", "Chalk", "Color Pen"};
    if (kind >= 0 && kind < 5) setTitle(kTitles[kind]);
    notify(m_pListener, m_penStyleChangedSelector, this);
}

// The index belongs to the current kind's list, so it goes into that kind's field only. The
// random-colour pen has no colour to store, yet touching its cell still notifies and closes like
// the others.
void DrawPensMenu::drawPensListLayerValueChangedCallback(engine::Ref*) {
    const int i = m_pDrawPensListLayer->getSelectedIndex();
    switch (m_tDataControl.m_nPenType) {
        case 0:
            m_tDataControl.m_nNormalPenColorIndex = i;
            m_pPenTypeSegmentedControl->setNormalPenColor(usedColor(i));
            break;
        case 1:
            m_tDataControl.m_nLightPenColorIndex = i;
            m_pPenTypeSegmentedControl->setLightPenColor(usedColor(i));
            break;
        case 2: {
            m_tDataControl.m_nDoubleColorPenColorIndex = i;
            const auto pair = colorPair(i);
            m_pPenTypeSegmentedControl->setDoubleColorPenColor(pair.first, pair.second);
            break;
        }
        case 3:
            m_tDataControl.m_nChalkPenColorIndex = i;
            m_pPenTypeSegmentedControl->setChalkPenColor(usedColor(i));
            break;
        default:
            break;
    }
    // Picking a colour closes the chooser; keep ourselves alive while the owner takes us down.
    engine::RefPtr<DrawPensMenu> keep(this);
    // The style change goes first, so the owner has the new colour before it starts to close the
    // chooser.
    notify(m_pListener, m_penStyleChangedSelector, this);
    notify(m_pListener, m_closeSelector, this);
}

// There is no cancel: edits are already in the copy, so closing here or with the back key keeps
// them for the owner to read.
void DrawPensMenu::closeButtonPressedCallback(engine::Ref*, engine::ControlEvent) {
    notify(m_pListener, m_closeSelector, this);
}

void DrawPensMenu::keyBackClicked() { notify(m_pListener, m_closeSelector, this); }

}  // namespace VimbleDraw

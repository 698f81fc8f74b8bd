// The pen and stamp choosers under a finger: kinds, colours and widths land in the menu's own
// settings record, a pick reports and closes, and the top bar shows the chosen tool.
#include <gtest/gtest.h>

#include <vector>

#include "ScreenProbe.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/draw/DrawPensMenu.h"
#include "game/draw/DrawStampsMenu.h"
#include "game/draw/DrawTopBar.h"

using namespace engine;
using namespace VimbleDraw;

namespace {

// Stands in for the scene as the menus' listener. Both callbacks write to one list, so tests can
// check the order of reports as well as their number; it does not act on a close, so the menu
// stays on stage.
class Recorder : public Node {
public:
    static Recorder* create() { return makeAutoreleased<Recorder>(); }
    void onChange(Ref* sender) { events.push_back("change"); }
    void onClose(Ref* sender) { events.push_back("close"); }
    std::vector<std::string> events;
};

class DrawMenusTest : public probe::StageFixture {
protected:
    // The sheets go in after the base fixture is ready and before any menu is built, since the
    // menus and the top bar take their pictures from them.
    void SetUp() override {
        probe::StageFixture::SetUp();
        for (const char* sheet : {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist",
                                  "DrawResources/stamp/stamp.plist"})
            SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        m_recorder = Recorder::create();
    }
    void TearDown() override {
        // Lets go of the recorder while the base fixture is still up; the base is torn down last.
        m_recorder = nullptr;
        probe::StageFixture::TearDown();
    }

    // The scene's starting settings.
    static DrawPensMenu::DataControl startSettings() {
        DrawPensMenu::DataControl d;
        d.m_nPenType = 0;
        d.m_nNormalPenColorIndex = 3;
        d.m_nLightPenColorIndex = 6;
        d.m_nDoubleColorPenColorIndex = 3;
        d.m_nChalkPenColorIndex = 1;
        // The two-layer kinds start at 0.5 and the others at 1, yet all sit at the same slider
        // place. The range is 0.25 to 1.25 for the former and 0.5 to 2.5 for the latter, so both
        // are a quarter of the way along.
        d.m_fNormalPenScale = 1.0f;
        d.m_fLightPenScale = 0.5f;
        d.m_fDoubleColorPenScale = 0.5f;
        d.m_fChalkPenScale = 1.0f;
        d.m_fRandomColorPenScale = 1.0f;
        return d;
    }
    // The listener is connected before the settings go in, so a report caused by merely loading
    // them would be recorded; the width test expects none. The menu is then put on stage and given
    // one frame before a finger touches it.
    DrawPensMenu* showPensMenu(const DrawPensMenu::DataControl& d) {
        DrawPensMenu* menu = DrawPensMenu::create();
        EXPECT_NE(menu, nullptr);
        menu->setListener(m_recorder.get());
        menu->setPenStyleChangedSelector(selector(&Recorder::onChange));
        menu->setCloseSelector(selector(&Recorder::onClose));
        menu->setDataControl(d);
        m_scene->addChild(menu);
        m_driver->step(1);
        return menu;
    }
    // Drags the slider's thumb beyond one end of the track.
    void dragSliderTo(Slider* slider, bool right) {
        // The grab point is the middle of the thumb in world coordinates, worked out afresh
        // because the thumb moves with the value. The drag keeps its height and aims past the
        // track, so the value must stop at the end.
        const Vec2 thumb = slider->getThumbSprite()->convertToWorldSpace(
            Vec2(slider->getThumbSprite()->getContentSize().width / 2, slider->getThumbSprite()->getContentSize().height / 2));
        m_driver->drag(thumb, Vec2(right ? 470.f : 10.f, thumb.y), 0.3);
        m_driver->step(1);
    }

    RefPtr<Recorder> m_recorder;
};

TEST_F(DrawMenusTest, StartingWidthsPutTheSliderAtAQuarter) {
    DrawPensMenu* menu = showPensMenu(startSettings());
    EXPECT_FLOAT_EQ(menu->getPenWidthSlider()->getValue(), 0.25f);
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getSelectedIndex(), 0);
    EXPECT_EQ(menu->getDrawPensListLayer()->getSelectedIndex(), 3);
    // The kind's button carries the chosen colour too: index 3 of the normal pen is this red.
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getNormalPenColorSprN()->getColor(), (Color3B{196, 0, 0}));
}

// The stored scale and the indicator's scale are separate because they differ for kinds 1 and 2,
// where the indicator shows twice the stored value: 1.25 is shown as 2.5, and 0.25 as 0.5.
struct WidthCase {
    int penType;
    bool right;
    float scale, indicator;
};

class DrawPensWidthTest : public DrawMenusTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(DrawPensWidthTest, SliderEndsMapToTheKindsWidth) {
    const WidthCase& c = GetParam();
    DrawPensMenu::DataControl d = startSettings();
    d.m_nPenType = c.penType;
    DrawPensMenu* menu = showPensMenu(d);
    dragSliderTo(menu->getPenWidthSlider(), c.right);
    const DrawPensMenu::DataControl& out = menu->getDataControl();
    // Listed in the order of the kind numbers, so penType picks the field that the drag should
    // have changed.
    const float stored[] = {out.m_fNormalPenScale, out.m_fLightPenScale, out.m_fDoubleColorPenScale,
                            out.m_fChalkPenScale, out.m_fRandomColorPenScale};
    EXPECT_FLOAT_EQ(stored[c.penType], c.scale);
    EXPECT_FLOAT_EQ(menu->getPenWidthIndicator()->getScale(), c.indicator);
    EXPECT_TRUE(m_recorder->events.empty());  // widths are not reported until the chooser closes
}

// Kind 0 is tried at both ends and the other four at one end each, so every kind has its own field
// checked.
INSTANTIATE_TEST_SUITE_P(Widths, DrawPensWidthTest,
                         ::testing::Values(WidthCase{0, false, 0.5f, 0.5f}, WidthCase{0, true, 2.5f, 2.5f},
                                           WidthCase{1, true, 1.25f, 2.5f}, WidthCase{2, false, 0.25f, 0.5f},
                                           WidthCase{3, true, 2.5f, 2.5f}, WidthCase{4, false, 0.5f, 0.5f}));

TEST_F(DrawMenusTest, SwitchingKindRestoresThatKindsWidthAndColourAndReportsIt) {
    DrawPensMenu* menu = showPensMenu(startSettings());
    // Moves the normal pen away from its starting width first. Otherwise both kinds would sit at a
    // quarter and a width carried over by the switch would go unnoticed.
    dragSliderTo(menu->getPenWidthSlider(), true);
    m_driver->tap(probe::centre(menu->getPenTypeSegmentedControl()->getLightPenButton()));
    EXPECT_EQ(menu->getDataControl().m_nPenType, 1);
    EXPECT_FLOAT_EQ(menu->getPenWidthSlider()->getValue(), 0.25f);
    EXPECT_EQ(menu->getDrawPensListLayer()->getSelectedIndex(), 6);
    EXPECT_EQ(menu->getDataControl().m_fLightPenScale, 0.5f);
    // A single entry: the switch of kind reports, the drag before it does not.
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"change"}));

    // Going back must bring up the dragged width, slider at 1 and scale 2.5, which shows that each
    // kind keeps its own.
    m_driver->tap(probe::centre(menu->getPenTypeSegmentedControl()->getNormalPenButton()));
    EXPECT_FLOAT_EQ(menu->getPenWidthSlider()->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(menu->getDataControl().m_fNormalPenScale, 2.5f);
    EXPECT_EQ(menu->getDrawPensListLayer()->getSelectedIndex(), 3);
}

TEST_F(DrawMenusTest, PickingAColourStoresItForTheKindAndCloses) {
    DrawPensMenu* menu = showPensMenu(startSettings());
    m_driver->tap(probe::centre(menu->getPenTypeSegmentedControl()->getChalkPenButton()));
    // Drops the "change" sent by the switch to chalk, leaving only what the colour pick sends.
    m_recorder->events.clear();
    m_driver->tap(probe::centre(menu->getDrawPensListLayer()->getAllButtons()[19].get()));
    EXPECT_EQ(menu->getDataControl().m_nChalkPenColorIndex, 19);
    // The colour goes to the current kind alone; the normal pen keeps its index 3.
    EXPECT_EQ(menu->getDataControl().m_nNormalPenColorIndex, 3);
    EXPECT_EQ(menu->getPenTypeSegmentedControl()->getChalkPenColorSprD()->getColor(), (Color3B{255, 120, 0}));
    // The order matters: the listener hears of the new colour before it is told to close the menu.
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"change", "close"}));
}

TEST_F(DrawMenusTest, PickingWithTheRandomPenClosesWithoutChangingAnyColour) {
    DrawPensMenu::DataControl d = startSettings();
    d.m_nPenType = 4;
    DrawPensMenu* menu = showPensMenu(d);
    ASSERT_EQ(menu->getDrawPensListLayer()->getAllButtons().size(), 1u);
    // The one cell is selected already; choosing it again sends nothing, so pick it after a switch.
    m_driver->tap(probe::centre(menu->getPenTypeSegmentedControl()->getNormalPenButton()));
    m_driver->tap(probe::centre(menu->getPenTypeSegmentedControl()->getRandomColorPenButton()));
    // Clears the selection, so that the tap on the only cell counts as a new choice. The list is
    // emptied after it, as the two switches of kind have reported as well.
    menu->getDrawPensListLayer()->setSelectedIndex(-1);
    m_recorder->events.clear();
    m_driver->tap(probe::centre(menu->getDrawPensListLayer()->getAllButtons()[0].get()));
    const DrawPensMenu::DataControl& out = menu->getDataControl();
    // All four indexes must equal those in startSettings: this kind has no colour of its own, and
    // the cell's index 0 must not be written into another kind's field.
    EXPECT_EQ(out.m_nNormalPenColorIndex, 3);
    EXPECT_EQ(out.m_nLightPenColorIndex, 6);
    EXPECT_EQ(out.m_nDoubleColorPenColorIndex, 3);
    EXPECT_EQ(out.m_nChalkPenColorIndex, 1);
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"change", "close"}));
}

TEST_F(DrawMenusTest, CloseButtonAndBackKeyCloseAndKeepTheWidth) {
    DrawPensMenu* menu = showPensMenu(startSettings());
    dragSliderTo(menu->getPenWidthSlider(), false);
    // The key closes with a "close" and no "change", although the width was moved. The recorder
    // leaves the menu in place, so the close button can be tried on the same one afterwards.
    m_driver->key(carcare::Key::Back);
    m_driver->step(1);
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"close"}));
    ASSERT_NE(menu->getCloseButton(), nullptr);
    m_driver->tap(probe::centre(menu->getCloseButton()));
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"close", "close"}));
    // Closing is not cancelling: the width from the drag to the left end stays in the record.
    EXPECT_FLOAT_EQ(menu->getDataControl().m_fNormalPenScale, 0.5f);
}

TEST_F(DrawMenusTest, StampGridShowsTwentyFourStampsFromTheTopLeftAndAPickCloses) {
    DrawStampsMenu* menu = DrawStampsMenu::create();
    ASSERT_NE(menu, nullptr);
    menu->setListener(m_recorder.get());
    menu->setStampChangedSelector(selector(&Recorder::onChange));
    menu->setCloseSelector(selector(&Recorder::onClose));
    menu->setSelectedIndex(2);
    m_scene->addChild(menu);
    m_driver->step(1);
    DrawStampsListLayer* grid = menu->getDrawStampsListLayer();
    const auto& cells = grid->getAllButtons();
    ASSERT_EQ(cells.size(), 24u);
    // On a 3:2 window the six rows of four are too tall for a 44-point cell under the title:
    // four rows of six, in the order of the catalogue from the top left.
    EXPECT_EQ(grid->getLayout(), (std::vector<int>(4, 6)));
    // With six cells a row, a cell whose index is a multiple of 6 starts a new row and must be
    // lower than the one before; any other lies to the right at exactly the same height. Cells 6,
    // 12 and 18 are the row starts.
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const Vec2 a = cells[i - 1]->getPosition(), b = cells[i]->getPosition();
        EXPECT_TRUE(i % 6 ? b.x > a.x && b.y == a.y : b.y < a.y) << "cell " << i;
    }
    // The chosen stamp's cell is disabled while it is selected, so the pick below uses a different
    // one.
    EXPECT_FALSE(cells[2]->isEnabled());

    m_driver->tap(probe::centre(cells[9].get()));
    EXPECT_EQ(menu->getSelectedIndex(), 9);
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"change", "close"}));
}

TEST_F(DrawMenusTest, TopBarMovesTheSelectedLookAndTintsThePen) {
    DrawTopBar* bar = DrawTopBar::create(480, 97);
    ASSERT_NE(bar, nullptr);
    // -1 means that no tool is selected yet.
    EXPECT_EQ(bar->getSelectedButtonType(), -1);
    bar->setSelectedButtonType(DrawTopBar::kPen);
    EXPECT_EQ(bar->getPenButton()->getState(), Control::State::Selected);
    EXPECT_EQ(bar->getStampButton()->getState(), Control::State::Normal);
    EXPECT_EQ(bar->getEraserButton()->getState(), Control::State::Normal);
    // Selecting one tool has to take the selected look from the previous one, so both buttons are
    // checked.
    bar->setSelectedButtonType(DrawTopBar::kEraser);
    EXPECT_EQ(bar->getPenButton()->getState(), Control::State::Normal);
    EXPECT_EQ(bar->getEraserButton()->getState(), Control::State::Selected);

    bar->setPenTypeSelectedIndex(2);
    bar->setPenColorSelectedIndex(3);
    // The look is read only after this call, which follows both the kind and the colour being set.
    // Kind 2 has two colours: at index 3 the first child takes the outside yellow and the second
    // the inside red.
    bar->reloadPenButton();
    Node* look = bar->getPenButton()->getBackgroundSpriteForState(Control::State::Normal);
    ASSERT_EQ(look->getChildrenCount(), 3u);
    EXPECT_EQ(look->getChildren()[0]->getColor(), (Color3B{255, 233, 0}));
    EXPECT_EQ(look->getChildren()[1]->getColor(), (Color3B{196, 0, 0}));
    EXPECT_EQ(bar->getPenButton()->getAnchorPoint(), Vec2(0, 0.5f));
    // The height is half of the bar's 97, and the anchor at the middle of the left edge keeps that
    // edge at x 56 whatever the width of the new look.
    EXPECT_EQ(bar->getPenButton()->getPosition(), Vec2(56, 48.5f));

    // Pressing a tool button neither zooms nor changes its look.
    m_scene->addChild(bar);
    m_driver->step(1);
    const Vec2 at = probe::centre(bar->getEraserButton());
    // The finger stays down while state and scale are read, because a pressed look would show only
    // then.
    m_driver->down(at);
    m_driver->step(1);
    EXPECT_EQ(bar->getEraserButton()->getState(), Control::State::Selected);
    EXPECT_FLOAT_EQ(bar->getEraserButton()->getScale(), 1.0f);
    m_driver->up(at);
    // The same for a tool that is not selected: touching it must leave it Normal, with no passing
    // highlight.
    m_driver->down(probe::centre(bar->getStampButton()));
    m_driver->step(1);
    EXPECT_EQ(bar->getStampButton()->getState(), Control::State::Normal);
    m_driver->up(probe::centre(bar->getStampButton()));
}

}  // namespace

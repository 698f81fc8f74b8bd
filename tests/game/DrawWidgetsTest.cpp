// The doodle widgets under a finger: pop-up buttons, the modal drop-down, the sticker title,
// the pen-kind row and the colour grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScreenProbe.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/ui/ControlButton.h"
#include "game/draw/CPMenuControlButton.h"
#include "game/draw/CPPopLayer.h"
#include "game/draw/CPSticker.h"
#include "game/draw/DrawPenTypeSegmentedControl.h"
#include "game/draw/DrawPensListLayer.h"
#include "game/draw/DrawUiKit.h"

using namespace engine;
using namespace VimbleDraw;

namespace {

// A listener object that records every sender it is told about.
class Recorder : public Node {
public:
    static Recorder* create() { return makeAutoreleased<Recorder>(); }
    void onEvent(Ref* sender) { senders.push_back(sender); }
    // Plain pointers that keep nothing alive. The tests only count them and compare addresses.
    std::vector<Ref*> senders;
};

class DrawWidgetsTest : public probe::StageFixture {
protected:
    void SetUp() override {
        probe::StageFixture::SetUp();
        // Both sheets have to be in the cache before a widget is built, because the widgets and
        // the tests look their frames up by name.
        SpriteFrameCache::instance().addSpriteFramesWithFile("DrawResources/ui/common.plist");
        SpriteFrameCache::instance().addSpriteFramesWithFile("DrawResources/ui/draw.plist");
        m_recorder = Recorder::create();
    }
    void TearDown() override {
        // The recorder was never added to the scene, so this reference is what kept it alive
        // through the test.
        m_recorder = nullptr;
        probe::StageFixture::TearDown();
    }
    RefPtr<Recorder> m_recorder;
};

// A full-screen button under everything, standing for the doodle screen beneath a chooser.
ControlButton* screenButton(int* presses) {
    ControlButton* below = ControlButton::create();
    below->setPreferredSize(Size(480, 320));
    below->setPosition(240, 160);
    // The lambda keeps the address of the caller's counter, so the counter has to outlive every
    // touch the button may get.
    below->addTargetWithActionForControlEvents([presses](Ref*, ControlEvent) { ++*presses; },
                                               ControlEvent::TouchUpInside);
    return below;
}

TEST_F(DrawWidgetsTest, PopLayerBlocksTheScreenButLetsItsOwnButtonsWork) {
    int below = 0, inside = 0;
    m_scene->addChild(screenButton(&below));
    CPDropDownPopLayer* pop = CPDropDownPopLayer::create(480, 320);
    Layer* content = Layer::create();
    // The content size is what the pop layer centres by: (480 - 200) / 2 = 140 and (320 - 100) / 2
    // = 110, the position checked below.
    content->setContentSize(Size(200, 100));
    CPMenuControlButton* button = CPMenuControlButton::create(frameScale9OrEmpty("draw_gbbtn.png"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getDefaultTouchPriority(), -128);
    button->setPreferredSize(Size(40, 40));
    button->setPosition(100, 50);
    button->addTargetWithActionForControlEvents([&inside](Ref*, ControlEvent) { ++inside; },
                                                ControlEvent::TouchUpInside);
    content->addChild(button);
    pop->setSubNode(content);
    m_scene->addChild(pop, 9999);
    // Without animation the content is at its final place at once, so the taps need no waiting
    // time.
    pop->show(false);
    m_driver->step(1);

    EXPECT_EQ(content->getPosition(), Vec2(140, 110));
    m_driver->tap(probe::centre(button));
    m_driver->tap(Vec2(20, 20));  // outside the content: swallowed, and the pop-up stays
    m_driver->step(1);
    EXPECT_EQ(inside, 1);
    // The screen button covers both tap points, the inner button's centre included, so zero means
    // that the pop layer let neither touch through.
    EXPECT_EQ(below, 0);
    EXPECT_EQ(pop->getParent(), m_scene.get());
}

TEST_F(DrawWidgetsTest, DropDownShowsAndHidesAtOnceAndTellsTheWillHideTarget) {
    CPDropDownPopLayer* pop = CPDropDownPopLayer::create(480, 320);
    Layer* content = Layer::create();
    content->setContentSize(Size(200, 100));
    pop->setSubNode(content);
    // The content is already centred sideways at 140. Only its height changes when the layer drops
    // in, from 320 to 110.
    EXPECT_EQ(content->getPosition(), Vec2(140, 320));  // parked above the top edge
    pop->setWillHideTarget(m_recorder.get(), selector(&Recorder::onEvent));
    m_scene->addChild(pop);
    pop->show(false);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 90);
    EXPECT_EQ(content->getPosition(), Vec2(140, 110));
    // hide() takes the layer out of its parent, which may own the last reference. Holding it here
    // keeps the checks below valid.
    RefPtr<CPDropDownPopLayer> hold(pop);
    pop->hide(false, true);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 0);
    EXPECT_EQ(pop->getParent(), nullptr);
    // The target is told once for one hide, with the pop layer itself as the sender.
    ASSERT_EQ(m_recorder->senders.size(), 1u);
    EXPECT_EQ(m_recorder->senders[0], pop);
}

TEST_F(DrawWidgetsTest, DropDownAnimatesInWithABounceAndRemovesItselfAfterTheFade) {
    CPDropDownPopLayer* pop = CPDropDownPopLayer::create(480, 320);
    Layer* content = Layer::create();
    content->setContentSize(Size(200, 100));
    pop->setSubNode(content);
    m_scene->addChild(pop);
    pop->show(true);
    // Read before any frame has run: the content starts out squashed to 0.8 of its height and is
    // back at 1 when the bounce ends.
    EXPECT_FLOAT_EQ(content->getScaleY(), 0.8f);
    m_driver->runSeconds(0.2);
    // At 0.2 seconds the mask has to be strictly between its two ends, which shows a fade and not
    // a jump. By 0.5 seconds in all it has settled at 90.
    EXPECT_GT(pop->getMaskLayer()->getOpacity(), 0);
    EXPECT_LT(pop->getMaskLayer()->getOpacity(), 90);
    m_driver->runSeconds(0.3);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 90);
    EXPECT_EQ(content->getPosition(), Vec2(140, 110));
    EXPECT_FLOAT_EQ(content->getScaleY(), 1.0f);

    pop->hide(true, true);
    m_driver->runSeconds(0.2);
    // Still attached halfway through, because the layer removes itself only when the animation is
    // over.
    EXPECT_EQ(pop->getParent(), m_scene.get());
    m_driver->runSeconds(0.3);
    // Searches the tree and leaves the old pointer alone, since the layer may have been freed when
    // it removed itself.
    EXPECT_EQ(probe::find<CPDropDownPopLayer>(m_scene.get()), nullptr);
}

TEST_F(DrawWidgetsTest, PlusButtonThatIsDisabledStaysDisabledAndSendsNothing) {
    CPPlusControlButton* button = CPPlusControlButton::create();
    // The two states get different frames, so the last check can tell which background is being
    // shown.
    button->setBackgroundSpriteForState(frameScale9OrEmpty("draw_xzd1.png"), Control::State::Normal);
    button->setBackgroundSpriteForState(frameScale9OrEmpty("draw_xzd.png"), Control::State::Disabled);
    button->setPreferredSize(Size(40, 40));
    button->setPosition(100, 100);
    int ups = 0;
    // Touch-down marks the choice the way the lists do: by disabling the button.
    button->addTargetWithActionForControlEvents([button](Ref*, ControlEvent) { button->setEnabled(false); },
                                                ControlEvent::TouchDown);
    button->addTargetWithActionForControlEvents([&ups](Ref*, ControlEvent) { ++ups; }, ControlEvent::TouchUpInside);
    m_scene->addChild(button);
    m_driver->step(1);
    // A tap is a touch down and an up. The down disables the button, and the up that follows must
    // neither send its event nor put the button back to normal.
    m_driver->tap(Vec2(100, 100));
    m_driver->step(1);
    EXPECT_EQ(button->getState(), Control::State::Disabled);
    EXPECT_FALSE(button->isPushed());
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(button->getBackgroundSprite(), button->getBackgroundSpriteForState(Control::State::Disabled));
}

// One sticker setup with the size and the baked textures it should lead to.
struct StickerCase {
    float border;
    Size offset;
    Size extra;  // content size minus the bare sprite's size
    bool hasBorder, hasShadow;
};

// Adds parameters to the widget fixture, so the frame sheets are loaded for each case too.
class DrawStickerTest : public DrawWidgetsTest, public ::testing::WithParamInterface<StickerCase> {};

// A border adds its width on both sides and a shadow adds the size of its offset once, whatever
// its sign. For border 3 and offset (3, -3), both width and height grow by 3 + 3 + 3 = 9.
TEST_P(DrawStickerTest, ContentSizeFollowsBorderAndShadow) {
    const StickerCase& c = GetParam();
    Sprite* sprite = frameSpriteOrEmpty("draw_gbbtn.png");
    // Measured before the sprite is handed to the sticker, to have a size that owes nothing to
    // border or shadow.
    const Size bare = sprite->getContentSize();
    // A sprite without a picture would have no width, and the sums below would then say nothing
    // about a real image.
    ASSERT_GT(bare.width, 0);
    CPSticker* sticker = CPSticker::create(sprite, c.border, Color4F(0.42f, 0.15f, 0.04f, 1), c.offset, Color4F(0, 0, 0, 0.2f));
    ASSERT_NE(sticker, nullptr);
    const Size size = sticker->getContentSize();
    // The baked textures are whole points; the frame is too, so the sizes add up exactly.
    EXPECT_FLOAT_EQ(size.width, bare.width + c.extra.width);
    EXPECT_FLOAT_EQ(size.height, bare.height + c.extra.height);
    EXPECT_EQ(sticker->getBorderRenderTexture() != nullptr, c.hasBorder);
    EXPECT_EQ(sticker->getShadowRenderTexture() != nullptr, c.hasShadow);
    // The image sits away from the shadow by the offset.
    if (c.hasShadow) {
        // Measured from the image to the shadow: with offset (3, -3) the shadow lies 3 points to
        // the right of the image and 3 below it.
        const Vec2 gap = sticker->getShadowRenderTexture()->getPosition() - sprite->getPosition();
        EXPECT_FLOAT_EQ(gap.x, c.offset.width);
        EXPECT_FLOAT_EQ(gap.y, c.offset.height);
    }
}

// The four cases are the four ways to combine a border and a shadow: neither, border only, both,
// shadow only.
INSTANTIATE_TEST_SUITE_P(Stickers, DrawStickerTest,
                         ::testing::Values(StickerCase{0, Size(0, 0), Size(0, 0), false, false},
                                           StickerCase{3, Size(0, 0), Size(6, 6), true, false},
                                           StickerCase{3, Size(3, -3), Size(9, 9), true, true},
                                           StickerCase{0, Size(3, -3), Size(3, 3), false, true}));

TEST_F(DrawWidgetsTest, StickerBorderIsBakedInTheBorderColourAndRebakedOnlyOnChange) {
    Label* label = Label::create("Chalk", "ChalkboardSE-Bold", 22);
    ASSERT_NE(label, nullptr);
    CPSticker* sticker = CPSticker::create(label, 3, Color4F(0.42f, 0.15f, 0.04f, 1), Size(3, -3), Color4F(0, 0, 0, 0.2f));
    RenderTexture* border = sticker->getBorderRenderTexture();
    ASSERT_NE(border, nullptr);
    // Some outline pixel carries the border colour, fully opaque.
    const std::vector<uint8_t> px = border->readPixels();
    int brown = 0;
    // Steps through the pixels four bytes at a time. The colour 0.42, 0.15 becomes about 107 and
    // 38 on a scale of 255, and a difference of 2 allows for rounding. Only opaque pixels count,
    // which leaves out the softened edges.
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        brown += px[i + 3] == 255 && std::abs(px[i] - 107) <= 2 && std::abs(px[i + 1] - 38) <= 2;
    EXPECT_GT(brown, 10);
    sticker->setBorderWidth(3);
    // The same address means that setting an unchanged width did not bake a new texture.
    EXPECT_EQ(sticker->getBorderRenderTexture(), border);
    sticker->setBorderWidth(4);
    EXPECT_NE(sticker->getBorderRenderTexture(), border);
}

TEST_F(DrawWidgetsTest, PenKindRowSelectsByTouchDownAndIgnoresTheSelectedSegment) {
    DrawPenTypeSegmentedControl* row = DrawPenTypeSegmentedControl::create();
    ASSERT_NE(row, nullptr);
    // -1 stands for no segment chosen, so the first tap on any of them counts as a change.
    EXPECT_EQ(row->getSelectedIndex(), -1);
    EXPECT_EQ(row->getContentSize(), Size(264, 54));
    row->setListener(m_recorder.get());
    row->setValueChangedSelector(selector(&Recorder::onEvent));
    row->setPosition(100, 100);
    m_scene->addChild(row);
    m_driver->step(1);

    m_driver->tap(probe::centre(row->getDoubleColorPenButton()));
    EXPECT_EQ(row->getSelectedIndex(), 2);
    // The chosen segment is disabled, and this is why the second tap on it below reports nothing.
    EXPECT_FALSE(row->getDoubleColorPenButton()->isEnabled());
    ASSERT_EQ(m_recorder->senders.size(), 1u);
    // The listener is given the row, not the button that was touched, and reads the choice from
    // getSelectedIndex().
    EXPECT_EQ(m_recorder->senders[0], row);

    m_driver->tap(probe::centre(row->getDoubleColorPenButton()));
    EXPECT_EQ(m_recorder->senders.size(), 1u);

    m_driver->tap(probe::centre(row->getRandomColorPenButton()));
    EXPECT_EQ(row->getSelectedIndex(), 4);
    // Choosing another segment enables the earlier one again, so that it can be picked once more.
    EXPECT_TRUE(row->getDoubleColorPenButton()->isEnabled());
    EXPECT_EQ(m_recorder->senders.size(), 2u);

    row->setDoubleColorPenColor(Color3B{255, 233, 0}, Color3B{196, 0, 0});
    row->setLightPenColor(Color3B{0, 120, 255});
    EXPECT_EQ(row->getDoubleColorPenColor1SprD()->getColor(), (Color3B{255, 233, 0}));
    EXPECT_EQ(row->getDoubleColorPenColor2SprN()->getColor(), (Color3B{196, 0, 0}));
    // One call has to tint all four highlighter sprites, or the pen would change colour with the
    // state of its button.
    for (Sprite* s : {row->getLightPenColorSprN(), row->getLightPenLightSprN(), row->getLightPenColorSprD(),
                      row->getLightPenLightSprD()})
        EXPECT_EQ(s->getColor(), (Color3B{0, 120, 255}));
}

TEST_F(DrawWidgetsTest, ColourGridLaysOutFourRowsOfSixAndReportsTheTouchedCell) {
    DrawPensListLayer* grid = DrawPensListLayer::create(250, 210);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getPenType(), 0);
    ASSERT_EQ(grid->getAllButtons().size(), 24u);
    // Each position is the middle of a cell. A column is 250 / 6 wide, so the first centre is at
    // 250 / 12, about 20.83. Rows fill from the top: a row is 52.5 high and the first centre is at
    // 210 - 26.25 = 183.75.
    EXPECT_NEAR(grid->getAllButtons()[0]->getPositionX(), 250.0 / 12, 1e-4);
    EXPECT_NEAR(grid->getAllButtons()[0]->getPositionY(), 210.0 * 7 / 8, 1e-4);
    // Cell 23 is column 5 of row 3, the bottom right corner: x is about 229.17 and y is 26.25.
    EXPECT_NEAR(grid->getAllButtons()[23]->getPositionX(), 250.0 * 11 / 12, 1e-4);
    EXPECT_NEAR(grid->getAllButtons()[23]->getPositionY(), 210.0 / 8, 1e-4);
    // The tag is a fixed base plus the index of the cell.
    EXPECT_EQ(grid->getAllButtons()[7]->getTag(), 10086 + 7);

    grid->setListener(m_recorder.get());
    grid->setValueChangedSelector(selector(&Recorder::onEvent));
    grid->setPosition(20, 20);
    m_scene->addChild(grid);
    // Selecting from code does not notify the listener. The empty list two steps below proves this
    // as well as the ignored tap.
    grid->setSelectedIndex(3);
    m_driver->step(1);
    m_driver->tap(probe::centre(grid->getAllButtons()[3].get()));  // already selected
    EXPECT_TRUE(m_recorder->senders.empty());
    m_driver->tap(probe::centre(grid->getAllButtons()[8].get()));
    EXPECT_EQ(grid->getSelectedIndex(), 8);
    EXPECT_FALSE(grid->getAllButtons()[8]->isEnabled());
    // The old cell becomes available again when the choice moves on, so only the chosen one is
    // disabled.
    EXPECT_TRUE(grid->getAllButtons()[3]->isEnabled());
    EXPECT_EQ(m_recorder->senders.size(), 1u);
}

TEST_F(DrawWidgetsTest, ColourGridKeepsItsCellsForTheSameKindAndHasOneMiddleCellForTheRandomPen) {
    DrawPensListLayer* grid = DrawPensListLayer::create(250, 210);
    m_scene->addChild(grid);
    grid->setSelectedIndex(5);
    CPPlusControlButton* first = grid->getAllButtons()[0].get();
    // The grid already shows kind 0, so nothing is rebuilt: the first cell is the same object and
    // the selection stays at 5.
    grid->setPenType(0);
    EXPECT_EQ(grid->getAllButtons()[0].get(), first);
    EXPECT_EQ(grid->getSelectedIndex(), 5);

    grid->setPenType(4);
    ASSERT_EQ(grid->getAllButtons().size(), 1u);
    // The single cell sits in the middle of the 250 x 210 grid.
    EXPECT_EQ(grid->getAllButtons()[0]->getPosition(), Vec2(125, 105));
    // The 24 cells of the earlier kind have to leave the tree as well as the list, or they would
    // stay on screen and take touches.
    EXPECT_EQ(grid->getChildrenCount(), 1u);
    grid->setListener(m_recorder.get());
    grid->setValueChangedSelector(selector(&Recorder::onEvent));
    m_driver->step(1);
    // The cell answers although it is the only one, so changing the kind did not mark it as chosen
    // already.
    m_driver->tap(probe::centre(grid->getAllButtons()[0].get()));
    EXPECT_EQ(grid->getSelectedIndex(), 0);
    EXPECT_EQ(m_recorder->senders.size(), 1u);
}

TEST_F(DrawWidgetsTest, TwoColourCellsTintInsideThenOutside) {
    DrawPensListLayer* grid = DrawPensListLayer::create(250, 210);
    grid->setPenType(2);
    ASSERT_EQ(grid->getAllButtons().size(), 24u);
    Node* normal = grid->getAllButtons()[3]->getBackgroundSpriteForState(Control::State::Normal);
    ASSERT_EQ(normal->getChildrenCount(), 2u);
    // Children with equal order are drawn in the order they were added, so the inside colour goes
    // down first. Entry 3 of the catalogue stores the pair the other way round, outside colour
    // first.
    EXPECT_EQ(normal->getChildren()[0]->getColor(), (Color3B{196, 0, 0}));
    EXPECT_EQ(normal->getChildren()[1]->getColor(), (Color3B{255, 233, 0}));
    Node* selected = grid->getAllButtons()[3]->getBackgroundSpriteForState(Control::State::Disabled);
    // The picture of the chosen cell sits 2 points lower than the normal one.
    EXPECT_FLOAT_EQ(normal->getChildren()[0]->getPositionY() - selected->getChildren()[0]->getPositionY(), 2);
}

}  // namespace

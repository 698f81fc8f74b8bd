/*
 * Plays touch sequences against one button in a running scene and compares the events its listener
 * hears with an expected list. The fixture puts a button with a generated picture on the stage and
 * records its events in one vector, which tests read after sending touches through helpers of the
 * base fixture. Tables of cases run on that same button, so their rows either clear the record,
 * undo their change, or deliberately build on the row before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;
using E = ControlEvent;
using State = Control::State;

namespace {

constexpr E kAllEvents = E::TouchDown | E::TouchDragInside | E::TouchDragOutside | E::TouchDragEnter |
                         E::TouchDragExit | E::TouchUpInside | E::TouchUpOutside | E::TouchCancel;

// A 100 × 40 button centred at (200, 150): its box is (150..250, 130..170).
class ControlButtonTest : public testsupport::EngineTest {
protected:
    // The recorder is registered here, before a test adds targets of its own, so m_events also
    // shows what was sent when another callback disables or removes the button.
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
        m_button = ControlButton::create(background("normal"));
        m_button->setPreferredSize(Size(100, 40));
        m_button->setPosition(200, 150);
        m_button->addTargetWithActionForControlEvents([this](Ref*, E e) { m_events.push_back(e); }, kAllEvents);
        m_scene->addChild(m_button);
    }
    // Makes a 12 × 12 picture from 12 * 12 * 4 = 576 bytes and puts it in the texture cache under
    // key, so the sprite can be created by that name without a picture file. Each look needs its
    // own key.
    static Scale9Sprite* background(const std::string& key) {
        Image image;
        image.initWithRawData(12, 12, std::vector<uint8_t>(12 * 12 * 4, 200));
        TextureCache::instance().addImage(&image, key);
        return Scale9Sprite::create(key);
    }

    Scene* m_scene = nullptr;
    ControlButton* m_button = nullptr;
    std::vector<E> m_events;
};

TEST_F(ControlButtonTest, TouchSequencesSendTheirEvents) {
    struct Step {
        char phase;  // d(own), m(ove), u(p), c(ancel)
        Vec2 p;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The exact events in order; an empty list means the button must stay silent, as when the
        // touch starts at x = 260, outside the box, and only then moves in.
        std::vector<E> expected;
    } cases[] = {
        {"tap inside", {{'d', {200, 150}}, {'u', {200, 150}}}, {E::TouchDown, E::TouchUpInside}},
        {"tap on the border", {{'d', {250, 170}}, {'u', {250, 170}}}, {E::TouchDown, E::TouchUpInside}},
        {"drag out and release",
         {{'d', {200, 150}}, {'m', {210, 150}}, {'m', {300, 150}}, {'m', {320, 150}}, {'u', {320, 150}}},
         {E::TouchDown, E::TouchDragInside, E::TouchDragExit, E::TouchDragOutside, E::TouchUpOutside}},
        {"out and back in",
         {{'d', {200, 150}}, {'m', {300, 150}}, {'m', {200, 150}}, {'u', {200, 150}}},
         {E::TouchDown, E::TouchDragExit, E::TouchDragEnter, E::TouchUpInside}},
        {"cancelled", {{'d', {200, 150}}, {'c', {200, 150}}}, {E::TouchDown, E::TouchCancel}},
        {"starts outside", {{'d', {260, 150}}, {'m', {200, 150}}, {'u', {200, 150}}}, {}},
    };
    for (const Case& c : cases) {
        // The record is shared by all rows, so it has to be emptied or the events of earlier rows
        // would count here.
        m_events.clear();
        for (const Step& s : c.steps) {
            if (s.phase == 'd') touchDown(s.p);
            if (s.phase == 'm') touchMove(s.p);
            if (s.phase == 'u') touchUp(s.p);
            if (s.phase == 'c') touchCancel(s.p);
        }
        // The move that crosses the edge sends only Exit or Enter, and later moves send the plain
        // drag event: going from 210 to 300 gives TouchDragExit, then 320 gives TouchDragOutside.
        EXPECT_EQ(m_events, c.expected) << c.name;
        EXPECT_FALSE(m_button->isHighlighted()) << c.name;
    }
}

TEST_F(ControlButtonTest, DisabledInvisibleOrHiddenButtonsGetNothing) {
    auto* parent = Node::create();
    m_scene->addChild(parent);
    struct Case {
        const char* name;
        // undo must reverse apply completely, since the next row starts from the same button and
        // scene.
        std::function<void()> apply, undo;
    } cases[] = {
        {"disabled", [&] { m_button->setEnabled(false); }, [&] { m_button->setEnabled(true); }},
        {"invisible", [&] { m_button->setVisible(false); }, [&] { m_button->setVisible(true); }},
        {"hidden ancestor", [&] { m_scene->setVisible(false); }, [&] { m_scene->setVisible(true); }},
    };
    for (const Case& c : cases) {
        m_events.clear();
        c.apply();
        tap(Vec2(200, 150));
        EXPECT_TRUE(m_events.empty()) << c.name;
        c.undo();
        tap(Vec2(200, 150));
        // Two events are TouchDown and TouchUpInside; the second tap proves that the silence came
        // from the applied state and not from a touch that missed.
        EXPECT_EQ(m_events.size(), 2u) << c.name << " works again";
    }
}

TEST_F(ControlButtonTest, HighlightedAndZoomedOnlyWhilePressed) {
    // A scale other than 1 shows that the zoom multiplies the button's own scale and that the
    // release brings back 2, not 1.
    m_button->setScale(2);
    touchDown(Vec2(200, 150));
    EXPECT_TRUE(m_button->isHighlighted());
    EXPECT_TRUE(m_button->isPushed());
    EXPECT_FLOAT_EQ(m_button->getScaleX(), 2 * ControlButton::kZoomFactor);
    touchUp(Vec2(200, 150));
    EXPECT_FALSE(m_button->isHighlighted());
    EXPECT_FLOAT_EQ(m_button->getScaleX(), 2);

    // Without the zoom a press still highlights, so the two effects are independent.
    m_button->setZoomOnTouchDown(false);
    touchDown(Vec2(200, 150));
    EXPECT_TRUE(m_button->isHighlighted());
    EXPECT_FLOAT_EQ(m_button->getScaleX(), 2);
    touchUp(Vec2(200, 150));
}

// The rows form one continuous story: a press in one row is released in the next, and the
// selection made in the fourth row lasts until its look is taken away. Reordering or dropping a
// row changes what the later ones should show. The expected precedence is disabled first, then
// highlighted, then selected, then normal.
TEST_F(ControlButtonTest, StateBackgroundsSwitch) {
    // The cast holds because SetUp created the button with a Scale9Sprite as its normal look.
    Scale9Sprite* normal = static_cast<Scale9Sprite*>(m_button->getBackgroundSpriteForState(State::Normal));
    Scale9Sprite* highlighted = background("highlighted");
    Scale9Sprite* disabled = background("disabled");
    Scale9Sprite* selected = background("selected");
    m_button->setBackgroundSpriteForState(highlighted, State::Highlighted);
    m_button->setBackgroundSpriteForState(disabled, State::Disabled);
    m_button->setBackgroundSpriteForState(selected, State::Selected);
    struct Case {
        const char* name;
        std::function<void()> apply;
        Node* shown;
    } cases[] = {
        {"normal", [] {}, normal},
        {"pressed", [&] { touchDown(Vec2(200, 150)); }, highlighted},
        {"released", [&] { touchUp(Vec2(200, 150)); }, normal},
        {"selected", [&] { m_button->setSelected(true); }, selected},
        {"pressed while selected", [&] { touchDown(Vec2(200, 150)); }, highlighted},
        {"released while selected", [&] { touchUp(Vec2(200, 150)); }, selected},
        {"disabled", [&] { m_button->setEnabled(false); }, disabled},
        {"enabled again", [&] { m_button->setEnabled(true); }, selected},
        {"no selected look", [&] { m_button->setBackgroundSpriteForState(nullptr, State::Selected); }, normal},
    };
    for (const Case& c : cases) {
        c.apply();
        EXPECT_EQ(m_button->getBackgroundSprite(), c.shown) << c.name;
        // The selected look is left out of this list because the last row removes it from the
        // button. When it is the one shown, all three sprites here must be hidden.
        for (Node* bg : {static_cast<Node*>(normal), static_cast<Node*>(highlighted), static_cast<Node*>(disabled)})
            EXPECT_EQ(bg->isVisible(), bg == c.shown) << c.name;
    }
    EXPECT_EQ(selected->getParent(), nullptr) << "a removed look leaves the button";
}

TEST_F(ControlButtonTest, PreferredSizeStretchesEveryBackground) {
    Scale9Sprite* highlighted = background("highlighted");
    m_button->setBackgroundSpriteForState(highlighted, State::Highlighted);
    m_button->setPreferredSize(Size(80, 30));
    EXPECT_EQ(m_button->getContentSize(), Size(80, 30));
    EXPECT_EQ(highlighted->getPreferredSize(), Size(80, 30));
    // Backgrounds sit at the centre of the button: half of 80 × 30 is (40, 15).
    EXPECT_EQ(highlighted->getPosition(), Vec2(40, 15));
    // An empty size clears the preference, but the normal look was already stretched to 80 × 30,
    // so the content size does not fall back to the picture's 12 × 12.
    m_button->setPreferredSize(Size());
    EXPECT_EQ(m_button->getContentSize(), Size(80, 30)) << "without a preferred size: the normal look's size";
    // A button that never had a preferred size takes the size of its 12 × 12 picture.
    auto* plain = ControlButton::create(background("plain"));
    EXPECT_EQ(plain->getContentSize(), Size(12, 12));
}

TEST_F(ControlButtonTest, DisabledDuringTouchDownStaysDisabledAndSendsNoMore) {
    // How a list marks its choice: the chosen cell disables itself when pressed.
    m_button->addTargetWithActionForControlEvents([this](Ref*, E) { m_button->setEnabled(false); }, E::TouchDown);
    // The release still arrives after the callback has disabled the button in the middle of the
    // press; it must send no TouchUpInside and leave no pushed state behind.
    tap(Vec2(200, 150));
    EXPECT_EQ(m_events, std::vector<E>{E::TouchDown});
    EXPECT_FALSE(m_button->isEnabled());
    EXPECT_EQ(m_button->getState(), State::Disabled);
    EXPECT_FALSE(m_button->isPushed());
}

TEST_F(ControlButtonTest, CallbackMayRemoveTheButton) {
    // The button leaves the scene while it is still sending its own event. After the tap the test
    // no longer uses m_button, because nothing here keeps it alive once its parent lets go.
    m_button->addTargetWithActionForControlEvents([this](Ref*, E) { m_button->removeFromParent(); }, E::TouchUpInside);
    tap(Vec2(200, 150));
    // A frame after the removal gives any work put off until then the chance to run without the
    // button.
    runFrames(1);
    EXPECT_EQ(m_events, (std::vector<E>{E::TouchDown, E::TouchUpInside}));
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

// A modal layer that claims and swallows every touch.
struct ModalLayer : Layer {
    static ModalLayer* create() { return makeAutoreleased<ModalLayer>(); }
    bool touchBegan(Touch*, Event*) override { return true; }
};

TEST_F(ControlButtonTest, DefaultTouchPriorityDecidesAgainstAModalLayer) {
    EXPECT_EQ(m_button->getDefaultTouchPriority(), Control::kDefaultTouchPriority);
    auto* modal = ModalLayer::create();
    modal->setTouchMode(TouchMode::OneByOne);
    // Lower numbers are asked first, so -128 comes before the button's default.
    modal->setTouchPriority(-128);
    modal->setTouchEnabled(true);
    m_scene->addChild(modal);
    tap(Vec2(200, 150));
    EXPECT_TRUE(m_events.empty()) << "the modal layer at -128 is asked before the button at 0";
    // At equal priority the later registration (the button's, re-registered now) is asked first.
    m_button->setDefaultTouchPriority(-128);
    // The new priority alone is enough to win: the modal layer is still on stage and would claim
    // the touch if it were asked first.
    tap(Vec2(200, 150));
    EXPECT_EQ(m_events, (std::vector<E>{E::TouchDown, E::TouchUpInside}));
}

}  // namespace

/*
 * Creates labels and checks them in two ways: by the content size they report and by the pixels
 * they leave in an offscreen texture. Size tests mostly compare one label with another, so they do
 * not depend on exact font metrics. Drawing tests go through one helper that renders a label,
 * reads the pixels back and summarises them.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineTest.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"

using namespace engine;

namespace {

class LabelTest : public testsupport::EngineTest {
protected:
    // Draws the label centred in a fresh render texture; counts inked pixels and checks tint.
    struct Ink {
        int pixels = 0;
        bool onlyRed = true;
    };
    // Moves the label to the middle of the 320 x 160 texture, so its earlier position is lost. The
    // texture is cleared to transparent, which lets alpha alone tell ink from background.
    Ink inkOf(Label* label) {
        RenderTexture* rt = RenderTexture::create(320, 160);
        label->setPosition(160, 80);
        rt->beginWithClear(0, 0, 0, 0);
        label->visit();
        rt->end();
        Ink ink;
        std::vector<uint8_t> px = rt->readPixels();
        // Pixels at half alpha or below are skipped, which leaves out faint glyph edges. With no
        // ink at all onlyRed stays true, so a caller must check the pixel count as well.
        for (std::size_t i = 0; i < px.size(); i += 4)
            if (px[i + 3] > 128) {
                ++ink.pixels;
                ink.onlyRed = ink.onlyRed && px[i + 1] == 0 && px[i + 2] == 0 && px[i] > 100;
            }
        return ink;
    }
};

TEST_F(LabelTest, RendersTintedInk) {
    Label* label = Label::create("Car Care", "ChalkboardSE-Bold", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 40);
    EXPECT_GT(label->getContentSize().height, 15);
    label->setColor(Color3B{255, 0, 0});
    Ink ink = inkOf(label);
    EXPECT_GT(ink.pixels, 50);
    EXPECT_TRUE(ink.onlyRed) << "white glyphs multiplied by the tint";
}

TEST_F(LabelTest, SizeGrowsWithTextAndFontSize) {
    struct Case {
        const char* small;
        float smallSize;
        const char* big;
        float bigSize;
        bool wider, taller;
    } cases[] = {
        {"Go", 20, "Go go go go", 20, true, false},
        {"Go", 20, "Go", 40, true, true},
        {"Go", 20, "Go\nGo", 20, false, true},
    };
    for (const Case& c : cases) {
        // Where a dimension should not grow, the sizes must match exactly: "Go\nGo" is as wide as
        // "Go" and only taller.
        Size a = Label::create(c.small, "default", c.smallSize)->getContentSize();
        Size b = Label::create(c.big, "default", c.bigSize)->getContentSize();
        if (c.wider) EXPECT_GT(b.width, a.width) << c.big;
        else EXPECT_EQ(b.width, a.width) << c.big;
        if (c.taller) EXPECT_GT(b.height, a.height) << c.big;
        else EXPECT_EQ(b.height, a.height) << c.big;
    }
}

TEST_F(LabelTest, UnknownFontFallsBackToTheDefaultAndIsLoggedOnce) {
    Label* fallback = Label::create("Wash", "NoSuchFont-Heavy", 22);
    // A second label with different text but the same unknown font must not add another log line;
    // the count below stays at 1.
    Label::create("Dry", "NoSuchFont-Heavy", 22);
    Label* reference = Label::create("Wash", "default", 22);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getContentSize(), reference->getContentSize());
    EXPECT_EQ(logCount("NoSuchFont-Heavy"), 1);
}

TEST_F(LabelTest, JapaneseTextRenders) {
    Label* label = Label::create("せんしゃ 洗車", "ChalkboardSE-Bold", 24);
    label->setColor(Color3B{255, 0, 0});
    EXPECT_GT(label->getContentSize().width, 80);
    EXPECT_GT(inkOf(label).pixels, 100);
}

TEST_F(LabelTest, EmptyTextIsAZeroSizeLabelThatCanBeFilledLater) {
    Label* label = Label::create("", "default", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    // An empty label is still visited like any other, so drawing without glyphs has to work too.
    EXPECT_EQ(inkOf(label).pixels, 0);
    label->setString("Hi");
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_EQ(label->getString(), "Hi");
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
}

TEST_F(LabelTest, DimensionsFixTheBoxAndWrapLongText) {
    Label* one = Label::create("word", "default", 20);
    // A height of 0 leaves the height to the wrapped text, while the width stays at 120 whatever
    // the lines measure. With both dimensions given, as for the last label, the box keeps 200 x
    // 100 even around a single word.
    Label* boxed = Label::create("word word word word word word", "default", 20, Size(120, 0), TextAlign::Left);
    EXPECT_EQ(boxed->getContentSize().width, 120);
    EXPECT_GT(boxed->getContentSize().height, 2 * one->getContentSize().height) << "wrapped onto several lines";
    Label* fixed = Label::create("word", "default", 20, Size(200, 100), TextAlign::Center, TextVAlign::Center);
    EXPECT_EQ(fixed->getContentSize(), Size(200, 100));
}

}  // namespace

/*
 * Checks labels by what they measure and by what they draw. Sizes that depend on glyphs are
 * compared with another label or a loose bound, while empty and boxed labels must match exactly.
 * Drawing goes through a 320 x 160 render texture that is read back: inkOf centres the label and
 * counts its pixels, and the last test pins the top left corner instead, so that texts of
 * different lengths line up.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineTest.h"
#include "engine/render/GL.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"

using namespace engine;

namespace {

class LabelTest : public testsupport::EngineTest {
protected:
    // Draws the label centred in a fresh render texture; counts inked pixels and checks tint.
    struct Ink {
        int pixels = 0;
        // Stays true when nothing was drawn, so it means something only together with a pixel
        // count above zero.
        bool onlyRed = true;
    };
    // Overwrites the label's position, which a caller must not rely on afterwards.
    Ink inkOf(Label* label) {
        RenderTexture* rt = RenderTexture::create(320, 160);
        label->setPosition(160, 80);
        // Cleared to transparent, so alpha alone tells ink from background.
        rt->beginWithClear(0, 0, 0, 0);
        label->visit();
        rt->end();
        Ink ink;
        std::vector<uint8_t> px = rt->readPixels();
        for (std::size_t i = 0; i < px.size(); i += 4)
            if (px[i + 3] > 128) {
                ++ink.pixels;
                // Green and blue must be exactly zero, while red only has to pass 100, which
                // leaves room for partly covered edge pixels.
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
        // False demands exact equality, not just "no larger": "Go\nGo" must be as wide as "Go",
        // since its longest line is the same.
        bool wider, taller;
    } cases[] = {
        {"Go", 20, "Go go go go", 20, true, false},
        {"Go", 20, "Go", 40, true, true},
        {"Go", 20, "Go\nGo", 20, false, true},
    };
    for (const Case& c : cases) {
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
    // A different text in the same missing font causes a second fallback, which must not add a
    // second log line.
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
    // The width alone would also pass for blank glyphs, so the ink is counted too.
    EXPECT_GT(inkOf(label).pixels, 100);
}

TEST_F(LabelTest, EmptyTextIsAZeroSizeLabelThatCanBeFilledLater) {
    Label* label = Label::create("", "default", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    // Drawing a label without text has to work and leave the target untouched.
    EXPECT_EQ(inkOf(label).pixels, 0);
    label->setString("Hi");
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_EQ(label->getString(), "Hi");
    // Going back to empty must drop the size measured for "Hi".
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
}

TEST_F(LabelTest, DimensionsFixTheBoxAndWrapLongText) {
    Label* one = Label::create("word", "default", 20);
    // A height of 0 leaves the height to the text; only the width is fixed, and it stays 120 even
    // where the wrapped lines are shorter.
    Label* boxed = Label::create("word word word word word word", "default", 20, Size(120, 0), TextAlign::Left);
    EXPECT_EQ(boxed->getContentSize().width, 120);
    EXPECT_GT(boxed->getContentSize().height, 2 * one->getContentSize().height) << "wrapped onto several lines";
    Label* fixed = Label::create("word", "default", 20, Size(200, 100), TextAlign::Center, TextVAlign::Center);
    EXPECT_EQ(fixed->getContentSize(), Size(200, 100));
}

// A text far longer than any screen (a broken or hostile strings table) is cut to a texture GL
// can hold: the label draws its start, never an invalid texture that fails every frame.
TEST_F(LabelTest, HugeTextIsCutToAValidTextureThatShowsItsStart) {
    std::string words;
    for (int i = 0; i < 1'200'000; ++i) words += "Car Care ";  // about 10 MB
    std::string lines;
    for (int i = 0; i < 1'000'000; ++i) lines += "Car Care\n";
    struct Case {
        const char* name;
        // A reference, so the cases share the two huge strings instead of copying them; both must
        // outlive the array.
        const std::string& text;
        Size dimensions;
    } cases[] = {
        {"one long line", words, Size()},
        {"wrapped in a box", words, Size(200, 0)},
        {"a million lines", lines, Size()},
        {"a box wider than any texture", words, Size(1e7f, 1e7f)},
    };
    const int maxSize = Texture2D::maxSize();
    // Only the first words are compared: the short label's own end may differ by its last glyph.
    Label* start = Label::create("Car Care", "default", 20, Size(), TextAlign::Left);
    // Anchor (0, 1) at (0, 160) puts the label's top left corner in that of the target, as y grows
    // upwards. A label larger than the target then runs off to the right and below, and its start
    // stays in view.
    auto top = [](Label* label) {
        RenderTexture* rt = RenderTexture::create(320, 160);
        label->setAnchorPoint(Vec2(0, 1));
        label->setPosition(0, 160);
        rt->beginWithClear(0, 0, 0, 0);
        label->visit();
        rt->end();
        return rt;
    };
    RenderTexture* expected = top(start);
    const int startW = int(start->getContentSize().width), startH = int(start->getContentSize().height);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // glGetError hands back one recorded error per call, so it is drained until none is left;
        // the check after drawing then speaks for this case alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        Label* label = Label::create(c.text, "default", 20, c.dimensions, TextAlign::Left);
        ASSERT_NE(label, nullptr);
        Texture2D* texture = label->getTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->getName(), 0u);
        EXPECT_LE(texture->getPixelsWide(), maxSize);
        EXPECT_LE(texture->getPixelsHigh(), maxSize);
        // The area is capped as well as each side: with a maxSize of 16384, a 16384 x 1024 texture
        // just fits, and 16384 x 2048 does not, though both sides are allowed.
        EXPECT_LE(std::size_t(texture->getPixelsWide()) * std::size_t(texture->getPixelsHigh()), 4096u * 4096u);
        // The label reports the size of the texture it really got, not the 1e7 box that was asked
        // for.
        EXPECT_EQ(label->getContentSize(), texture->getContentSize());
        // Drawn before the error check, so that errors from drawing count as well as those from
        // creating the texture.
        RenderTexture* drawn = top(label);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int differing = 0;
        // Covers just the short label's area at the top of the target: with a startH of 24, rows
        // 136 to 159. The last four columns are left out because of the final glyph.
        for (int y = 160 - startH; y < 160; ++y)
            for (int x = 0; x < startW - 4; ++x)
                if (pixelAt(drawn, x, y)[3] != pixelAt(expected, x, y)[3]) ++differing;
        EXPECT_EQ(differing, 0) << "the text's start is drawn as a short label draws it";
    }
}

}  // namespace

/*
 * Checks which font file a name leads to, and the size, wrapping, alignment and clipping of
 * rendered text. Each test starts with a small mapping file written to a temporary directory, and
 * fonts are reset whenever the search paths change so that the mapping is looked up afresh.
 * Expected sizes are mostly taken from other renders or from the font's own metrics rather than
 * fixed pixel counts. Placement is judged by the box around the inked pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/PlatformTestSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"

using engine::TextAlign;
using engine::TextBitmap;
using testsupport::LogRecorder;

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kComic = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
const std::string kGothic = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

// Bounds are inclusive and start inside out, so the first inked pixel sets all four. A maxX still
// at -1 means no ink was found.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool any() const { return maxX >= 0; }
};

// Looks at rows from rowBegin up to but not including rowEnd; a negative rowEnd means to the
// bottom. Alpha of 64 or less is ignored, so faint smoothed edges don't widen the box.
Ink inkBox(const TextBitmap& b, int rowBegin = 0, int rowEnd = -1) {
    Ink ink;
    if (rowEnd < 0) rowEnd = b.height;
    for (int y = rowBegin; y < rowEnd; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alpha[static_cast<size_t>(y) * b.width + x] > 64) {
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

// The inked part of a bitmap, so glyphs drawn with different line metrics can be compared.
std::vector<uint8_t> crop(const TextBitmap& b) {
    Ink ink = inkBox(b);
    std::vector<uint8_t> out;
    // With no ink the bounds stay inside out and the result is empty. Two blank bitmaps would thus
    // compare equal, so a caller must check for ink first.
    for (int y = ink.minY; y <= ink.maxY; ++y)
        for (int x = ink.minX; x <= ink.maxX; ++x) out.push_back(b.alpha[static_cast<size_t>(y) * b.width + x]);
    return out;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& f : {kDejaVu, kComic, kGothic})
            if (!std::filesystem::exists(f)) GTEST_SKIP() << "font package missing: " << f;
        m_saved = engine::FileUtils::instance().searchPaths();
        // Mixes the forms the reader has to accept: a comment line, spaces around the equals sign,
        // a CRLF ending, and an entry whose file does not exist.
        m_dir.write("fonts/fonts.txt", "# test fonts\n"
                                       "default=" + kDejaVu + "\n"
                                       "ChalkboardSE-Bold = " + kComic + "\r\n"
                                       "japanese=" + kGothic + "\n"
                                       "Missing-File=fonts/Nope.ttf\n");
        engine::FileUtils::instance().setSearchPaths({m_dir.str()});
        // Must follow the change of search paths, or fonts resolved for an earlier test could
        // still be in use.
        engine::resetFonts();
    }
    void TearDown() override {
        engine::FileUtils::instance().setSearchPaths(m_saved);
        engine::resetFonts();
    }
    testsupport::TempDir m_dir;
    std::vector<std::string> m_saved;
};

TEST_F(FontTest, TextRendersOneLineHeightPerLine) {
    auto metrics = engine::fontMetrics("ChalkboardSE-Bold", 32);
    EXPECT_GE(metrics.lineHeight, 32);
    EXPECT_LE(metrics.lineHeight, 64);
    // A roundabout way of saying that the line height is at least ascender plus descender, so
    // neighbouring lines don't overlap.
    EXPECT_EQ(metrics.lineHeight, std::max(metrics.lineHeight, metrics.ascender + metrics.descender));
    struct Case {
        const char* text;
        int lines;
    } cases[] = {{"Car Care", 1}, {"Car\nCare", 2}, {"a\n\nb", 3}};
    // The empty line in "a\n\nb" counts as a full line, which makes three.
    for (const auto& c : cases) {
        TextBitmap b = engine::renderText(c.text, "ChalkboardSE-Bold", 32);
        EXPECT_EQ(b.height, c.lines * metrics.lineHeight) << c.text;
        EXPECT_GT(b.width, 10) << c.text;
        EXPECT_EQ(b.alpha.size(), static_cast<size_t>(b.width) * b.height);
        EXPECT_TRUE(inkBox(b).any()) << c.text;
    }
    TextBitmap empty = engine::renderText("", "ChalkboardSE-Bold", 32);
    // The product is 0 when either side is, so the test doesn't fix which one.
    EXPECT_EQ(empty.width * empty.height, 0);
}

TEST_F(FontTest, NamesResolveThroughTheMappingWithFallbacks) {
    LogRecorder logs;
    struct Case {
        std::string name, file;
    } cases[] = {
        {"ChalkboardSE-Bold", kComic},
        {kGothic, kGothic},
        {"NoSuchFont", kDejaVu},
        {"Missing-File", kDejaVu},
        {"fonts/Absent.ttf", kDejaVu},
    };
    // A mapped name gives its file and a path to an existing font is taken as it is. An unknown
    // name, a mapping to a missing file and a missing path all end at the default font.
    for (const auto& c : cases) EXPECT_EQ(engine::fontFileForName(c.name), c.file) << c.name;
    TextBitmap unknown = engine::renderText("Hi", "NoSuchFont", 24);
    TextBitmap fallback = engine::renderText("Hi", "default", 24);
    EXPECT_EQ(unknown.alpha, fallback.alpha);
    // The name was looked up twice, by the loop and by renderText, but is reported once.
    EXPECT_EQ(logs.count("NoSuchFont"), 1);
    EXPECT_EQ(logs.count("file not found: fonts/Nope.ttf"), 1);
}

TEST_F(FontTest, WithoutAMappingTheSystemFontIsUsed) {
    engine::FileUtils::instance().setSearchPaths({});
    engine::resetFonts();
    // With no mapping to read, even a name the fixture's file had mapped falls back to the system
    // font.
    EXPECT_EQ(engine::fontFileForName("ChalkboardSE-Bold"), kDejaVu);
    EXPECT_TRUE(inkBox(engine::renderText("ok", "ChalkboardSE-Bold", 20)).any());
}

TEST_F(FontTest, JapaneseComesFromTheFallbackFace) {
    // Comic Neue has no kana: the glyphs must be the Japanese face's, pixel for pixel.
    TextBitmap mixed = engine::renderText("せ", "ChalkboardSE-Bold", 40);
    TextBitmap gothic = engine::renderText("せ", "japanese", 40);
    // Guards the comparison below, which two blank bitmaps would pass.
    ASSERT_TRUE(inkBox(mixed).any());
    // Compares the inked parts because the two fonts have different line metrics, which may place
    // the same glyph at another height.
    EXPECT_EQ(crop(mixed), crop(gothic));
    TextBitmap word = engine::renderText("せんしゃ Car", "ChalkboardSE-Bold", 40);
    // Four kana at size 40 should each advance about 40 pixels; 36 each, 144 in all, leaves some
    // slack and doesn't count "Car".
    EXPECT_GE(word.width, 4 * 36);
}

TEST_F(FontTest, WrapsWithinMaxWidth) {
    auto lineHeight = engine::fontMetrics("default", 24).lineHeight;
    struct Case {
        const char* text;
        const char* fits;
        int lines;
    } cases[] = {
        {"one two three", "one two", 2},
        {"せんしゃせんしゃ", "せんしゃ", 2},
        {"aaaaaaaaa", "aaa", 3},
        {"short", "short words", 1},
    };
    for (const auto& c : cases) {
        // The limit is the measured width of a text known to fit, so the cases don't depend on the
        // font's exact advances. "one two three" at the width of "one two" breaks at the space;
        // eight kana at the width of four break between characters; nine a's at the width of three
        // are split inside the word into three lines.
        int maxWidth = engine::renderText(c.fits, "default", 24, TextAlign::Left).width;
        TextBitmap b = engine::renderText(c.text, "default", 24, TextAlign::Left, maxWidth);
        // The bitmap takes the full limit even when its text is narrower, as "short" is.
        EXPECT_EQ(b.width, maxWidth) << c.text;
        EXPECT_EQ(b.height, c.lines * lineHeight) << c.text;
    }
}

TEST_F(FontTest, AlignmentPlacesShortLines) {
    int lineHeight = engine::fontMetrics("default", 24).lineHeight;
    // Sets a narrow letter above a wide line, so alignment has room to move it, and measures the
    // ink of the first line's rows alone.
    auto firstLineInk = [&](TextAlign align) {
        return inkBox(engine::renderText("i\nWWWWWW", "default", 24, align), 0, lineHeight);
    };
    Ink left = firstLineInk(TextAlign::Left), center = firstLineInk(TextAlign::Center),
        right = firstLineInk(TextAlign::Right);
    int width = engine::renderText("i\nWWWWWW", "default", 24).width;
    // The i must lie in the left quarter, the middle third or the right quarter of the full width,
    // depending on the alignment.
    EXPECT_LT(left.maxX, width / 4);
    EXPECT_GT(center.minX, width / 3);
    EXPECT_LT(center.maxX, 2 * width / 3);
    EXPECT_GT(right.minX, 3 * width / 4);
}

TEST_F(FontTest, ClipCutsTheBitmapAndShowsTheTextsStart) {
    const int lineHeight = engine::fontMetrics("default", 24).lineHeight;
    const std::string text = "one two three four\nfive six seven eight\nnine ten";
    TextBitmap whole = engine::renderText(text, "default", 24, TextAlign::Left);
    // A third of the width and one and a half lines, so the cut goes through the text in both
    // directions.
    const int clipW = whole.width / 3, clipH = lineHeight + lineHeight / 2;
    ASSERT_GT(clipW, 10);
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        SCOPED_TRACE(int(align));
        TextBitmap cut = engine::renderText(text, "default", 24, align, 0, clipW, clipH);
        ASSERT_EQ(cut.width, clipW);
        ASSERT_EQ(cut.height, clipH);
        EXPECT_TRUE(cut.cut);
        // Measuring must give the clipped size that rendering gives, or a layout based on it would
        // not match the bitmap.
        engine::TextExtent extent = engine::measureText(text, "default", 24, 0, clipW, clipH);
        EXPECT_EQ(extent.width, cut.width);
        EXPECT_EQ(extent.height, cut.height);
        int differing = 0;
        // Each bitmap is indexed by its own width, since the rows of the cut one are shorter. The
        // left-aligned render is the reference for all three alignments.
        for (int y = 0; y < lineHeight; ++y)
            for (int x = 0; x < clipW; ++x)
                differing += cut.alpha[std::size_t(y) * clipW + x] != whole.alpha[std::size_t(y) * whole.width + x];
        EXPECT_EQ(differing, 0) << "the first line from its start, whatever the alignment";
    }
    // A clip larger than the text neither cuts nor pads it: the pixels equal those of a render
    // without one.
    TextBitmap fits = engine::renderText("short", "default", 24, TextAlign::Center, 0, 1000, 1000);
    EXPECT_FALSE(fits.cut);
    EXPECT_EQ(fits.alpha, engine::renderText("short", "default", 24).alpha);
}

}  // namespace

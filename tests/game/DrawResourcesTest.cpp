// The drawing catalogue: list sizes and order, the colours the doodle scene starts with, the
// stamp names against the stamp sheet, and the random palette's no-repeat rule.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/SpriteFrameCache.h"
#include "game/draw/ResourcesLoader.h"
#include "tests/game/ScreenProbe.h"

using namespace VimbleDraw;
using engine::Color3B;

namespace {

// Gives the tests the one shared loader as const. randomColor() can still be called through it and
// remembers its last pick between calls, so that much state carries over from one test to the
// next.
const ResourcesLoader& catalogue() { return *CPSingleton<ResourcesLoader>::instance(); }

// Returns the first match, or -1 for a colour outside the palette. Stopping at the first match is
// what exposes duplicates: if entries 4 and 9 were equal, looking up entry 9 would give 4.
int paletteIndex(Color3B c) {
    const auto& palette = catalogue().getRandomColors();
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == c) return int(i);
    return -1;
}

TEST(DrawResources, IsOneInstanceWithTheListCounts) {
    EXPECT_EQ(CPSingleton<ResourcesLoader>::instance(), CPSingleton<ResourcesLoader>::instance());
    const ResourcesLoader& r = catalogue();
    EXPECT_EQ(r.getUsedColors().size(), 24u);
    EXPECT_EQ(r.getDoubleColors().size(), 24u);
    EXPECT_EQ(r.getRandomColors().size(), 21u);
    EXPECT_EQ(r.getNormalPenFiles().size(), 24u);
    EXPECT_EQ(r.getLightPenFiles().size(), 24u);
    EXPECT_EQ(r.getDoubleColorPenFiles().size(), 24u);
    EXPECT_EQ(r.getChalkPenFiles().size(), 24u);
    EXPECT_EQ(r.getStampFiles().size(), 24u);
}

TEST(DrawResources, PenEntriesFollowTheColourTablesInOrder) {
    const ResourcesLoader& r = catalogue();
    // The lists are indexed here without a bounds check. The count test above pins them at 24
    // entries, so the two tests have to change together.
    for (std::size_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.getNormalPenFiles()[i].m_tColor, r.getUsedColors()[i]);
        EXPECT_EQ(r.getLightPenFiles()[i].m_tColor, r.getUsedColors()[i]);
        EXPECT_EQ(r.getChalkPenFiles()[i].m_tColor, r.getUsedColors()[i]);
        EXPECT_EQ(r.getDoubleColorPenFiles()[i].m_tOutsideColor, r.getDoubleColors()[i].first);
        EXPECT_EQ(r.getDoubleColorPenFiles()[i].m_tInsideColor, r.getDoubleColors()[i].second);
        // File names count from 1 while the list counts from 0: entry 0 is stamp_1.png and entry
        // 23 is stamp_24.png.
        EXPECT_EQ(r.getStampFiles()[i].m_sFileName, "stamp_" + std::to_string(i + 1) + ".png");
    }
    // The pens the doodle screen starts with: normal 3, highlighter 6, two-colour 3, chalk 1.
    EXPECT_EQ(r.getUsedColors()[3], (Color3B{196, 0, 0}));
    EXPECT_EQ(r.getUsedColors()[6], (Color3B{0, 120, 255}));
    EXPECT_EQ(r.getDoubleColors()[3].first, (Color3B{255, 233, 0}));
    EXPECT_EQ(r.getDoubleColors()[3].second, (Color3B{196, 0, 0}));
    EXPECT_EQ(r.getUsedColors()[1], (Color3B{255, 255, 255}));
    // Every pair but three has as its inside the used colour of the same row.
    int sameAsUsed = 0;
    for (std::size_t i = 0; i < 24; ++i) sameAsUsed += r.getDoubleColors()[i].second == r.getUsedColors()[i];
    EXPECT_EQ(sameAsUsed, 21);
}

TEST(DrawResources, RandomPaletteIsADistinctHueCircle) {
    const auto& palette = catalogue().getRandomColors();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Color3B c = palette[i];
        // One channel at 255 and another at 0 means a fully saturated hue, with no white or grey
        // mixed in.
        EXPECT_EQ(std::max({c.r, c.g, c.b}), 255) << i;
        EXPECT_EQ(std::min({c.r, c.g, c.b}), 0) << i;
        EXPECT_EQ(paletteIndex(c), int(i)) << "duplicate entry " << i;
    }
}

TEST(DrawResources, RandomColourFollowsTheDrawsAndNeverRepeats) {
    // Replays a known lrand48() sequence, then puts the game's own sequence back.
    unsigned short seed[3] = {0x1234, 0xabcd, 0x0042};
    unsigned short saved[3];
    const unsigned short* previous = seed48(seed);
    // seed48() returns a pointer to its own static buffer, which the next seed48() call
    // overwrites, so the old state is copied out at once.
    std::copy(previous, previous + 3, saved);
    std::vector<long> draws(1000);
    for (long& d : draws) d = lrand48();
    // Seeding again with the same state makes randomColor() meet the very numbers just recorded.
    // This holds only while it takes exactly one lrand48() per call.
    seed48(seed);

    int last = -1;
    for (long draw : draws) {
        const int got = paletteIndex(catalogue().randomColor());
        ASSERT_GE(got, 0);
        const int drawn = int(static_cast<unsigned long>(draw) % 21);
        // An earlier caller may have left a last colour the test cannot see, so the first pick may
        // be the drawn entry or the one after it.
        if (last < 0) {
            EXPECT_TRUE(got == drawn || got == (drawn + 1) % 21);
        } else {
            EXPECT_NE(got, last);
            // A repeat moves on by one and wraps: with last at 20 and 20 drawn again, the pick is
            // (20 + 1) % 21 = 0.
            EXPECT_EQ(got, drawn == last ? (drawn + 1) % 21 : drawn);
        }
        last = got;
    }
    seed48(saved);
}

class DrawResourcesSheet : public probe::StageFixture {};

TEST_F(DrawResourcesSheet, EveryStampIsAFrameOfTheStampSheet) {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    // Asserted, so that a missing sheet gives one failure here and not one for each stamp below.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("DrawResources/stamp/stamp.plist"));
    for (const StampFile& stamp : catalogue().getStampFiles())
        EXPECT_NE(frames.spriteFrameByName(stamp.m_sFileName), nullptr) << stamp.m_sFileName;
}

}  // namespace

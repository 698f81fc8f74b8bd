/*
 * Checks plist loading and the parsers for geometry strings such as {1,2}. The fixture points the
 * shared file lookup at a scratch directory, so a test writes a small plist there, loads it by
 * bare name and reads it through typed accessors that take a default. Most failures are judged
 * twice: by the value handed back, and by how many recorded log lines contain a given text. The
 * geometry test needs no files and feeds strings straight to the parsers.
 */
#include <gtest/gtest.h>

#include "engine/PlatformTestSupport.h"
#include "engine/core/Plist.h"
#include "engine/platform/FileUtils.h"

using engine::PlistValue;
using testsupport::LogRecorder;
using testsupport::TempDir;

namespace {

// The body is pasted in unescaped, so a test can pass broken markup on purpose, or an empty string
// to get a plist element with nothing inside.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// wheel_2 stands before wheel_1 on purpose: a loader that sorted its keys would swap them and fail
// the order check. The two frames also differ in every field but sourceSize, so reading the wrong
// one shows.
const char* kSheet = R"(<dict>
  <key>frames</key>
  <dict>
    <key>wheel_2.png</key>
    <dict>
      <key>frame</key><string>{{2,4},{60,62}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{3,1},{60,62}}</string>
      <key>sourceSize</key><string>{64,64}</string>
    </dict>
    <key>wheel_1.png</key>
    <dict>
      <key>frame</key><string>{{66,4},{64,64}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{64,64}}</string>
      <key>sourceSize</key><string>{64,64}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>size</key><string>{256,128}</string>
    <key>textureFileName</key><string>wheels.png</string>
  </dict>
</dict>)";

class PlistTest : public ::testing::Test {
protected:
    // The search paths belong to a shared instance, so the old list is kept for TearDown.
    // Replacing the whole list, not adding to it, means a bare file name can only be found in this
    // test's own directory.
    void SetUp() override {
        m_saved = engine::FileUtils::instance().searchPaths();
        engine::FileUtils::instance().setSearchPaths({m_dir.str()});
    }
    // Runs before the fixture's members are destroyed, so the lookup has stopped pointing at the
    // scratch directory by the time m_dir removes it.
    void TearDown() override { engine::FileUtils::instance().setSearchPaths(m_saved); }
    TempDir m_dir;
    std::vector<std::string> m_saved;
};

TEST_F(PlistTest, ReadsASpriteSheetInFileOrder) {
    m_dir.write("wheels.plist", plist(kSheet));
    auto root = engine::loadPlistDict("wheels.plist");
    ASSERT_TRUE(root.has_value());
    const auto& frames = root->dict("frames").entries();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].key, "wheel_2.png");
    EXPECT_EQ(frames[1].key, "wheel_1.png");

    const PlistValue& f = frames[0].value;
    engine::Rect frame, colorRect;
    engine::Vec2 offset;
    engine::Size sourceSize;
    // The parsers deliver through their second argument and report success by return value. ASSERT
    // ends the test on failure, so the comparisons below don't run on values that were never
    // parsed.
    ASSERT_TRUE(engine::parsePlistRect(f.string("frame"), frame));
    ASSERT_TRUE(engine::parsePlistPoint(f.string("offset"), offset));
    ASSERT_TRUE(engine::parsePlistRect(f.string("sourceColorRect"), colorRect));
    ASSERT_TRUE(engine::parsePlistSize(f.string("sourceSize"), sourceSize));
    EXPECT_EQ(frame, engine::Rect(2, 4, 60, 62));
    EXPECT_EQ(offset, engine::Vec2(1, -1));
    EXPECT_EQ(colorRect, engine::Rect(3, 1, 60, 62));
    EXPECT_EQ(sourceSize, engine::Size(64, 64));
    EXPECT_TRUE(f.boolean("rotated"));
    // Passing true as the default makes the check meaningful: false can then only come from the
    // <false/> in the file, not from a fallback.
    EXPECT_FALSE(frames[1].value.boolean("rotated", true));

    const PlistValue& meta = root->dict("metadata");
    EXPECT_EQ(meta.number("format"), 2);
    EXPECT_EQ(meta.string("textureFileName"), "wheels.png");
}

TEST_F(PlistTest, BadFilesGiveNulloptAndAreLoggedOnceByName) {
    // The third field is a fragment of the expected message. The root.plist text skips the plist()
    // wrapper, which is what makes <dict> its root element; the other well-formed cases are
    // wrapped and fail later, on their content.
    struct Case {
        const char* file;
        std::string text;
        const char* logged;
    } cases[] = {
        {"notxml.plist", "this is not xml <", "malformed XML"},
        {"unclosed.plist", plist("<dict><key>a</key>"), "malformed XML"},
        {"root.plist", "<dict><key>a</key><string>b</string></dict>", "root element is <dict>"},
        {"empty.plist", plist(""), "holds no value"},
        {"array.plist", plist("<array><string>a</string></array>"), "top value is array"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the counts apart. It spans both loads below, so a
        // count of 1 means the second failure added no line for that file.
        LogRecorder logs;
        m_dir.write(c.file, c.text);
        EXPECT_FALSE(engine::loadPlistDict(c.file).has_value()) << c.file;
        EXPECT_FALSE(engine::loadPlistDict(c.file).has_value()) << c.file;
        EXPECT_EQ(logs.count(c.file), 1) << c.file;
        EXPECT_EQ(logs.count(c.logged), 1) << c.file;
    }
    LogRecorder logs;
    EXPECT_FALSE(engine::loadPlist("absent.plist").has_value());
    EXPECT_EQ(logs.count("file not found: absent.plist"), 1);
}

TEST_F(PlistTest, WronglyTypedValuesGiveDefaultsAndAreLoggedOnce) {
    // Nearly every key is paired with a value its reader can't use: a word for a number, a dict
    // for a number, a string for a dict. The last key has no value at all. The entries for speed,
    // maxParticles and lifespan are readable numbers, showing that one bad entry doesn't spoil its
    // neighbours.
    m_dir.write("particle.plist", plist(R"(<dict>
        <key>angle</key><string>ninety</string>
        <key>duration</key><dict/>
        <key>speed</key><string>2.5</string>
        <key>maxParticles</key><integer>200</integer>
        <key>lifespan</key><real>1.25</real>
        <key>emitterType</key><integer>x1</integer>
        <key>textureFileName</key><integer>7</integer>
        <key>blendAdditive</key><array/>
        <key>frames</key><string>{1,2}</string>
        <key>orphan</key>
      </dict>)"));
    LogRecorder logs;
    auto root = engine::loadPlistDict("particle.plist");
    ASSERT_TRUE(root.has_value());
    // The second round must return the same defaults without logging again; otherwise the counts
    // after the loop would be 2.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(root->number("angle", 90), 90);
        EXPECT_EQ(root->number("duration", -1), -1);
        // A <string> holding numeric text is accepted as a number, unlike 'ninety' above. The same
        // key is later read as an array, and that mismatch accounts for the single 'speed' line
        // expected below.
        EXPECT_EQ(root->number("speed"), 2.5);
        EXPECT_EQ(root->number("maxParticles"), 200);
        EXPECT_EQ(root->number("lifespan"), 1.25);
        EXPECT_EQ(root->number("missingKey", 3), 3);
        EXPECT_EQ(root->string("textureFileName", "fire.png"), "fire.png");
        EXPECT_FALSE(root->boolean("blendAdditive", false));
        EXPECT_TRUE(root->dict("frames").entries().empty());
        EXPECT_TRUE(root->array("speed").empty());
    }
    EXPECT_EQ(root->number("emitterType", 5), 0);  // bad <integer> text reads as 0
    // Quoted keys match the way a key is named in the messages, so a mere mention of the bare word
    // elsewhere isn't counted. The bad integer text and the orphan key are searched for without
    // quotes.
    for (const char* key : {"'angle'", "'duration'", "'textureFileName'", "'blendAdditive'", "'frames'", "'speed'",
                            "x1", "orphan"})
        EXPECT_EQ(logs.count(key), 1) << key;
    for (const auto& line : logs.lines()) EXPECT_NE(line.find("particle.plist"), std::string::npos) << line;
}

TEST_F(PlistTest, IntegersThatDoNotFitAreLoggedAndReadAsTheDefault) {
    // The limits are those of a signed 64-bit integer: 9223372036854775808 is 2^63, one too many,
    // while its negative just fits. As a double, -9223372036854775807.0 already rounds to -2^63,
    // and subtracting 1 rounds back to it, so the expected value is exact. Fractions are cut
    // towards zero, so -2.9 reads as -2.
    struct Case {
        const char* text;
        bool fits;
        double value;
    } cases[] = {
        {"1e30", false, 0},
        {"-1e30", false, 0},
        {"9223372036854775808", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-9223372036854775808", true, -9223372036854775807.0 - 1},
        {"3.0", true, 3},
        {"-2.9", true, -2},
    };
    // Gives each case its own file, int0.plist to int7.plist, so that once-per-file logging from
    // one case can't hide the message of the next.
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = "int" + std::to_string(n++) + ".plist";
        m_dir.write(file, plist(std::string("<dict><key>maxParticles</key><integer>") + c.text + "</integer></dict>"));
        LogRecorder logs;
        auto root = engine::loadPlistDict(file);
        ASSERT_TRUE(root.has_value()) << c.text;
        // The default -7 matches none of the expected values, so a fallback can't be mistaken for
        // a parsed number.
        EXPECT_EQ(root->number("maxParticles", -7), c.fits ? c.value : -7) << c.text;
        EXPECT_EQ(logs.count("out of range"), c.fits ? 0 : 1) << c.text;
    }
}

TEST(PlistGeometryTest, PointAndRectStrings) {
    struct PointCase {
        const char* text;
        bool ok;
        engine::Vec2 value;
    } points[] = {
        {"{1,2}", true, {1, 2}},      {"{ 1.5 , -2 }", true, {1.5f, -2}}, {" {0,0} ", true, {0, 0}},
        {"{1,2", false, {}},          {"{a,b}", false, {}},               {"{1,2}x", false, {}},
        {"", false, {}},              {"{1}", false, {}},                 {"{1,2,3}", false, {}},
    };
    for (const auto& c : points) {
        // The output starts at -9 to prove that a failed parse leaves it alone. For "{1}" a parser
        // that stored x before missing y would give (1,-9) and fail here.
        engine::Vec2 out{-9, -9};
        EXPECT_EQ(engine::parsePlistPoint(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : engine::Vec2(-9, -9)) << c.text;
    }
    // Spaces between tokens are allowed, but the nesting and commas are strict: four flat numbers,
    // a missing comma between the pairs, or anything after the last brace is refused.
    struct RectCase {
        const char* text;
        bool ok;
        engine::Rect value;
    } rects[] = {
        {"{{1,2},{3,4}}", true, {1, 2, 3, 4}},
        {"{ {0.5, 1} , {30,40} }", true, {0.5f, 1, 30, 40}},
        {"{{1,2},{3}}", false, {}},
        {"{{1,2}{3,4}}", false, {}},
        {"{1,2,3,4}", false, {}},
        {"{{1,2},{3,4}", false, {}},
        {"{{1,2},{3,4}},", false, {}},
        {"{1,2}", false, {}},
    };
    for (const auto& c : rects) {
        engine::Rect out(-9, -9, -9, -9);
        EXPECT_EQ(engine::parsePlistRect(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : engine::Rect(-9, -9, -9, -9)) << c.text;
    }
}

}  // namespace

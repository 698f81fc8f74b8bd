/*
 * Drives the settings store through real files: each test writes values or raw bytes, makes the
 * store reload, and reads back what came through. The store is a single instance shared by all
 * tests, so the fixture points its writable path at a temporary directory and reloads before and
 * after each test. A reload is needed after each change of path or file, since lookups alone are
 * not relied on to notice it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/PlatformTestSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

using engine::FileUtils;
using engine::UserDefault;
using testsupport::TempDir;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedWritable = FileUtils::instance().getWritablePath();
        FileUtils::instance().setWritablePath(m_dir.str());
        UserDefault::instance().reload();
    }
    void TearDown() override {
        // The path goes back while the temporary directory still exists, because members are
        // destroyed only after TearDown.
        FileUtils::instance().setWritablePath(m_savedWritable);
        UserDefault::instance().reload();
    }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) names.push_back(e.path().filename());
        return names;
    }

    TempDir m_dir;
    std::string m_savedWritable;
};

TEST_F(UserDefaultTest, ValuesSurviveReload) {
    auto& ud = UserDefault::instance();
    // Holds the separator, both line-ending characters and backslashes before ordinary letters, so
    // a line-based file keeps it whole only if escaping and unescaping mirror each other.
    const std::string tricky = "a=b\nc\\d\r\\e end";
    ud.setIntegerForKey("CAKE_PICTURE", 42);
    ud.setIntegerForKey("negative", -7);
    ud.setStringForKey("text", tricky);
    ud.setStringForKey("key=with\nodd chars", "v");
    ud.setBoolForKey("music", true);
    ud.reload();
    EXPECT_EQ(ud.getIntegerForKey("CAKE_PICTURE", 0), 42);
    EXPECT_EQ(ud.getIntegerForKey("negative", 0), -7);
    EXPECT_EQ(ud.getStringForKey("text"), tricky);
    EXPECT_EQ(ud.getStringForKey("key=with\nodd chars"), "v");
    EXPECT_TRUE(ud.getBoolForKey("music", false));
    EXPECT_EQ(ud.getIntegerForKey("unset", 5), 5);
    EXPECT_EQ(ud.getIntegerForKey("text", 9), 9);  // not an integer
}

TEST_F(UserDefaultTest, AtomicWriteLeavesOnlyTheSettingsFile) {
    auto& ud = UserDefault::instance();
    // Five separate writes, so a temporary file left behind by one of them would show up as a
    // second name.
    for (int i = 0; i < 5; ++i) ud.setIntegerForKey("k" + std::to_string(i), i);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"UserDefault.txt"});
    EXPECT_EQ(ud.filePath(), m_dir.str() + "/UserDefault.txt");
}

// A line that cannot be read is logged and skipped; every other setting is kept, and the next
// write stores them all again.
TEST_F(UserDefaultTest, UnreadableLinesAreLoggedAndSkippedTheRestKept) {
    // The first case gives its length explicitly because it starts with a zero byte, where
    // conversion from a plain literal would stop. In the last case "bad" and "x" are skipped,
    // while "sound" and the picture number 5 survive.
    const struct Case {
        std::string bytes;
        int skipped;
        int picture;  // CAKE_PICTURE afterwards, -1 when absent
    } cases[] = {
        {std::string("\x00\x01\xff\xfe garbage", 13), 1, -1},
        {"CAKE_PICTURE=3\n", 0, 3},                                        // no header
        {"# carcare settings 1\nCAKE_PICTURE=3", 1, -1},                   // cut short mid-line
        {"# carcare settings 1\nCAKE_PICTURE\n", 1, -1},                  // no separator
        {"# carcare settings 1\nCAKE_PICTURE=\\q\n", 1, -1},             // unknown escape
        {"# carcare settings 1\nsound=on\nbad=\\q\nCAKE_PICTURE=5\nx\n", 2, 5},
    };
    for (const Case& c : cases) {
        testsupport::LogRecorder logs;
        m_dir.write("UserDefault.txt", c.bytes);
        auto& ud = UserDefault::instance();
        ud.reload();
        EXPECT_EQ(ud.getIntegerForKey("CAKE_PICTURE", -1), c.picture) << c.bytes;
        EXPECT_EQ(logs.count("skipped"), c.skipped) << c.bytes;
        const bool hadSound = c.bytes.find("sound=on") != std::string::npos;
        // Changing a value makes the store write its file again, and the reload then reads that
        // new file instead of the case's bytes.
        ud.setIntegerForKey("changed", 8);
        ud.reload();
        EXPECT_EQ(ud.getIntegerForKey("changed", -1), 8);
        EXPECT_EQ(ud.getIntegerForKey("CAKE_PICTURE", -1), c.picture) << c.bytes;
        EXPECT_EQ(ud.getStringForKey("sound", "none"), hadSound ? "on" : "none") << c.bytes;
        // The recorder has run since before the first reload, so a bad line written back would be
        // counted again, for example 2 instead of 1.
        EXPECT_EQ(logs.count("skipped"), c.skipped) << "an unreadable line was written back: " << c.bytes;
    }
}

TEST_F(UserDefaultTest, NoFileMeansDefaultsWithoutComplaint) {
    testsupport::LogRecorder logs;
    EXPECT_EQ(UserDefault::instance().getIntegerForKey("CAKE_PICTURE", 1), 1);
    EXPECT_TRUE(logs.lines().empty());
}

}  // namespace

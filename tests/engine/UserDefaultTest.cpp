/*
 * Checks the settings store against a real file: values must come back after a reload, writes must
 * leave a single file behind, and damaged or absent files must read as empty. The store is a
 * process-wide singleton, so the fixture points the writable path at a temporary directory and
 * reloads before each test, then restores the path and reloads again. The tests call reload()
 * themselves so that later reads come from the file and not from memory.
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
        // The singleton outlives the test, so it has to reload after the path changes; otherwise
        // it would still hold values read from the previous directory.
        UserDefault::instance().reload();
    }
    void TearDown() override {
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
    // Holds the separator, a line feed, a carriage return and backslashes before letters, each of
    // which would break a key=value line if written unescaped.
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
    // No flush is called, so each set must reach the disk by itself; five writes would show a
    // temporary file left over by any of them.
    for (int i = 0; i < 5; ++i) ud.setIntegerForKey("k" + std::to_string(i), i);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"UserDefault.txt"});
    EXPECT_EQ(ud.filePath(), m_dir.str() + "/UserDefault.txt");
}

TEST_F(UserDefaultTest, CorruptFileIsLoggedReadAsEmptyAndRepaired) {
    // The explicit length 13 keeps the leading zero byte, which would otherwise end the string at
    // once; it is 4 + 8 characters and the literal's terminator.
    const std::string cases[] = {
        std::string("\x00\x01\xff\xfe garbage", 13),
        "CAKE_PICTURE=3\n",                       // no header
        "# carcare settings 1\nCAKE_PICTURE=3",   // cut short mid-line
        "# carcare settings 1\nCAKE_PICTURE\n",   // no separator
        "# carcare settings 1\nCAKE_PICTURE=\\q\n",
    };
    for (const auto& bytes : cases) {
        testsupport::LogRecorder logs;
        m_dir.write("UserDefault.txt", bytes);
        auto& ud = UserDefault::instance();
        ud.reload();
        EXPECT_EQ(ud.getIntegerForKey("CAKE_PICTURE", -1), -1);
        EXPECT_EQ(ud.getStringForKey("CAKE_PICTURE", "none"), "none");
        EXPECT_EQ(logs.count("corrupt settings file"), 1);
        // The write must replace the damaged bytes as a whole, or the next reload would fail on
        // them again.
        ud.setIntegerForKey("CAKE_PICTURE", 8);
        ud.reload();
        EXPECT_EQ(ud.getIntegerForKey("CAKE_PICTURE", -1), 8);
    }
}

TEST_F(UserDefaultTest, NoFileMeansDefaultsWithoutComplaint) {
    testsupport::LogRecorder logs;
    EXPECT_EQ(UserDefault::instance().getIntegerForKey("CAKE_PICTURE", 1), 1);
    EXPECT_TRUE(logs.lines().empty());
}

}  // namespace

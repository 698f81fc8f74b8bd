/*
 * Checks file lookup, whole-file reads, reports of missing files, atomic writes and the removal of
 * leftover temporaries, using real files in temporary directories. FileUtils is one shared
 * instance, so the fixture swaps in its own search paths and puts the saved ones back, while tests
 * that change the writable path restore it themselves. The last two tests fork real processes,
 * since they need a writer that dies at an arbitrary moment and a process id that is no longer in
 * use.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/PlatformTestSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MessageBox.h"

using engine::FileUtils;
using testsupport::LogRecorder;
using testsupport::TempDir;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = FileUtils::instance().searchPaths();
        m_first = m_dir.str() + "/first";
        m_second = m_dir.str() + "/second";
        // The same name in both directories with different contents shows which search path won;
        // the other files exist in the second alone.
        m_dir.write("first/both.txt", "first");
        m_dir.write("second/both.txt", "second");
        m_dir.write("second/only-second.txt", "only");
        m_dir.write("second/sub/nested.txt", "nested");
        // A directory on the search path, which a lookup for a file must not return.
        std::filesystem::create_directories(m_dir.path() / "first/a-directory");
        FileUtils::instance().setSearchPaths({m_first, m_second});
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths(m_saved);
        FileUtils::instance().setPopupNotify(false);
        // The popup test's handler holds a reference to a local vector, so it must not stay
        // installed after that test.
        engine::setMessageBoxHandler(nullptr);
    }

    TempDir m_dir;
    std::string m_first, m_second;
    std::vector<std::string> m_saved;
};

TEST_F(FileUtilsTest, ResolvesThroughSearchPathsInOrder) {
    std::string absolute = m_dir.write("elsewhere/abs.txt", "x");
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"both.txt", m_first + "/both.txt"},
        {"only-second.txt", m_second + "/only-second.txt"},
        {"sub/nested.txt", m_second + "/sub/nested.txt"},
        {absolute, absolute},
        {m_dir.str() + "/elsewhere/missing.txt", ""},
        {"missing.txt", ""},
        {"a-directory", ""},
        {"", ""},
    };
    // An expected "" means not found, and isFileExist must agree with the lookup in each case. An
    // absolute path is returned as it is, without the search paths; a directory and an empty name
    // both count as not found.
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtils::instance().fullPathForFilename(c.name), c.expected) << c.name;
        EXPECT_EQ(FileUtils::instance().isFileExist(c.name), !c.expected.empty()) << c.name;
    }
}

TEST_F(FileUtilsTest, AddedSearchPathComesLast) {
    FileUtils::instance().setSearchPaths({m_second});
    FileUtils::instance().addSearchPath(m_first);
    EXPECT_EQ(FileUtils::instance().fullPathForFilename("both.txt"), m_second + "/both.txt");
    // Paths are stored with a closing slash even when given without one.
    EXPECT_EQ(FileUtils::instance().searchPaths().back(), m_first + "/");
}

TEST_F(FileUtilsTest, MissingFileGivesNulloptAndIsLoggedOnce) {
    LogRecorder logs;
    auto& fu = FileUtils::instance();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fu.fullPathForFilename("ghost.png"), "");
        EXPECT_FALSE(fu.getStringFromFile("ghost.png").has_value());
        EXPECT_FALSE(fu.getDataFromFile("ghost.png").has_value());
    }
    // Three rounds of three calls make nine failed lookups of one name, and a single log line.
    EXPECT_EQ(logs.count("file not found: ghost.png"), 1);
    // Asking whether a file exists is a question, not a failure, so it logs nothing.
    EXPECT_FALSE(fu.isFileExist("silent-probe.png"));
    EXPECT_EQ(logs.count("silent-probe.png"), 0);
}

TEST_F(FileUtilsTest, TextAndBinaryReadsKeepEveryByte) {
    // The length is given because the text holds NUL bytes, at which a plain C string would end.
    // The literal is split because the e of "end" is a hex digit and would be read as part of
    // \xff. The count is a, NUL, b, CR, LF, NUL, 0xff, e, n, d: 10.
    const std::string bytes("a\0b\r\n\0\xff" "end", 10);
    m_dir.write("first/nul.bin", bytes);
    auto text = FileUtils::instance().getStringFromFile("nul.bin");
    auto data = FileUtils::instance().getDataFromFile("nul.bin");
    ASSERT_TRUE(text && data);
    EXPECT_EQ(*text, bytes);
    EXPECT_EQ(std::string(data->begin(), data->end()), bytes);
    m_dir.write("first/empty.txt", "");
    auto empty = FileUtils::instance().getStringFromFile("empty.txt");
    // An empty file gives an empty string, which callers can tell from the nullopt of a missing
    // one.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndIsCreated) {
    auto& fu = FileUtils::instance();
    std::string saved = fu.getWritablePath();
    fu.setWritablePath(m_dir.str() + "/deep/writable");
    std::string path = fu.getWritablePath();
    EXPECT_EQ(path, m_dir.str() + "/deep/writable/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The fixture saves the search paths but not this one.
    fu.setWritablePath(saved);
}

TEST_F(FileUtilsTest, PopupNotifyShowsOneBoxPerMissingName) {
    std::vector<std::string> shown;
    engine::setMessageBoxHandler([&](const std::string& text, const std::string&) { shown.push_back(text); });
    auto& fu = FileUtils::instance();
    // A different name from the one used below, so the single box counted there cannot be affected
    // by this lookup.
    fu.fullPathForFilename("quiet-missing.png");
    EXPECT_TRUE(shown.empty());
    fu.setPopupNotify(true);
    EXPECT_TRUE(fu.isPopupNotify());
    fu.fullPathForFilename("loud-missing.png");
    fu.getDataFromFile("loud-missing.png");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("loud-missing.png"), std::string::npos);
}

// Reads the whole file as bytes. A file that cannot be opened gives "", which matches neither
// expected content in the test below, so a vanished file fails too.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A writer killed at any moment leaves the old file or the new one, never a mix or a stub.
TEST_F(FileUtilsTest, WriterKilledMidWriteLeavesTheOldFileOrTheNewOne) {
    const std::string path = m_dir.str() + "/picture.png";
    // 1 MiB of one letter and 3 MiB of another: a truncated or mixed file equals neither.
    const std::string oldBytes(1 << 20, 'o'), newBytes(3 << 20, 'n');
    // The old file has to be there first, because the earliest kill may come before the child has
    // finished a write.
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, oldBytes.data(), oldBytes.size()));
    for (int i = 0; i < 12; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never leaves this loop, so it cannot return into the test runner; the kill
            // ends it.
            for (;;) {
                FileUtils::writeFileAtomically(path, newBytes.data(), newBytes.size());
                FileUtils::writeFileAtomically(path, oldBytes.data(), oldBytes.size());
            }
        }
        // Waits 1, 4, 7 and so on up to 34 ms, so that the kills land at different points of the
        // write.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + 3 * i));
        kill(pid, SIGKILL);
        // Collects the child, so that it is certainly dead before the file is read.
        waitpid(pid, nullptr, 0);
        const std::string now = readAll(path);
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "kill " << i << " left " << now.size() << " bytes";
    }
    // Killed writers may leave temporaries here, which would spoil the count of entries below.
    for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) std::filesystem::remove_all(e.path());
    // Where the rename cannot happen the old entry stays and nothing is left beside it.
    std::filesystem::create_directories(m_dir.path() / "taken");
    EXPECT_FALSE(FileUtils::writeFileAtomically(m_dir.str() + "/taken", "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path() / "taken"));
    // The one entry is "taken" itself, so the failed write removed its own temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
    EXPECT_FALSE(FileUtils::writeFileAtomically(m_dir.str() + "/no/such/dir/file", "x", 1));
}

// A save killed between writing and renaming leaves NAME.tmpPID-N behind; the next launch
// removes it when that process is gone or the file is old, and nothing that is not ours.
TEST_F(FileUtilsTest, LaunchRemovesTemporariesLeftByAKilledRun) {
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    // Leaves without running the exit handlers or flushing the output buffers copied from the
    // parent.
    if (gone == 0) _exit(0);
    // Until it is collected, an ended child still holds its process id and would look alive.
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
    // To be removed, a name needs something before .tmp or .part, then a numeric process id, a
    // dash and a number. The near misses are 60 minutes old, so age alone must not condemn them.
    const struct Case {
        std::string name;
        int minutesOld;
        bool removed;
    } cases[] = {
        {"UserDefault.txt.tmp" + dead + "-0", 0, true},   // its writer was killed
        {"1.png.tmp" + alive + "-3", 0, false},           // a save in progress
        {"2.png.tmp" + alive + "-4", 11, true},           // nobody writes for ten minutes
        {"1f3870be274f6c49b3e31a0c6728957f.part" + dead + "-2", 0, true},
        {"photo.tmp", 60, false},
        {"notes.tmp12x-1", 60, false},
        {"notes.tmp" + dead + "-", 60, false},
        {".tmp" + dead + "-1", 60, false},
        {"UserDefault.txt", 60, false},
        {"mine.png", 60, false},
    };
    TempDir writable;
    for (const Case& c : cases) {
        const std::string path = writable.write(c.name, "saved bytes");
        // Sets the file's time back, so the age rule is tested without waiting.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::minutes(c.minutesOld));
    }
    // The name fits the pattern with a dead process id, but it is a directory and must stay.
    std::filesystem::create_directories(writable.path() / ("album.tmp" + dead + "-9"));
    const std::string saved = FileUtils::instance().getWritablePath();
    LogRecorder logs;
    FileUtils::instance().setWritablePath(writable.str());
    FileUtils::instance().getWritablePath();
    FileUtils::instance().setWritablePath(saved);
    for (const Case& c : cases)
        EXPECT_EQ(!std::filesystem::exists(writable.path() / c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(writable.path() / ("album.tmp" + dead + "-9")));
    // One line for each of the three cases marked as removed.
    EXPECT_EQ(logs.count("left by a run that was stopped while saving"), 3);
}

}  // namespace

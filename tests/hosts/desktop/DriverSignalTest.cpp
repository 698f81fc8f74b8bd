#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A headless run that would play for ten minutes ends at SIGTERM or SIGINT, through the
// program's own exit path (status 128 + signal), so `timeout` can stop it. The wait for it is
// a guard against a run that plays on, not a timing: under the sanitizers on a loaded machine
// the way out (the leak check at exit) alone can take seconds.
TEST(DriverSignalTest, TermAndIntEndAHeadlessRunThroughItsExitPath) {
    for (int sig : {SIGTERM, SIGINT}) {
        const fs::path dir = fs::path(testing::TempDir()) / ("carcare_signal_" + std::to_string(sig));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path started = dir / "started.png";
        std::ofstream(dir / "long.txt") << "shot " << started.string() << "\nwait 600\n";

        const std::string script = (dir / "long.txt").string();
        const char* argv[] = {CARCARE_BINARY, "--headless", "--demo", "--size", "120x80", "--script",
                              script.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, CARCARE_BINARY, nullptr, nullptr, const_cast<char**>(argv), environ), 0);

        int status = 0;
        // Start-up under the sanitizers can be slow; only the way out is measured.
        for (auto until = Clock::now() + std::chrono::seconds(120); !fs::exists(started) && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(started)) << "the run never started";
        ASSERT_EQ(kill(pid, sig), 0);
        const auto sent = Clock::now();
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - sent < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "signal " << sig << " did not end the run";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of leaving through the exit path";
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    }
}

}  // namespace

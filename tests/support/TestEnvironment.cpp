// Linked into every test program: the headless settings and where the asset pack is, unless
// the caller set them already (software GL's threads are always off). (ctest cannot carry
// several environment variables per test through test discovery, so the programs set their own.)
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/RasteriserThreads.h"

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("CARCARE_AUDIO", "silent", 0);
        // Software GL draws on this thread only: with rasterizer threads, Mesa's llvmpipe (22.3)
        // destroys a frame fence while its thread may still be signalling it (ThreadSanitizer
        // shows it after render-target switches), which under load corrupted the heap of the
        // tests that switch targets most (the automatic wash).
        engine::settleRasteriserThreads();
        setenv("CARCARE_ASSETS", CARCARE_TEST_ASSETS, 0);
        setenv("CARCARE_SOURCE_DIR", CARCARE_TEST_SOURCE_DIR, 0);
        // Settings and pictures go to a folder of this process: test programs run side by side
        // and must neither share stored settings nor touch the person's own.
        if (!std::getenv("CARCARE_WRITABLE")) {
            std::error_code ec;
            m_writable = std::filesystem::temp_directory_path(ec) / ("carcare-test-" + std::to_string(getpid()));
            setenv("CARCARE_WRITABLE", m_writable.c_str(), 1);
        }
    }
    ~TestEnvironment() {
        std::error_code ec;
        if (!m_writable.empty()) std::filesystem::remove_all(m_writable, ec);
    }
    std::filesystem::path m_writable;
} g_environment;
}  // namespace

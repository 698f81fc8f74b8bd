// Linked into every test program: the headless settings and where the asset pack is, unless
// the caller set them already. (ctest cannot carry several environment variables per test
// through test discovery, so the programs set their own.)
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("CARCARE_AUDIO", "silent", 0);
        setenv("CARCARE_ASSETS", CARCARE_TEST_ASSETS, 0);
        setenv("CARCARE_SOURCE_DIR", CARCARE_TEST_SOURCE_DIR, 0);
    }
} g_environment;
}  // namespace

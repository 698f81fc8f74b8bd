#include "hosts/desktop/WindowSettings.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace WindowSettings {
namespace {
constexpr const char* kWidthKey = "WINDOW_WIDTH";
constexpr const char* kHeightKey = "WINDOW_HEIGHT";
constexpr const char* kFullscreenKey = "WINDOW_FULLSCREEN";
}  // namespace

void apply(carcare::DriverOptions& options, bool sizeGiven, bool fullscreenGiven) {
    options.resizable = true;
    if (!options.writable.empty()) engine::FileUtils::instance().setWritablePath(options.writable);
    engine::UserDefault& settings = engine::UserDefault::instance();
    if (!sizeGiven) {
        // A stored size from a bigger screen than this one is left to the window system to cut.
        options.width = std::clamp(settings.getIntegerForKey(kWidthKey, options.width), carcare::kMinWindowWidth, 16384);
        options.height = std::clamp(settings.getIntegerForKey(kHeightKey, options.height), carcare::kMinWindowHeight, 16384);
    }
    if (!fullscreenGiven) options.fullscreen = settings.getBoolForKey(kFullscreenKey, false);
    options.windowChanged = [window = static_cast<SDL_Window*>(nullptr)](int, int, bool fullscreen) mutable {
        engine::UserDefault& kept = engine::UserDefault::instance();
        if (kept.getBoolForKey(kFullscreenKey, !fullscreen) != fullscreen) kept.setBoolForKey(kFullscreenKey, fullscreen);
        // Full screen is the screen's size, not the window's: the window size to come back to
        // stays what it was.
        if (fullscreen) return;
        if (!window) window = SDL_GL_GetCurrentWindow();
        int w = 0, h = 0;
        if (window) SDL_GetWindowSize(window, &w, &h);
        if (w <= 0 || h <= 0) return;
        if (kept.getIntegerForKey(kWidthKey) != w) kept.setIntegerForKey(kWidthKey, w);
        if (kept.getIntegerForKey(kHeightKey) != h) kept.setIntegerForKey(kHeightKey, h);
    };
}

}  // namespace WindowSettings

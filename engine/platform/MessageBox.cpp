/*
 * Logs and traces each notice, then gives it to one receiver: the installed handler, or an SDL box
 * if a real display is up. The handler is shared state behind g_mutex.
 */
#include "engine/platform/MessageBox.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::function<void(const std::string&, const std::string&)> g_handler;

// A box on the offscreen or dummy driver would have nowhere to appear and could block forever.
bool realDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}
}  // namespace

void messageBox(const std::string& text, const std::string& title) {
    log("MessageBox: %s: %s", title.c_str(), text.c_str());
    trace("engine", "messageBox " + title + ": " + text);
    std::function<void(const std::string&, const std::string&)> handler;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that the call happens without the lock. A handler may then call messageBox()
        // or setMessageBoxHandler() itself without deadlocking, and replacing it meanwhile does
        // not destroy the one running.
        handler = g_handler;
    }
    if (handler) {
        handler(text, title);
        return;
    }
    if (realDisplay())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

void setMessageBoxHandler(std::function<void(const std::string&, const std::string&)> handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

}  // namespace engine

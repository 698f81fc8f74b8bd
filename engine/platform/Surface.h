#pragma once
// The window and its OpenGL ES 2.0 context, through SDL2. Headless runs use SDL's offscreen
// driver, so no display is needed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

struct SDL_Window;

namespace engine {

class Surface {
public:
    Surface() = default;
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Opens a window of width × height pixels. headless picks the offscreen driver (EGL).
    bool open(int width, int height, bool headless, const std::string& title = "Car Care");
    void close();
    bool isOpen() const { return m_window != nullptr; }
    bool isHeadless() const { return m_headless; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    SDL_Window* window() const { return m_window; }

    // Destroys the GL context and makes a fresh one: every GL object is gone, as on a phone
    // that comes back from the background.
    bool recreateContext();
    void swap();
    // The window takes a new size in pixels (headless too); width() and height() follow it.
    // False, and the old size kept, when the window system refuses.
    bool resize(int width, int height);
    // The window's drawable size read again after the window system changed it (a dragged
    // border, full screen): true when it differs from what width() and height() said.
    bool takeDrawableSize();
    // The default framebuffer as the player sees it: RGBA8, rows top to bottom.
    std::vector<uint8_t> readFramebuffer() const;

private:
    bool createContext();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_width = 0, m_height = 0;
    bool m_headless = false;
    bool m_ownsVideo = false;
};

}  // namespace engine

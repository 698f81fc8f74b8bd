#include "engine/platform/Surface.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GL.h"

namespace engine {

Surface::~Surface() { close(); }

bool Surface::open(int width, int height, bool headless, const std::string& title) {
    close();
    m_headless = headless;
    if (headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("surface: cannot start video: %s", SDL_GetError());
            return false;
        }
        m_ownsVideo = true;
    }
    // One extra hold on the GL library for the whole process: unloading the driver when the
    // last window closes would only cost a reload, and it hides the driver from leak reports.
    static bool glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLibraryHeld;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
    // A canvas with alpha lets the page show through wherever a frame leaves alpha below one.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A high-density screen gives its own pixels: the drawable is then larger than the window.
    // A page's canvas comes already sized in device pixels; SDL would multiply them once more.
#ifdef __EMSCRIPTEN__
    const Uint32 ownPixels = 0;
#else
    const Uint32 ownPixels = SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    Uint32 flags = SDL_WINDOW_OPENGL | (headless ? Uint32(SDL_WINDOW_HIDDEN) : SDL_WINDOW_SHOWN | ownPixels);
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!m_window) {
        log("surface: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        close();
        return false;
    }
    m_width = width;
    m_height = height;
    if (!createContext()) {
        close();
        return false;
    }
    SDL_GL_SetSwapInterval(headless ? 0 : 1);
    if (!headless) takeDrawableSize();
    return true;
}

bool Surface::createContext() {
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        log("surface: cannot create a GL ES 2 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    return true;
}

void Surface::close() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    // The video subsystem stays up: another surface may open later in the same process.
    m_ownsVideo = false;
}

bool Surface::recreateContext() {
    if (!m_window) return false;
    SDL_GL_MakeCurrent(m_window, nullptr);
    if (m_context) SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
    return createContext();
}

bool Surface::resize(int width, int height) {
    if (!m_window || width <= 0 || height <= 0) return false;
    if (!m_headless) {
        SDL_SetWindowSize(m_window, width, height);
        takeDrawableSize();
        return true;
    }
    // The offscreen driver keeps the pixels a window was opened with: the same context moves
    // to a new window of the new size, so every GL object lives on.
    SDL_Window* next = SDL_CreateWindow(SDL_GetWindowTitle(m_window), 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!next || SDL_GL_MakeCurrent(next, m_context) != 0) {
        log("surface: cannot take %dx%d pixels: %s", width, height, SDL_GetError());
        if (next) SDL_DestroyWindow(next);
        SDL_GL_MakeCurrent(m_window, m_context);
        return false;
    }
    SDL_DestroyWindow(m_window);
    m_window = next;
    m_width = width;
    m_height = height;
    return true;
}

bool Surface::takeDrawableSize() {
    if (!m_window) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    if (w <= 0 || h <= 0 || (w == m_width && h == m_height)) return false;
    m_width = w;
    m_height = h;
    return true;
}

void Surface::swap() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

std::vector<uint8_t> Surface::readFramebuffer() const {
    std::vector<uint8_t> pixels(std::size_t(m_width) * m_height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom to top; pictures run top to bottom.
    const std::size_t stride = std::size_t(m_width) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < m_height / 2; ++y) {
        std::memcpy(row.data(), &pixels[y * stride], stride);
        std::memcpy(&pixels[y * stride], &pixels[(m_height - 1 - y) * stride], stride);
        std::memcpy(&pixels[(m_height - 1 - y) * stride], row.data(), stride);
    }
    return pixels;
}

}  // namespace engine

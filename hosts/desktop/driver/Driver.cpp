/*
 * Steps the engine's director frame by frame over an SDL surface and turns scripted or real input
 * into calls of the game's native entry. start() comes first: it configures the engine, opens the
 * surface and calls the hook that launches the application. step() then drives frame(), which
 * draws and measures; in windowed runs it polls SDL events before each frame. Mouse and scripted
 * touches meet in sendTouchInView(), whose set of pressed fingers decides what may be sent. Scene
 * queries work in design points, while the entry takes view pixels. shutdown() releases engine
 * objects while their GL context still exists.
 */
#include "hosts/desktop/driver/Driver.h"

#include <SDL2/SDL.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "game/app/NativeEntry.h"
#include "hosts/desktop/demo/DemoApp.h"
#include "hosts/desktop/driver/SceneDump.h"
#include "hosts/desktop/driver/TraceFile.h"

#ifndef CARCARE_DEFAULT_ASSETS
// A relative path, so this fallback is looked up from the working directory.
#define CARCARE_DEFAULT_ASSETS "assets"
#endif

namespace carcare {
namespace {
using engine::Director;
using engine::TouchPhase;
using engine::Vec2;

constexpr float kFixedDt = 1.0f / 60;
// The mouse is finger 1, as a script's default finger.
constexpr int kMouseFinger = 1;

// The option wins, then the environment, then the built-in path. A variable that is set but empty
// counts as unset.
std::string assetDir(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("CARCARE_ASSETS"); env && *env) return env;
    return CARCARE_DEFAULT_ASSETS;
}

double seconds(uint64_t counter) { return double(counter) / double(SDL_GetPerformanceFrequency()); }

// Volatile sig_atomic_t because a handler stores it while ordinary code reads it. It belongs to
// the process, not to one driver, and nothing sets it back to 0, so a driver started after the
// signal steps no frames either.
volatile std::sig_atomic_t g_quitSignal = 0;

// A handler can interrupt any code, even an allocation, so it only stores the number. The loops
// notice it through quitRequested() and the normal shutdown does the rest.
extern "C" void onQuitSignal(int signal) { g_quitSignal = signal; }

}  // namespace

void installQuitSignalHandlers() {
    // Zero-initialised, so no flags are set: without SA_RESTART a blocking system call may return
    // early with EINTR when the signal arrives.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int quitSignal() { return g_quitSignal; }

bool Driver::quitRequested() const { return m_quit || g_quitSignal != 0; }

Driver::Driver(DriverOptions options) : m_options(std::move(options)) {}

Driver::~Driver() { shutdown(); }

bool Driver::start() {
    // A second start() on an open surface succeeds and changes nothing.
    if (isStarted()) return true;
    if (!m_options.station.empty()) {
        // This text is logged when the hook is missing, or when it refuses without writing a
        // message of its own. The check comes before anything is opened, so a refusal has nothing
        // to undo.
        std::string error = "this program cannot start at a station";
        if (!m_options.startAtStation || !m_options.startAtStation(m_options.station, &error)) {
            engine::log("driver: %s", error.c_str());
            return false;
        }
    }
    // Must be read before the surface opens, while the caller's context is still the current one.
    m_outerWindow = SDL_GL_GetCurrentWindow();
    m_outerContext = SDL_GL_GetCurrentContext();

    if (m_options.headless) engine::AudioEngine::instance().start(engine::AudioBackendKind::Silent);
    const std::string assets = assetDir(m_options.assets);
    // A missing pack is only logged; the start goes on.
    if (!std::filesystem::is_directory(assets)) engine::log("driver: no asset pack at %s", assets.c_str());
    engine::FileUtils::instance().setSearchPaths({assets});
    if (!m_options.writable.empty()) engine::FileUtils::instance().setWritablePath(m_options.writable);
    if (!m_options.tracePath.empty()) openTraceFile(m_options.tracePath);
    if (!m_options.frameStatsPath.empty()) {
        m_frameStats = std::fopen(m_options.frameStatsPath.c_str(), "w");
        if (!m_frameStats) engine::log("driver: cannot write frame statistics to %s", m_options.frameStatsPath.c_str());
        else std::fputs("frame,input_ms,update_ms,draw_ms,gpu_ms,draw_calls,texture_binds,pixels_filled,overdraw\n", m_frameStats);
    }

    // On failure the files opened above are closed here, because shutdown() returns at once when
    // the surface is not open.
    if (!m_surface.open(m_options.width, m_options.height, m_options.headless)) {
        closeTraceFile();
        closeFrameStats();
        return false;
    }
    // glGetString needs a current context, so the renderer's name is logged only now and not where
    // the file was opened.
    if (m_frameStats) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        engine::log("driver: frame statistics to %s, GL renderer %s", m_options.frameStatsPath.c_str(),
                    renderer ? renderer : "unknown");
    }
    if (m_options.resizable && !m_options.headless) {
        SDL_SetWindowResizable(m_surface.window(), SDL_TRUE);
        // Below this the stations' controls would crowd each other past a finger's size.
        SDL_SetWindowMinimumSize(m_surface.window(), kMinWindowWidth, kMinWindowHeight);
    }
    // The renderer may still name objects of another context (a test's surface).
    engine::Renderer::instance().invalidateGL();
    // The director's counter may already be above zero, so this base makes framesDrawn() and the
    // frame records count from this start.
    m_framesAtStart = Director::getInstance()->getTotalFrames();
    m_inputMs = 0;
    m_lastTicks = SDL_GetPerformanceCounter();
    m_background = m_quit = m_swapPending = m_mouseDown = false;
    m_fingersDown = 0;
    m_fullscreen = false;
    // Full screen before the launch, so the game lays itself out once, for the screen.
    if (m_options.fullscreen && !m_options.headless) {
        // SDL returns 0 for success. A refusal is logged and the run goes on in a window.
        if (SDL_SetWindowFullscreen(m_surface.window(), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) m_fullscreen = true;
        else engine::log("window: full screen refused: %s", SDL_GetError());
        // Read again so that the hook below gets the pixels the window really has, not the size
        // asked for.
        m_surface.takeDrawableSize();
    }
    // Last, because the hook launches the application, which needs the search paths, the open
    // surface and the frame base set above.
    if (m_options.surfaceCreated) m_options.surfaceCreated(m_surface.width(), m_surface.height());
    else defaultSurfaceCreated(m_surface.width(), m_surface.height());
    return true;
}

// Does nothing once the surface is closed, so the destructor may follow an explicit call.
void Driver::shutdown() {
    if (!isStarted()) return;
    if (m_options.beforeShutdown) m_options.beforeShutdown();
    // The order matters. The director lets go of its scenes first, then the caches drop frames and
    // textures, then the pool releases what was autoreleased. All of this happens before the
    // surface closes, while the context can still delete GL objects.
    Director::destroyInstance();
    engine::SpriteFrameCache::instance().removeAllSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    engine::AutoreleasePool::instance().drain();
    m_demo.reset();
    closeTraceFile();
    closeFrameStats();
    m_surface.close();
    if (m_outerContext) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_outerWindow), m_outerContext);
    // The renderer's remembered bindings name objects of the closed context; kept, they could make
    // it skip binds the next context needs.
    engine::Renderer::instance().invalidateGL();
    m_outerWindow = m_outerContext = nullptr;
}

void Driver::defaultSurfaceCreated(int width, int height) {
    Director* d = Director::getInstance();
    // No view means the first call: the frame size is set before the demo runs, since the demo
    // fits its design size to it. A later call comes from recreateSurface(), where the application
    // lives on and only its GL resources are loaded again.
    if (!d->hasView()) {
        d->setFrameSize(engine::Size(float(width), float(height)));
        m_demo = makeDemoApp();
        m_demo->run();
    } else {
        engine::reloadGLResources();
    }
}

void Driver::frame(float dt) {
    Director* d = Director::getInstance();
    // A stopped loop draws nothing, and the last frame stays in the back buffer for screenshots.
    if (!d->isAnimating()) return;
    // The swap is kept until just before the next frame draws, so a screenshot taken between
    // frames still reads the frame the player is looking at.
    if (m_swapPending) m_surface.swap();
    // Compared after mainLoop() to learn whether a frame was really drawn. If not, no record is
    // made and m_inputMs is kept for the next frame that is.
    const uint64_t before = d->getTotalFrames();
    d->mainLoop(dt);
    if (m_options.afterFrame) m_options.afterFrame(m_surface.width(), m_surface.height());
    m_swapPending = true;
    if (d->getTotalFrames() == before) return;
    // Wait for the GPU: a driver that queues frames unseen (llvmpipe offscreen) would
    // otherwise pile up seconds of them, and memory with them.
    const uint64_t gpuStart = SDL_GetPerformanceCounter();
    glFinish();
    const engine::Renderer& renderer = engine::Renderer::instance();
    const engine::Renderer::FrameStats& stats = renderer.thisFrameStats();
    FrameRecord& r = m_lastFrame;
    r.frame = d->getTotalFrames() - m_framesAtStart;
    r.inputMs = m_inputMs;
    m_inputMs = 0;
    r.updateMs = d->lastUpdateMs();
    // The driver's own work inside the draw (a software rasteriser fills pixels in its calls)
    // belongs to the GPU's side, so draw_ms is the engine's own work.
    r.drawMs = std::max(0.0, d->lastDrawMs() - stats.glMs);
    // Example: a draw of 10 ms with 7 ms inside GL and a 2 ms wait gives drawMs 3 and gpuMs 9. The
    // min and max cover a GL time measured longer than the draw: 11 ms of 10 gives drawMs 0 and
    // gpuMs 12, so the sum stays draw plus wait.
    r.gpuMs = seconds(SDL_GetPerformanceCounter() - gpuStart) * 1000 + std::min(stats.glMs, d->lastDrawMs());
    r.drawCalls = stats.drawCalls;
    r.textureBinds = stats.textureBinds;
    r.pixelsFilled = stats.pixelsFilled;
    // The average number of times a pixel was filled: 1,228,800 filled over 614,400 frame pixels
    // is 2. The test avoids a division by zero.
    r.overdraw = renderer.framePixels() > 0 ? stats.pixelsFilled / renderer.framePixels() : 0;
    if (m_frameStats)
        std::fprintf(m_frameStats, "%llu,%.3f,%.3f,%.3f,%.3f,%u,%u,%.0f,%.3f\n", (unsigned long long)r.frame, r.inputMs,
                     r.updateMs, r.drawMs, r.gpuMs, r.drawCalls, r.textureBinds, r.pixelsFilled, r.overdraw);
    if (m_options.onFrame) m_options.onFrame(r);
}

void Driver::closeFrameStats() {
    if (m_frameStats) std::fclose(m_frameStats);
    m_frameStats = nullptr;
}

// Stops early when the driver is shut down or a quit is asked for, so fewer than `frames` may be
// drawn.
void Driver::step(int frames) {
    for (int i = 0; i < frames && isStarted() && !quitRequested(); ++i) {
        if (m_options.headless) {
            frame(kFixedDt);
            continue;
        }
        pollEvents();
        // Polling may just have read the close event; no further frame is drawn then.
        if (quitRequested()) return;
        const uint64_t now = SDL_GetPerformanceCounter();
        // Clamp, so a stall (a dragged window, a debugger) does not become one huge step.
        const float dt = float(std::min(seconds(now - m_lastTicks), 0.1));
        // Taken from frame start to frame start, so the next dt includes the delay below.
        m_lastTicks = now;
        frame(dt);
        const double spent = seconds(SDL_GetPerformanceCounter() - now);
        // Sleeps for what is left of the frame, cut to whole milliseconds: 6 ms spent leaves
        // 10.67, so it waits 10.
        if (spent < kFixedDt) SDL_Delay(Uint32((kFixedDt - spent) * 1000));
    }
}

void Driver::runSeconds(double s) {
    if (s <= 0) return;
    if (m_options.headless) {
        // 0.5 s makes 30 frames; 0.001 s rounds to 0 and is raised to 1.
        step(std::max(1, int(std::lround(s * 60))));
        return;
    }
    const uint64_t begin = SDL_GetPerformanceCounter();
    while (isStarted() && !quitRequested() && seconds(SDL_GetPerformanceCounter() - begin) < s) step(1);
}

uint64_t Driver::framesDrawn() const {
    Director* d = Director::peekInstance();
    return d ? d->getTotalFrames() - m_framesAtStart : 0;
}

// The one gate for touches. It keeps each finger's sequence well formed (Began, moves, one end),
// whatever order the callers use.
bool Driver::sendTouchInView(TouchPhase phase, Vec2 view, int finger) {
    if (!isStarted() || m_background || finger < 1 || finger > kMaxFingers) return false;
    // Finger 3 is bit 8. Bit 0 stays unused because fingers count from 1.
    const unsigned bit = 1u << finger;
    bool asked = true;
    if (phase == TouchPhase::Began && (m_fingersDown & bit)) {
        // Ends the old touch at the new point, then goes on to send the Began. The result is still
        // false, as more was sent than the caller asked for. The nested call is an Ended, so it
        // cannot recurse again.
        sendTouchInView(TouchPhase::Ended, view, finger);
        asked = false;
    }
    if (phase != TouchPhase::Began && !(m_fingersDown & bit)) return false;
    if (phase == TouchPhase::Began || phase == TouchPhase::Moved) m_fingersDown |= bit;
    else m_fingersDown &= ~bit;
    // The phone's path: the game's entry, not the engine's dispatcher.
    const uint64_t start = SDL_GetPerformanceCounter();
    carcareNativeTouch(phase, finger, view.x, view.y);
    countInput(start);
    return asked;
}

bool Driver::sendTouch(TouchPhase phase, Vec2 p, int finger) {
    if (!isStarted()) return false;
    // Design y grows upwards, so the band lies below minY. With a 640-point window starting at 0
    // and a band of 0.1, a touch at y 20 is sent at 64. Each phase is counted, so a drag along the
    // band counts every move.
    if (const engine::Rect area = fingerArea(); m_options.fingerBand > 0 && p.y < area.minY()) {
        p.y = area.minY();
        ++m_heldAboveBand;
    }
    return sendTouchInView(phase, Director::getInstance()->convertToUI(p), finger);
}

bool Driver::down(Vec2 p, int finger) { return sendTouch(TouchPhase::Began, p, finger); }
bool Driver::move(Vec2 p, int finger) { return sendTouch(TouchPhase::Moved, p, finger); }
bool Driver::up(Vec2 p, int finger) { return sendTouch(TouchPhase::Ended, p, finger); }

bool Driver::isFingerDown(int finger) const {
    // The range test comes first, so the shift is never made with a negative or too large count.
    return finger >= 1 && finger <= kMaxFingers && (m_fingersDown & (1u << finger));
}

std::vector<int> Driver::fingersDown() const {
    std::vector<int> out;
    for (int f = 1; f <= kMaxFingers; ++f)
        if (isFingerDown(f)) out.push_back(f);
    return out;
}

void Driver::tap(Vec2 p, int finger) {
    // No step lies between the two, so the game gets both before it draws again.
    down(p, finger);
    up(p, finger);
}

void Driver::drag(Vec2 from, Vec2 to, double s, int finger) {
    // 0.5 s gives 30 moves. Each pass draws a frame and then moves, so the press is seen for a
    // frame before the finger travels, and the last move (t = 1) lies on `to`. After a quit,
    // step() draws nothing but the loop still runs out, so the finger is lifted.
    const int frames = std::max(1, int(std::lround(s * 60)));
    down(from, finger);
    for (int i = 1; i <= frames; ++i) {
        step(1);
        const float t = float(i) / float(frames);
        move(from + (to - from) * t, finger);
    }
    up(to, finger);
}

void Driver::key(Key k) {
    if (!isStarted() || m_background) return;
    const uint64_t start = SDL_GetPerformanceCounter();
    carcareNativeKeyDown(k == Key::Back ? kAndroidKeyBack : kAndroidKeyMenu);
    countInput(start);
}

void Driver::tilt(double x, double y, double z) {
    if (!isStarted() || m_background) return;
    const uint64_t start = SDL_GetPerformanceCounter();
    // The raw counter in seconds serves as the sample's timestamp; only differences between
    // samples have a meaning.
    carcareNativeAccelerometer(x, y, z, seconds(start));
    countInput(start);
}

void Driver::countInput(uint64_t start) {
    // The GL work a handler issued (a tool's release re-baking a picture) is part of its cost,
    // as the frame's own wait is part of gpu_ms.
    glFinish();
    // Adds up over all input since the last drawn frame: handlers of 1 ms and 2 ms give that frame
    // an inputMs of 3.
    m_inputMs += seconds(SDL_GetPerformanceCounter() - start) * 1000;
}

void Driver::background() {
    if (!isStarted() || m_background) return;
    // The fingers are forgotten without an Ended being sent. A later move or up for them is
    // dropped, so a script must press again after foreground().
    m_fingersDown = 0;
    m_mouseDown = false;
    carcareNativePause();
    m_background = true;
}

void Driver::foreground() {
    if (!isStarted() || !m_background) return;
    m_background = false;
    carcareNativeResume();
    // Restarts the clock, so the time away is not handed to the game as a long first step.
    m_lastTicks = SDL_GetPerformanceCounter();
}

bool Driver::recreateSurface() {
    if (!isStarted()) return false;
    // Must run while the old context still exists, since its contents cannot be read afterwards.
    engine::saveGLResourcesBeforeContextLoss();
    // The frame waiting to be shown is lost with the old context, so it must not be swapped in.
    m_swapPending = false;
    if (!m_surface.recreateContext()) return false;
    // The same hook as in start(); being called again is what tells it to reload instead of
    // launch.
    if (m_options.surfaceCreated) m_options.surfaceCreated(m_surface.width(), m_surface.height());
    else defaultSurfaceCreated(m_surface.width(), m_surface.height());
    return true;
}

bool Driver::resize(int width, int height) {
    if (!isStarted() || width <= 0 || height <= 0) return false;
    if (!m_surface.resize(width, height)) return false;
    takeWindowSize();
    return true;
}

void Driver::takeWindowSize() {
    // The size is read first, because both the game and the windowChanged hook are given the new
    // one.
    m_surface.takeDrawableSize();
    // The game cancels the fingers; the driver forgets them as the view did.
    m_fingersDown = 0;
    m_mouseDown = false;
    carcareNativeSurfaceChanged({m_surface.width(), m_surface.height(), 0});
    if (m_options.windowChanged) m_options.windowChanged(m_surface.width(), m_surface.height(), m_fullscreen);
}

void Driver::setFullscreen(bool on) {
    if (!isStarted() || m_surface.isHeadless() || on == m_fullscreen) return;
    if (SDL_SetWindowFullscreen(m_surface.window(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::log("window: full screen refused: %s", SDL_GetError());
        return;
    }
    // Set before takeWindowSize(), which passes the flag to windowChanged.
    m_fullscreen = on;
    takeWindowSize();
}

std::vector<uint8_t> Driver::readWindow() {
    if (!isStarted()) return {};
    return m_surface.readFramebuffer();
}

bool Driver::screenshot(const std::string& path) {
    std::vector<uint8_t> pixels = readWindow();
    if (pixels.empty()) return false;
    engine::Image image;
    // The window shows colour only; premultiplied pixels saved without alpha are what it shows.
    if (!image.initWithRawData(m_surface.width(), m_surface.height(), std::move(pixels), true)) return false;
    return image.saveToPng(path, false);
}

std::string Driver::dumpJson() const { return dumpRunningSceneJson(); }

bool Driver::dump(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        engine::log("driver: cannot write dump %s", path.c_str());
        return false;
    }
    out << dumpJson();
    return bool(out);
}

engine::Node* Driver::findNode(const std::string& selector) const {
    Director* d = Director::peekInstance();
    return d ? findTopmostNode(d->getRunningScene(), selector) : nullptr;
}

bool Driver::tapNode(const std::string& selector) {
    const engine::Node* node = findNode(selector);
    if (!node) return false;
    tap(touchPoint(node));
    return true;
}

bool Driver::dragNode(const std::string& selector, Vec2 to, double s) {
    const engine::Node* node = findNode(selector);
    if (!node) return false;
    // The start point is worked out before drag() steps a frame, so the node is not read again if
    // the game moves or frees it meanwhile.
    drag(touchPoint(node), to, s);
    return true;
}

bool Driver::scrubNode(const std::string& selector, const engine::Rect& area, int rows, double s) {
    const engine::Node* node = findNode(selector);
    if (!node || rows < 1) return false;
    // A finger never leaves the glass: the passes run over the part of the area it may touch.
    const engine::Rect window = fingerArea();
    constexpr float kInset = 1;
    // Cuts the area down to the finger area less one point at each edge. If nothing is left, the
    // low end passes the high one and the scrub is refused before any touch.
    const float x0 = std::max(area.minX(), window.minX() + kInset), x1 = std::min(area.maxX(), window.maxX() - kInset);
    const float y0 = std::max(area.minY(), window.minY() + kInset), y1 = std::min(area.maxY(), window.maxY() - kInset);
    if (x0 > x1 || y0 > y1) return false;
    std::vector<Vec2> path{grabPoint(node)};
    const float rowHeight = (y1 - y0) / float(rows);
    for (int r = 0; r < rows; ++r) {
        // Each pass runs along the middle of its row, from the top down: y 100 to 200 in 5 rows
        // gives 190, 170, 150, 130 and 110.
        const float y = y1 - rowHeight * (float(r) + 0.5f);
        // Turning round each row starts a pass on the side where the last one ended, so the links
        // between passes are short and vertical.
        const bool rightward = r % 2 == 0;
        path.emplace_back(rightward ? x0 : x1, y);
        path.emplace_back(rightward ? x1 : x0, y);
    }
    float length = 0;
    for (std::size_t i = 1; i < path.size(); ++i) length += (path[i] - path[i - 1]).length();
    const int frames = std::max(1, int(std::lround(s * 60)));
    down(path[0]);
    std::size_t leg = 1;
    float before = 0;  // path length up to the start of this leg
    for (int f = 1; f <= frames; ++f) {
        step(1);
        // The distance covered by this frame. Measuring along the whole path, not per leg, keeps
        // the speed even over long passes and short links.
        const float at = length * float(f) / float(frames);
        // A loop, since one frame may cover several short legs. With legs of 100 and 20 and `at`
        // at 110, the first is passed, `before` becomes 100 and t below is 0.5. The bound on `leg`
        // keeps it on the last leg when rounding overshoots.
        while (leg + 1 < path.size() && before + (path[leg] - path[leg - 1]).length() < at) {
            before += (path[leg] - path[leg - 1]).length();
            ++leg;
        }
        const float legLength = (path[leg] - path[leg - 1]).length();
        // A leg has no length when the node is already at the first row's start, or the cut area
        // has no width; it counts as finished to avoid dividing by zero.
        const float t = legLength > 0 ? std::min(1.0f, (at - before) / legLength) : 1.0f;
        move(path[leg - 1] + (path[leg] - path[leg - 1]) * t);
    }
    up(path.back());
    return true;
}

engine::Rect Driver::windowInPoints() const {
    Director* d = Director::peekInstance();
    if (!d) return {};
    return engine::Rect(d->getVisibleOrigin(), d->getVisibleSize());
}

engine::Rect Driver::fingerArea() const {
    const engine::Rect window = windowInPoints();
    // Clamped to a share of the height, so a band above 1 leaves an empty area, not a negative
    // one.
    const float band = window.size.height * std::clamp(m_options.fingerBand, 0.0f, 1.0f);
    return engine::Rect(window.minX(), window.minY() + band, window.size.width, window.size.height - band);
}

engine::Rect Driver::pixelsToPoints(const engine::Rect& px) const {
    Director* d = Director::peekInstance();
    if (!d) return {};
    const float h = d->getFrameSize().height;
    // convertToGL takes view pixels, origin top-left.
    const Vec2 a = d->convertToGL(Vec2(px.minX(), h - px.minY()));
    const Vec2 b = d->convertToGL(Vec2(px.maxX(), h - px.maxY()));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

std::vector<ControlFault> Driver::misplacedControls(const engine::Rect& bannerPixels) const {
    Director* d = Director::peekInstance();
    if (!d) return {};
    // A banner without width or height is passed on as an empty rectangle and not converted.
    const bool banner = bannerPixels.size.width > 0 && bannerPixels.size.height > 0;
    return carcare::misplacedControls(d->getRunningScene(), windowInPoints(),
                                      banner ? pixelsToPoints(bannerPixels) : engine::Rect());
}

std::vector<ControlFault> Driver::smallControls(float side) const {
    Director* d = Director::peekInstance();
    return d ? carcare::smallControls(d->getRunningScene(), side) : std::vector<ControlFault>{};
}

std::vector<ControlFault> Driver::cutControls() const {
    Director* d = Director::peekInstance();
    return d ? carcare::cutControls(d->getRunningScene(), windowInPoints()) : std::vector<ControlFault>{};
}

void Driver::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: m_quit = true; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Motion with no button held is only hovering. background() and a new window size also
            // clear m_mouseDown, so a drag cut off by them stays silent until the next press.
            if (e.type == SDL_MOUSEMOTION && !m_mouseDown) break;
            if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) break;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(m_surface.window(), &ww, &wh);
            const int mx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
            const int my = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
            // Window coordinates can differ from pixels on high-density screens.
            const Vec2 view(ww > 0 ? float(mx) * m_surface.width() / ww : float(mx),
                            wh > 0 ? float(my) * m_surface.height() / wh : float(my));
            const TouchPhase phase = e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began
                                     : e.type == SDL_MOUSEBUTTONUP ? TouchPhase::Ended
                                                                   : TouchPhase::Moved;
            m_mouseDown = phase != TouchPhase::Ended;
            sendTouchInView(phase, view, kMouseFinger);
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE) {
                // Holding the key repeats the event, but the game gets one press. The arrow keys
                // do accept repeats, so holding one keeps tilting.
                if (!e.key.repeat) key(Key::Back);
            } else if (k == SDLK_F1) {
                if (!e.key.repeat) key(Key::Menu);
            } else if (k == SDLK_F11) {
                if (!e.key.repeat) setFullscreen(!m_fullscreen);
            } else if (k == SDLK_LEFT || k == SDLK_RIGHT || k == SDLK_UP || k == SDLK_DOWN) {
                // Each press tilts the device a little further, as holding a phone at an angle.
                if (k == SDLK_LEFT) m_tiltX -= 0.1;
                if (k == SDLK_RIGHT) m_tiltX += 0.1;
                if (k == SDLK_UP) m_tiltY += 0.1;
                if (k == SDLK_DOWN) m_tiltY -= 0.1;
                m_tiltX = std::clamp(m_tiltX, -1.0, 1.0);
                m_tiltY = std::clamp(m_tiltY, -1.0, 1.0);
                // Completes a vector of length 1, as gravity on a still device: x 0.6 and y 0 give
                // z -0.8. With x and y both 1 the rest would be negative, so it is held at 0.
                const double z = -std::sqrt(std::max(0.0, 1 - m_tiltX * m_tiltX - m_tiltY * m_tiltY));
                tilt(m_tiltX, m_tiltY, z);
            }
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND: background(); break;
        case SDL_APP_DIDENTERFOREGROUND: foreground(); break;
        case SDL_WINDOWEVENT:
            // Minimising and restoring act as the phone's pause and resume. Repeats are harmless,
            // since background() and foreground() ignore a state they are already in.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) background();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) foreground();
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_quit = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) takeWindowSize();
            break;
        default: break;
        }
    }
}

}  // namespace carcare

#pragma once
// Runs the game (or the engine demo) for the desktop program, tests and benchmarks: opens the
// surface, steps frames, feeds synthetic input through the game's entry (game/app/NativeEntry.h,
// the path a phone's touches, keys and tilt take), and takes screenshots and scene dumps.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/platform/Surface.h"
#include "engine/runtime/TouchDispatcher.h"
#include "hosts/desktop/driver/SceneQuery.h"

namespace engine {
class Application;
}

namespace carcare {

enum class Key { Back, Menu };

// SIGTERM and SIGINT end every run of the process within a frame, as closing the window does.
// The program installs the handlers (before SDL, which then leaves them alone).
void installQuitSignalHandlers();
// The signal that asked to quit, 0 when none did.
int quitSignal();

// The least a resizable window may be made, in window units.
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 200;

struct DriverOptions {
    int width = 960;
    int height = 640;
    // Offscreen surface, fixed 1/60 s frames, silent audio.
    bool headless = true;
    // Asset pack; "" means $CARCARE_ASSETS, else the build's pack.
    std::string assets;
    // Writable directory; "" keeps FileUtils' default.
    std::string writable;
    // Trace file ("" = no trace).
    std::string tracePath;
    // The renderer's "surface created" entry (the game's is carcareNativeInit), called at start
    // and after recreateSurface().
    // Empty: the built-in default (launch the demo on first call, reload GL resources later).
    std::function<void(int width, int height)> surfaceCreated;
    // Called after each frame is drawn, before it is shown (overlays such as the desktop banner).
    std::function<void(int width, int height)> afterFrame;
    // Begin at this station instead of the start screen ("" = the start screen). start() hands
    // the name to startAtStation before the surface hook launches the game, and fails when the
    // hook is missing or refuses the name (its message is logged).
    std::string station;
    // The game's side: carcare::gameStartAtStation (game/app/NativeEntry.h).
    std::function<bool(const std::string& station, std::string* error)> startAtStation;
    // Runs first when the driver shuts down, while the director still exists.
    std::function<void()> beforeShutdown;
    // Frame statistics CSV, one line a frame ("" = none).
    std::string frameStatsPath;
    // Called with each frame's record once its GPU work is done (benchmarks).
    std::function<void(const struct FrameRecord&)> onFrame;
    // The part of the window's height at its bottom that synthetic fingers keep out of (phones
    // keep that edge for their gesture bar; 0.1 is a tenth): a touch aimed there lands on the
    // band's top edge instead, and is counted (fingersHeldAboveBand()).
    float fingerBand = 0;
    // A window the person can resize (windowed runs), opened full screen when asked.
    bool resizable = false;
    bool fullscreen = false;
    // Called after the window took a new size or left or entered full screen (the program keeps
    // them in the settings for the next launch).
    std::function<void(int width, int height, bool fullscreen)> windowChanged;
};

// What one frame cost: CPU times, the wait for the GPU, and the renderer's counters.
struct FrameRecord {
    uint64_t frame = 0;  // from 1
    // Touch, key and tilt handling since the frame before, with the GL work it issued.
    double inputMs = 0;
    double updateMs = 0, drawMs = 0, gpuMs = 0;
    unsigned drawCalls = 0, textureBinds = 0;
    double pixelsFilled = 0, overdraw = 0;
};

class Driver {
public:
    explicit Driver(DriverOptions options = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Opens the surface, points the engine at the pack and calls the surface hook. False (and
    // logged) when no GL surface can be made.
    bool start();
    // Ends the scenes, frees the director and caches, closes the surface. The destructor calls it.
    void shutdown();
    bool isStarted() const { return m_surface.isOpen(); }
    const DriverOptions& options() const { return m_options; }
    engine::Surface& surface() { return m_surface; }

    // Frames: fixed 1/60 s when headless, wall-clock time (paced to 60 fps) otherwise.
    void step(int frames = 1);
    // As many frames as make up the given time (at least one).
    void runSeconds(double seconds);
    // Frames the director has drawn since start().
    uint64_t framesDrawn() const;
    // The last frame drawn (each frame waits for the GPU before the next one starts, so at
    // most one frame is ever queued behind the one being built).
    const FrameRecord& lastFrame() const { return m_lastFrame; }
    // True once the window was closed, quit was asked for, or the process got SIGTERM/SIGINT.
    bool quitRequested() const;
    void requestQuit() { m_quit = true; }

    // Touch input in design points, origin bottom-left. Fingers 1..kMaxFingers are independent
    // touches, each its own event. A down on a finger that is down first ends it; a move or up on
    // a finger that is not down is dropped (a touch screen never sends them). False when the
    // call was not sent as asked (bad finger, dropped, or no running game).
    static constexpr int kMaxFingers = 10;
    bool down(engine::Vec2 p, int finger = 1);
    bool move(engine::Vec2 p, int finger = 1);
    bool up(engine::Vec2 p, int finger = 1);
    bool isFingerDown(int finger) const;
    // Touches that fingerBand moved up out of the bottom band since start().
    int fingersHeldAboveBand() const { return m_heldAboveBand; }
    // The part of the window a finger may touch: all of it, or what lies above the bottom band.
    engine::Rect fingerArea() const;
    // The fingers that are down, lowest first.
    std::vector<int> fingersDown() const;
    // Down and up at the same point, within one frame.
    void tap(engine::Vec2 p, int finger = 1);
    // Down at from, one move per frame along the line, up at to.
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds = 0.5, int finger = 1);
    void key(Key k);
    // One accelerometer sample, in g.
    void tilt(double x, double y, double z);

    // The phone leaves / comes back; recreateSurface() also loses every GL object.
    void background();
    void foreground();
    bool recreateSurface();
    // The window takes width × height pixels and the game hears of it as a phone's surface
    // change (fingers down end as cancelled). False when the size is empty or refused.
    bool resize(int width, int height);
    // Full screen on or off (windowed runs; headless ones have no screen to fill).
    void setFullscreen(bool on);
    bool isFullscreen() const { return m_fullscreen; }
    bool isInBackground() const { return m_background; }

    // The last drawn frame as the player sees it: RGBA8, rows top to bottom.
    std::vector<uint8_t> readWindow();
    // Writes the last drawn frame as a PNG. False (logged) when it cannot be written.
    bool screenshot(const std::string& path);
    // The running scene as JSON (see SceneDump.h); dump() writes it to a file.
    std::string dumpJson() const;
    bool dump(const std::string& path) const;

    // The topmost visible node of the running scene that selector names ("#TAG", "@CLASS", or a
    // texture's file or sheet frame's name, as the scene dump shows them); null if none.
    engine::Node* findNode(const std::string& selector) const;
    // A tap on that node's visible centre, or a drag from there to `to` (design points). False,
    // and nothing sent, when no node matches.
    bool tapNode(const std::string& selector);
    bool dragNode(const std::string& selector, engine::Vec2 to, double seconds = 0.5);
    // Takes hold of that node where a finger holds a tool (grabPoint: its anchor when it shows)
    // and rubs it over `area` (design points): `rows` passes from the top, alternately left to
    // right and back, one move a frame at an even speed, the finger kept inside the window; then
    // lets go. False, and nothing sent, when no node matches or the area misses the window.
    bool scrubNode(const std::string& selector, const engine::Rect& area, int rows = 5, double seconds = 2);
    // The window in design points (the visible rectangle).
    engine::Rect windowInPoints() const;
    // A rectangle of frame pixels (origin bottom-left, as hosts report the banner) in design points.
    engine::Rect pixelsToPoints(const engine::Rect& pixels) const;
    // The visible, touchable controls lying partly outside the window, or overlapping the banner
    // (frame pixels, origin bottom-left; empty = no banner). Cheap: one walk of the scene.
    std::vector<ControlFault> misplacedControls(const engine::Rect& bannerPixels = engine::Rect()) const;
    // The visible, touchable controls drawn shorter than `side` points on their short side.
    std::vector<ControlFault> smallControls(float side = 44) const;
    // carcare::cutControls in the window: what the monkey's "controls" rule checks.
    std::vector<ControlFault> cutControls() const;

    // Windowed: reads SDL events and turns them into input. The program's loop and step() call it.
    void pollEvents();

private:
    void frame(float dt);
    void closeFrameStats();
    // Adds the time since `start` (a handler's, until its GL work is done) to the next frame's input.
    void countInput(uint64_t start);
    void defaultSurfaceCreated(int width, int height);
    bool sendTouch(engine::TouchPhase phase, engine::Vec2 designPoint, int finger);
    bool sendTouchInView(engine::TouchPhase phase, engine::Vec2 viewPixels, int finger);

    DriverOptions m_options;
    bool m_fullscreen = false;
    // Reads the window's drawable size after the window system changed it, and tells the game.
    void takeWindowSize();
    engine::Surface m_surface;
    FrameRecord m_lastFrame;
    std::FILE* m_frameStats = nullptr;
    std::unique_ptr<engine::Application> m_demo;
    uint64_t m_framesAtStart = 0;
    uint64_t m_lastTicks = 0;
    double m_inputMs = 0;
    bool m_swapPending = false;
    bool m_background = false;
    bool m_quit = false;
    bool m_mouseDown = false;
    // Bit f set: finger f is down.
    unsigned m_fingersDown = 0;
    int m_heldAboveBand = 0;
    double m_tiltX = 0, m_tiltY = 0;
    // GL context that was current before start(); restored at shutdown (tests nest drivers).
    void* m_outerWindow = nullptr;
    void* m_outerContext = nullptr;
};

}  // namespace carcare

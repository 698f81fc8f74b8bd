#include "game/app/NativeEntry.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Surface.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameSurface.h"
#include "game/app/StationLaunch.h"
#include "game/net/SHDownloadManager.h"

using namespace engine;

namespace {
std::unique_ptr<AppDelegate> g_delegate;
std::unique_ptr<Surface> g_ownSurface;
std::chrono::steady_clock::time_point g_lastFrame;
bool g_haveLastFrame = false;

bool hasCurrentContext() {
    return SDL_GL_GetCurrentContext() != nullptr || eglGetCurrentContext() != EGL_NO_CONTEXT;
}

// A host without a GL view of its own (the JVM test) still needs somewhere to draw.
void ensureContext(int width, int height) {
    if (hasCurrentContext()) return;
    if (!g_ownSurface) g_ownSurface = std::make_unique<Surface>();
    if (!g_ownSurface->isOpen() && !g_ownSurface->open(width, height, true))
        log("native init: no GL context and none could be made; drawing is skipped");
}

// The delegate has launched on this director: it has a view and a scene is up or on its way.
// A director made afresh (tests replace it) has neither and gets a new launch.
bool launchedOnThisDirector(Director* d) {
    return g_delegate && d->hasView() && (d->getRunningScene() || d->getNextScene());
}
}  // namespace

void carcareNativeSurfaceCreated(const HostSurface& surface) {
    ensureContext(surface.width, surface.height);
    Director* director = Director::getInstance();
    if (launchedOnThisDirector(director)) {
        reloadGLResources();
        NotificationCenter::instance().postNotification("event_come_to_foreground");
        // A context made again after a rotation comes at the new size.
        surfaceChanged(surface);
        return;
    }
    director->setFrameSize(Size(float(surface.width), float(surface.height)));
    // Drop an earlier director's delegate first so the engine knows only one application.
    g_delegate.reset();
    g_delegate = std::make_unique<AppDelegate>();
    g_delegate->run();
}

void carcareNativeInit(int width, int height) { carcareNativeSurfaceCreated({width, height, 0}); }

void carcareNativeSurfaceChanged(const HostSurface& surface) {
    if (launchedOnThisDirector(Director::getInstance())) surfaceChanged(surface);
}

void carcareNativeRender(float dt) {
    const auto now = std::chrono::steady_clock::now();
    if (dt < 0) {
        // A long stall (a debugger, a slow first frame) must not jump the game ahead.
        dt = g_haveLastFrame ? std::chrono::duration<float>(now - g_lastFrame).count() : 1.0f / 60;
        dt = std::clamp(dt, 0.0f, 0.1f);
    }
    g_lastFrame = now;
    g_haveLastFrame = true;
    Director::getInstance()->mainLoop(dt);
    if (g_ownSurface && g_ownSurface->isOpen()) g_ownSurface->swap();
}

void carcareNativeTouch(TouchPhase phase, int id, float x, float y) {
    Director::getInstance()->getTouchDispatcher()->handleTouch(phase, {id, Vec2(x, y)});
}

void carcareNativeCancelTouches() {
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    if (touches->activeTouchCount() > 0) touches->cancelAllTouches();
}

bool carcareNativeKeyDown(int keyCode) {
    KeypadDispatcher* keypad = Director::getInstance()->getKeypadDispatcher();
    if (keyCode == kAndroidKeyBack) {
        keypad->dispatchKey(KeypadKey::Back);
        return true;
    }
    if (keyCode == kAndroidKeyMenu) {
        keypad->dispatchKey(KeypadKey::Menu);
        return true;
    }
    return false;
}

void carcareNativePause() {
    // The context may go away after this: keep what the child painted.
    saveGLResourcesBeforeContextLoss();
    carcareNativeCancelTouches();
    if (Application* app = Application::sharedApplication()) app->applicationDidEnterBackground();
    g_haveLastFrame = false;
}

void carcareNativeResume() {
    if (Application* app = Application::sharedApplication()) app->applicationWillEnterForeground();
}

void carcareNativeAccelerometer(double x, double y, double z, double timestamp) {
    Director::getInstance()->getAccelerometer()->dispatch(Acceleration{x, y, z, timestamp});
}

void carcareNativeShutdown() {
    // No download may outlive the objects it reports to; a stuck one is given up on.
    SHSupports::SHDownloadManager::shareManager()->shutdown(std::chrono::seconds(2));
    g_delegate.reset();
    g_ownSurface.reset();
    g_haveLastFrame = false;
}

namespace carcare {
bool gameStartAtStation(const std::string& station, std::string* error) { return setLaunchStation(station, error); }
}  // namespace carcare

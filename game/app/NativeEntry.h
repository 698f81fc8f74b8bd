#pragma once
// The one way a host drives the game: the desktop driver and program call these directly, the
// Java host through the JNI methods of com.carcare.game.CarCareLib, the web page from its event
// handlers. Every host passes the same things: surface sizes in pixels, touches in view pixels
// (origin top-left), Android key codes, accelerometer samples in g. GL thread only.
#include <string>

#include "engine/runtime/TouchDispatcher.h"
#include "game/app/GameSurface.h"

// The GL surface was created (first start, or a new context after the old one was lost). The
// first call sets the frame size and launches the game; later calls reload GL resources and post
// "event_come_to_foreground" without a second launch, and hand a new size on to surfaceChanged.
// With no GL context current, the library makes a headless one of its own.
void carcareNativeSurfaceCreated(const HostSurface& surface);
// carcareNativeSurfaceCreated with the pixels per point left unknown (the JNI nativeInit).
void carcareNativeInit(int width, int height);
// The surface keeps its context but has another size (a rotation, a resized window or page).
// Nothing happens before launch or when the size is the one the game has.
void carcareNativeSurfaceChanged(const HostSurface& surface);
// One frame of dt seconds; a negative dt measures the time since the previous frame.
void carcareNativeRender(float dt);
// A finger in view pixels (origin top-left).
void carcareNativeTouch(engine::TouchPhase phase, int id, float x, float y);
// Every finger that is down is cancelled (the view lost them: a lost context, a system gesture).
void carcareNativeCancelTouches();
// Android key codes: 4 is back, 82 is menu. Returns true when the game took the key.
bool carcareNativeKeyDown(int keyCode);
// The activity pauses (cancels the fingers, keeps render-texture pixels, stops frames and music)
// or resumes.
void carcareNativePause();
void carcareNativeResume();
// An accelerometer sample in g; timestamp in seconds.
void carcareNativeAccelerometer(double x, double y, double z, double timestamp);
// Cancels the downloads and joins their threads (bounded), drops the delegate and the library's
// own GL context; the next surface launches afresh. Call while the director still exists.
void carcareNativeShutdown();

constexpr int kAndroidKeyBack = 4;
constexpr int kAndroidKeyMenu = 82;

namespace carcare {
// The next launch begins at the named station (see game/app/StationLaunch.h). False for an
// unknown name, with *error listing the names. Fits DriverOptions::startAtStation.
bool gameStartAtStation(const std::string& station, std::string* error);
// Dialogs open on the running scene now (pop-ups that wait for an answer, the grown-ups' gate);
// the monkey allows no more than one.
int gameOpenDialogs();
}  // namespace carcare

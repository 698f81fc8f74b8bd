#pragma once
// The entries a host drives the game through, in C++: the desktop driver calls them directly,
// the Java host through the JNI methods of com.carcare.game.CarCareLib. GL thread only.
#include <string>

#include "engine/runtime/TouchDispatcher.h"

// Call whenever the GL surface is created. The first call sets the frame size and launches the
// game; later calls (surface recreated after the background) reload GL resources and post
// "event_come_to_foreground" without a second launch. With no GL context current, the library
// makes a headless one of its own.
void carcareNativeInit(int width, int height);
// One frame of dt seconds; a negative dt measures the time since the previous frame.
void carcareNativeRender(float dt);
// A finger in view pixels (origin top-left).
void carcareNativeTouch(engine::TouchPhase phase, int id, float x, float y);
// Android key codes: 4 is back, 82 is menu. Returns true when the game took the key.
bool carcareNativeKeyDown(int keyCode);
// The activity pauses (keeps render-texture pixels, stops frames and music) or resumes.
void carcareNativePause();
void carcareNativeResume();
// An accelerometer sample in g.
void carcareNativeAccelerometer(float x, float y, float z, double timestamp);
// Drops the delegate and the library's own GL context; the next init launches afresh.
// Downloads are cancelled and their threads joined first.
void carcareNativeShutdown();

constexpr int kAndroidKeyBack = 4;
constexpr int kAndroidKeyMenu = 82;

namespace carcare {
// The desktop program's "surface created" hook: the same entry as carcareNativeInit.
void gameSurfaceHook(int width, int height);
// The desktop driver's station choice (setLaunchStation).
bool gameStartAtStation(const std::string& station, std::string* error);
// Cancels the downloads and joins their threads (bounded); the driver calls it at shut-down.
void gameShutdownHook();
}  // namespace carcare

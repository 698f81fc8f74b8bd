// The native methods of com.carcare.game.CarCareLib: the Java host's renderer, touch, key,
// lifecycle and sensor events, forwarded to the game's entry (game/app/NativeEntry.h).
#include <jni.h>

#include "game/app/NativeEntry.h"

using engine::TouchPhase;

extern "C" {

// No density arrives by this route, so the game gets 0 for it, meaning unknown. If the game is
// already running on the director, the same call reloads GL resources instead of launching again.
JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    carcareNativeInit(width, height);
}

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeSurfaceChanged(JNIEnv*, jclass, jint width,
                                                                             jint height, jfloat density) {
    carcareNativeSurfaceChanged({width, height, density});
}

// The -1 asks for the time measured since the previous frame, held to at most 0.1 s; the first
// frame, or the first after a pause, counts as 1/60 s.
JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeRender(JNIEnv*, jclass) { carcareNativeRender(-1); }

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeStep(JNIEnv*, jclass, jfloat dt) {
    // A negative step must not get through, because the entry would read it as a request to
    // measure the clock: -0.5 becomes 0, while 0.5 passes whole, without the 0.1 s limit.
    carcareNativeRender(dt < 0 ? 0 : dt);
}

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    carcareNativeTouch(TouchPhase::Began, id, x, y);
}

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeTouchesMove(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    carcareNativeTouch(TouchPhase::Moved, id, x, y);
}

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    carcareNativeTouch(TouchPhase::Ended, id, x, y);
}

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeTouchesCancel(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    carcareNativeTouch(TouchPhase::Cancelled, id, x, y);
}

JNIEXPORT jboolean JNICALL Java_com_carcare_game_CarCareLib_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    // Only back (4) and menu (82) give JNI_TRUE; another code, such as 24, does nothing in the
    // game and gives JNI_FALSE.
    return carcareNativeKeyDown(keyCode) ? JNI_TRUE : JNI_FALSE;
}

// Call it while the GL context is still current, since painted pixels are saved before anything
// else.
JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeOnPause(JNIEnv*, jclass) { carcareNativePause(); }

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeOnResume(JNIEnv*, jclass) { carcareNativeResume(); }

JNIEXPORT void JNICALL Java_com_carcare_game_CarCareLib_nativeOnAccelerometer(JNIEnv*, jclass, jfloat x, jfloat y,
                                                                              jfloat z, jlong timestamp) {
    // Android stamps sensor samples in nanoseconds.
    carcareNativeAccelerometer(x, y, z, double(timestamp) * 1e-9);
}

}  // extern "C"

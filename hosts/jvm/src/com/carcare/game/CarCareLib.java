package com.carcare.game;

/**
 * The game library's native methods, called on the GL thread the way a phone's renderer and
 * activity call them. Loading this class loads libcarcare (its JNI_OnLoad keeps the VM).
 */
public final class CarCareLib {
    static {
        System.loadLibrary("carcare");
    }

    private CarCareLib() {}

    public static final int KEYCODE_BACK = 4;
    public static final int KEYCODE_MENU = 82;

    /**
     * The GL surface was created, width × height pixels. The first call launches the game; later
     * calls restore GL resources. Without a current GL context the library makes a headless one.
     */
    public static native void nativeInit(int width, int height);

    /**
     * The surface has another size (a rotation, split screen). density: the display's pixels per
     * point, 0 when unknown. Ignored before nativeInit and for the size the game already has.
     */
    public static native void nativeSurfaceChanged(int width, int height, float density);

    /** One frame, timed by the wall clock. */
    public static native void nativeRender();

    /** One frame of exactly dt seconds (repeatable runs). */
    public static native void nativeStep(float dt);

    /** Finger events in view pixels, origin top-left. */
    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int id, float x, float y);

    /** Android key codes; returns true when the game took the key. */
    public static native boolean nativeKeyDown(int keyCode);

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** An accelerometer sample in g; timestamp in nanoseconds. */
    public static native void nativeOnAccelerometer(float x, float y, float z, long timestamp);
}

package com.carcare.game;

import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Runs libcarcare in this JVM against a broken host class DDJni (missing, lacking a method, a
 * method with another signature, or methods that throw), chosen by the class path. Every native
 * entry must return normally: no Java exception may come out of the library. Then the calls
 * the host did receive are checked against the arguments: names that must have arrived
 * ("loadAD") and, after "-", names that must not ("-showExitConfirmDlg").
 * Exit status 0 when every check holds.
 */
public final class JvmBrokenHostTest {
    private static final int WIDTH = 960;
    private static final int HEIGHT = 640;
    private static final List<String> failures = new ArrayList<>();

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures.add(what);
    }

    private interface Entry {
        void run();
    }

    private static void entry(String name, Entry e) {
        try {
            e.run();
        } catch (Throwable t) {
            check(false, name + " let a Java exception out: " + t);
        }
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) entry("nativeStep", () -> CarCareLib.nativeStep(1.0f / 60));
    }

    // What the host recorded, read by reflection: with the class missing there is nothing.
    @SuppressWarnings("unchecked")
    private static List<String> hostCalls() {
        try {
            Method calls = Class.forName("com.carcare.game.DDJni").getMethod("calls");
            return (List<String>) calls.invoke(null);
        } catch (ReflectiveOperationException | LinkageError e) {
            return Collections.emptyList();
        }
    }

    public static void main(String[] args) {
        entry("nativeInit", () -> CarCareLib.nativeInit(WIDTH, HEIGHT));
        frames(120);
        entry("nativeKeyDown", () -> check(CarCareLib.nativeKeyDown(CarCareLib.KEYCODE_BACK), "the back key is taken"));
        frames(2);
        entry("nativeKeyDown", () -> CarCareLib.nativeKeyDown(CarCareLib.KEYCODE_MENU));
        entry("nativeTouchesBegin", () -> CarCareLib.nativeTouchesBegin(1, 80, 320));
        entry("nativeTouchesMove", () -> CarCareLib.nativeTouchesMove(1, 90, 320));
        entry("nativeTouchesEnd", () -> CarCareLib.nativeTouchesEnd(1, 90, 320));
        entry("nativeTouchesBegin", () -> CarCareLib.nativeTouchesBegin(2, 80, 320));
        entry("nativeTouchesCancel", () -> CarCareLib.nativeTouchesCancel(2, 80, 320));
        entry("nativeOnAccelerometer", () -> CarCareLib.nativeOnAccelerometer(0.1f, -0.2f, -0.9f, 1000000L));
        entry("nativeOnPause", CarCareLib::nativeOnPause);
        entry("nativeOnResume", CarCareLib::nativeOnResume);
        entry("nativeInit", () -> CarCareLib.nativeInit(WIDTH, HEIGHT));
        entry("nativeSurfaceChanged", () -> CarCareLib.nativeSurfaceChanged(HEIGHT, WIDTH, 2.0f));
        entry("nativeRender", CarCareLib::nativeRender);
        frames(30);
        entry("pictureDidSave", () -> PubShareService.pictureDidSave(0));

        List<String> calls = hostCalls();
        for (String want : args) {
            boolean absent = want.startsWith("-");
            String name = absent ? want.substring(1) : want;
            boolean arrived = calls.stream().anyMatch(c -> c.equals(name) || c.startsWith(name + " "));
            check(arrived != absent, (absent ? "no " : "") + name + " reached the host: " + calls);
        }
        if (!failures.isEmpty()) {
            System.out.println(failures.size() + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all broken-host checks passed");
        System.exit(0);
    }
}

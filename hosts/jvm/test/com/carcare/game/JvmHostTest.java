package com.carcare.game;

import java.io.DataInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/**
 * Runs libcarcare in this JVM the way the phone's activity does: surface created, frames, a
 * touch, the back key, a trip to the background, and the share service's callback. Checks in
 * Java which host methods the library called. Exit status 0 when every check holds.
 */
public final class JvmHostTest {
    private static final int WIDTH = 960;
    private static final int HEIGHT = 640;
    private static final float DT = 1.0f / 60;
    private static final List<String> failures = new ArrayList<>();

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures.add(what);
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) CarCareLib.nativeStep(DT);
    }

    private static long count(String call) {
        return DDJni.calls().stream().filter(call::equals).count();
    }

    // Width in pixels from the PNG header (IHDR follows the 8-byte signature and chunk header).
    private static int pngWidth(String path) throws IOException {
        try (DataInputStream in = new DataInputStream(new FileInputStream(path))) {
            in.skipBytes(16);
            return in.readInt();
        }
    }

    // Design points (origin bottom-left, 480 × 320 on this 3:2 frame) to view pixels (origin top-left).
    private static float viewX(float x) { return x * WIDTH / 480f; }

    private static float viewY(float y) { return (320f - y) * HEIGHT / 320f; }

    public static void main(String[] args) throws IOException {
        String assets = System.getenv("CARCARE_ASSETS");
        check(assets != null, "CARCARE_ASSETS is set");
        if (assets == null) System.exit(1);

        CarCareLib.nativeInit(WIDTH, HEIGHT);
        List<String> atLaunch = DDJni.calls();
        check(!atLaunch.isEmpty() && atLaunch.get(0).equals("loadAD"), "loadAD is the first host call: " + atLaunch);

        frames(180);
        check(count("showAD false") >= 1, "the start screen hides the banner");

        check(CarCareLib.nativeKeyDown(CarCareLib.KEYCODE_BACK), "the back key is taken");
        frames(1);
        check(count("showExitConfirmDlg") == 1, "the back key asks for the exit dialog once");
        CarCareLib.nativeKeyDown(CarCareLib.KEYCODE_MENU);
        frames(1);
        check(count("showExitConfirmDlg") == 1, "the menu key asks for nothing");

        // A tap away from the button opens nothing.
        CarCareLib.nativeTouchesBegin(1, viewX(40), viewY(160));
        frames(1);
        CarCareLib.nativeTouchesEnd(1, viewX(40), viewY(160));
        frames(2);
        check(count("openPlunkoUrl") == 0, "a tap beside the portal button opens nothing");

        // The portal button sits in the right-top layer, centred at (480 - 0.7 w, 0.78 H).
        float x = 480f - 0.7f * pngWidth(assets + "/ui_start.png");
        float y = 0.78f * 320f;
        CarCareLib.nativeTouchesBegin(1, viewX(x), viewY(y));
        frames(1);
        CarCareLib.nativeTouchesEnd(1, viewX(x), viewY(y));
        frames(2);
        check(count("openPlunkoUrl") == 0, "tapping the portal button asks the grown-ups' gate first");

        // Background and a recreated surface: no second launch.
        CarCareLib.nativeOnPause();
        CarCareLib.nativeOnResume();
        CarCareLib.nativeInit(WIDTH, HEIGHT);
        frames(30);
        check(count("loadAD") == 1, "a recreated surface does not launch again");

        PubShareService.pictureDidSave(1);
        check(true, "pictureDidSave returns normally");

        if (!failures.isEmpty()) {
            System.out.println(failures.size() + " check(s) failed; host calls: " + DDJni.calls());
            System.exit(1);
        }
        System.out.println("all JVM host checks passed");
        System.exit(0);
    }
}

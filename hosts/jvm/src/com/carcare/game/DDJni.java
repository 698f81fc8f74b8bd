package com.carcare.game;

import java.util.ArrayList;
import java.util.List;

/**
 * The host side of the game's bridge: the static methods libcarcare calls by name and JNI
 * signature. This host records each call (name, then the argument if any) so a test can read
 * what the game asked for; a phone's activity would show banners, dialogs and pages instead.
 */
public final class DDJni {
    private static final List<String> calls = new ArrayList<>();

    private DDJni() {}

    /** Every call so far, oldest first, e.g. "showAD false" or "shareByEmailWithFile /tmp/x.png". */
    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clearCalls() {
        calls.clear();
    }

    private static synchronized void record(String call) {
        calls.add(call);
    }

    public static void loadAD() { record("loadAD"); }

    public static void showAD(boolean show) { record("showAD " + show); }

    public static void moveAdDown() { record("moveAdDown"); }

    public static void moveAdUp() { record("moveAdUp"); }

    public static void showADInterstritial() { record("showADInterstritial"); }

    public static void openPlunkoUrl() { record("openPlunkoUrl"); }

    public static void loadChartBoost() { record("loadChartBoost"); }

    public static void shareByEmailWithFile(String path) { record("shareByEmailWithFile " + path); }

    public static void saveToAlbumWithFile(String path) { record("saveToAlbumWithFile " + path); }

    public static void showLoadingIndicator() { record("showLoadingIndicator"); }

    public static void hideLoadingIndicator() { record("hideLoadingIndicator"); }

    public static void showExitConfirmDlg() { record("showExitConfirmDlg"); }
}

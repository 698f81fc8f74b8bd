package com.carcare.game;

import java.util.ArrayList;
import java.util.List;

/** A host whose showAD takes an int instead of a boolean. Records the calls that arrive, as the working host does. */
public final class DDJni {
    private static final List<String> calls = new ArrayList<>();

    private DDJni() {}

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    private static synchronized void record(String call) {
        calls.add(call);
    }

    public static void loadAD() { record("loadAD"); }

    public static void showAD(int show) { record("showAD(int) " + show); }

    public static void moveAdDown() { record("moveAdDown"); }

    public static void showADInterstritial() { record("showADInterstritial"); }

    public static void openPlunkoUrl() { record("openPlunkoUrl"); }

    public static void loadChartBoost() { record("loadChartBoost"); }

    public static void shareByEmailWithFile(String path) { record("shareByEmailWithFile " + path); }

    public static void saveToAlbumWithFile(String path) { record("saveToAlbumWithFile " + path); }

    public static void showLoadingIndicator() { record("showLoadingIndicator"); }

    public static void hideLoadingIndicator() { record("hideLoadingIndicator"); }

    public static void showExitConfirmDlg() { record("showExitConfirmDlg"); }
}

#pragma once
// Cross-promotion and statistics.

class DDSpread {
public:
    // Opens the games portal page in the host once a grown-up has answered the gate.
    static void openPlunkoUrl();
    static void loadChartBoost();
    // Statistics events: nothing is recorded on this platform.
    static void saveStartGameFlurryEvent();
    static void saveDrawEvent();
};

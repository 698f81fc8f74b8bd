#pragma once
// The host's advertising: banner and full-screen ads.

class DDAD {
public:
    // Once at launch, before any showAD.
    static void loadAD();
    // true shows the banner, false hides it; each station says which at initialisation.
    static void showAD(bool show);
    // Moves the banner to the bottom edge (stations whose controls sit at the top).
    static void setADPostionDown();
    // A full-screen ad between stations.
    static void showInterstritial();
};

#pragma once
// The host's advertising: banner and full-screen ads.

class DDAD {
public:
    // Once at launch, before any showAD.
    static void loadAD();
    // true shows the banner, false hides it; each station says which at initialisation.
    static void showAD(bool show);
    // Where the banner goes: every station that shows it says which edge. The bottom for the
    // stations whose tools sit along the top (the two washes), the top for the others.
    static void setADPostionDown();
    static void setADPositionUp();
    // A full-screen ad between stations.
    static void showInterstritial();
    // Whether the host shows a banner at all: a phone does; a host without advertising does not,
    // and the stations then use the room they would keep for it.
    static bool hasBanner();
};

#pragma once
// What the game asks of its host, one method per host call. On a phone these go to the Java
// class DDJni; in the desktop program and in tests an object of this interface answers them.
#include <string>

class HostServices {
public:
    virtual ~HostServices() = default;
    virtual void loadAD() {}
    // true shows the banner, false hides it.
    virtual void showAD(bool show) {}
    // Moves the banner to the bottom edge.
    virtual void moveAdDown() {}
    // Moves the banner back to the top edge, where it starts.
    virtual void moveAdUp() {}
    // Whether this host shows an advertising banner at all (a phone's does). A host without
    // one answers false: nothing stands in for it and the stations use its room.
    virtual bool showsBanner() const { return true; }
    virtual void showADInterstritial() {}
    // The games portal page.
    virtual void openPlunkoUrl() {}
    virtual void loadChartBoost() {}
    // path: a PNG in the writable directory.
    virtual void shareByEmailWithFile(const std::string& path) {}
    virtual void saveToAlbumWithFile(const std::string& path) {}
    virtual void showLoadingIndicator() {}
    virtual void hideLoadingIndicator() {}
    // The back key: ask the person whether to quit.
    virtual void showExitConfirmDlg() {}
};

// The native host used when no Java VM is loaded; not owned. nullptr: host calls do nothing.
void setHostServices(HostServices* host);
HostServices* hostServices();

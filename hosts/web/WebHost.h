#pragma once
// The host services of the web edition: the portal opens in a new tab, album pictures download
// as PNG files, mail opens a mailto: link, and the banner strip is drawn as on the desktop. The
// game has asked its grown-ups' gate before it calls any of these that leave it.
#include <string>

#include "game/bridge/HostServices.h"
#include "hosts/desktop/BannerStrip.h"

class WebHost : public HostServices {
public:

    void showAD(bool show) override { m_strip.show(show); }
    void moveAdDown() override { m_strip.moveDown(); }
    void moveAdUp() override { m_strip.moveUp(); }
    void showADInterstritial() override;
    void openPlunkoUrl() override;
    void shareByEmailWithFile(const std::string& path) override;
    void saveToAlbumWithFile(const std::string& path) override;
    void showExitConfirmDlg() override;

    // Every way out of the page goes through here: a new tab, or the mail program for mailto:.
    void open(const std::string& url);
    void drawBanner(int frameWidth, int frameHeight) const { m_strip.draw(frameWidth, frameHeight); }

private:
    BannerStrip m_strip;
};

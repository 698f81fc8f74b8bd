#pragma once
// The host services of the web edition: the portal opens in a new tab, album pictures download
// as PNG files, mail opens a mailto: link. The page shows no adverts, so by default no banner and
// the stations use its room; ?banner=1 draws the desktop's strip where a phone's banner would be.
// The game has asked its grown-ups' gate before it calls any of these that leave it.
#include <string>

#include "game/bridge/HostServices.h"
#include "hosts/desktop/BannerStrip.h"

class WebHost : public HostServices {
public:
    explicit WebHost(bool banner) : m_strip(banner), m_banner(banner) {}

    void showAD(bool show) override { m_strip.show(show); }
    void moveAdDown() override { m_strip.moveDown(); }
    void moveAdUp() override { m_strip.moveUp(); }
    void showADInterstritial() override;
    void openPlunkoUrl() override;
    void shareByEmailWithFile(const std::string& path) override;
    void saveToAlbumWithFile(const std::string& path) override;
    void showExitConfirmDlg() override;
    bool showsBanner() const override { return m_banner; }

    // Every way out of the page goes through here: a new tab, or the mail program for mailto:.
    void open(const std::string& url);
    void drawBanner(int frameWidth, int frameHeight) const { m_strip.draw(frameWidth, frameHeight); }

private:
    BannerStrip m_strip;
    bool m_banner;
};

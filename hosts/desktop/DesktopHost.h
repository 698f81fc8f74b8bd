#pragma once
// The host services of the desktop program, where no Java VM exists: a quit dialog for the back
// key, web pages in the system browser (the game has asked its grown-ups' gate before), the album
// as a picture folder, mail through the desktop's mail handler, and, when asked for, a strip where
// a phone's banner would be. Headless, it only logs what a person would have seen; it never opens a browser or mail.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/bridge/HostServices.h"
#include "hosts/desktop/BannerStrip.h"

class DesktopHost : public HostServices {
public:
    // The quit dialog's words in the device's language, from the strings table ("quit?", "Yes",
    // "No"; each key is its own English text where the table lacks it).
    struct QuitWords {
        std::string question, yes, no;
    };
    static QuitWords quitWords();

    struct Options {
        // False: no dialogs, browser or mail; each is logged instead.
        bool interactive = true;
        // True (--banner): a strip stands where a phone's banner would be, and the stations keep
        // its room. False: no banner, and the stations use that room.
        bool banner = false;
        // Album folder; "" picks $XDG_PICTURES_DIR/CarCare/ or ~/Pictures/CarCare/ (interactive only).
        std::string albumDirectory;
        std::string portalUrl = "https://www.plunko.com/";
        // Yes in the quit dialog; default posts SDL_QUIT to the program's event loop.
        std::function<void()> onQuit;
        // Asks the question with its two answers; true for yes. Default: an SDL message box.
        std::function<bool(const QuitWords&)> confirmQuit;
        // Starts a program from an argument vector, never through a shell. Default: posix_spawnp.
        std::function<bool(const std::vector<std::string>&)> launch;
    };

    explicit DesktopHost(Options options);

    void loadAD() override;
    void showAD(bool show) override;
    void moveAdDown() override;
    void moveAdUp() override;
    void showADInterstritial() override;
    void openPlunkoUrl() override;
    void loadChartBoost() override;
    void shareByEmailWithFile(const std::string& path) override;
    void saveToAlbumWithFile(const std::string& path) override;
    void showLoadingIndicator() override;
    void hideLoadingIndicator() override;
    void showExitConfirmDlg() override;
    bool showsBanner() const override { return m_options.banner; }

    // Opens a web page in the browser. Returns true if the browser was started (never headless).
    bool openUrl(const std::string& url);

    bool isBannerShown() const { return m_banner.isShown(); }
    bool isBannerAtBottom() const { return m_banner.isAtBottom(); }
    // Where the banner sits, in frame pixels with the origin bottom-left (see BannerStrip::rect).
    engine::Rect bannerRect(int frameWidth, int frameHeight) const { return m_banner.rect(frameWidth, frameHeight); }
    // Draws the strip over the frame just drawn; call after the frame, before presenting it.
    void drawBanner(int frameWidth, int frameHeight) const { m_banner.draw(frameWidth, frameHeight); }

    // The folder album pictures are copied to; "" when none is available (headless, no HOME).
    std::string albumDirectory() const;
    // Starts argv[0] with posix_spawnp and reaps it in the background.
    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    Options m_options;
    BannerStrip m_banner;
};

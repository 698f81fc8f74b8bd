/*
 * Carries out the game's requests to quit, open web pages, send mail, save photos and show a
 * banner by desktop means. The constructor fills each empty callback with an SDL or posix_spawnp
 * default, so the methods call them without a check. The interactive option is tested before the
 * quit dialog, browser and mail; album saving still works without it when a folder was given.
 * Every album save ends by reporting 1 or 0 through DDSharers::pictureDidSave, and banner calls go
 * to the strip.
 */
#include "hosts/desktop/DesktopHost.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/bridge/DDSharers.h"
#include "game/support/SHLanguages.h"

// POSIX leaves this declaration to the program; spawned programs are handed it so they inherit our
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {
bool showQuitBox(const DesktopHost::QuitWords& words) {
    // The buttons borrow the text of `words`, which outlives the blocking message box call.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, words.no.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, words.yes.c_str()},
    };
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "Car Care", words.question.c_str(), 2, buttons, nullptr};
    int chosen = 0;
    // Only an explicit yes counts: button ids are 0 for no and 1 for yes, SDL gives -1 for a box
    // closed without a button, and a box that could not be shown returns nonzero.
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}

void postQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so a local one is enough.
    SDL_PushEvent(&quit);
}
}  // namespace

// The strip reads m_options, not the parameter, which has been moved from by then. This relies on
// m_options being declared before m_banner.
DesktopHost::DesktopHost(Options options) : m_options(std::move(options)), m_banner(m_options.banner) {
    if (!m_options.confirmQuit) m_options.confirmQuit = showQuitBox;
    if (!m_options.onQuit) m_options.onQuit = postQuit;
    if (!m_options.launch) m_options.launch = spawnDetached;
}

DesktopHost::QuitWords DesktopHost::quitWords() {
    SHSupports::SHLanguages* strings = SHSupports::SHLanguages::curLanguages();
    return {strings->valueForString("quit?"), strings->valueForString("Yes"), strings->valueForString("No")};
}

void DesktopHost::loadAD() {}

void DesktopHost::showAD(bool show) { m_banner.show(show); }

void DesktopHost::moveAdDown() { m_banner.moveDown(); }

void DesktopHost::moveAdUp() { m_banner.moveUp(); }

void DesktopHost::showADInterstritial() { engine::log("desktop host: no full-screen ads here"); }

void DesktopHost::openPlunkoUrl() { openUrl(m_options.portalUrl); }

void DesktopHost::loadChartBoost() {}

void DesktopHost::showLoadingIndicator() {}
void DesktopHost::hideLoadingIndicator() {}

void DesktopHost::showExitConfirmDlg() {
    if (!m_options.interactive) {
        engine::log("desktop host: quit? (headless: no dialog)");
        return;
    }
    // The words are looked up at each request, not kept from an earlier one.
    if (m_options.confirmQuit(quitWords())) m_options.onQuit();
}

bool DesktopHost::openUrl(const std::string& url) {
    if (!m_options.interactive) {
        engine::log("desktop host: would open %s (headless: not opened)", url.c_str());
        return false;
    }
    // The address travels as one argument of its own, so characters such as & and ? need no
    // quoting. True means the opener was started, not that a page appeared.
    return m_options.launch({"xdg-open", url});
}

void DesktopHost::shareByEmailWithFile(const std::string& path) {
    if (!m_options.interactive) {
        engine::log("desktop host: would mail %s (headless: no mail)", path.c_str());
        return;
    }
    std::error_code ec;
    // The error_code form answers false instead of throwing, and a folder is turned away like a
    // missing file.
    if (!fs::is_regular_file(path, ec)) {
        engine::logOnce("mail-missing-" + path, "desktop host: cannot mail %s: no such file", path.c_str());
        return;
    }
    m_options.launch({"xdg-email", "--subject", "My car from Car Care", "--attach", path});
}

std::string DesktopHost::albumDirectory() const {
    // A folder set in the options wins even in a headless run.
    if (!m_options.albumDirectory.empty()) return m_options.albumDirectory;
    // Headless runs never write into the person's own pictures.
    if (!m_options.interactive) return "";
    // A variable that is set but empty counts as unset, which keeps the path from starting at the
    // root.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return std::string(xdg) + "/CarCare/";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Pictures/CarCare/";
    return "";
}

// The game hands over the same name each time ("0.png"): the album keeps every photo, so a
// name already there becomes the next free number (1.png, 2.png ..., or name-1.png for a name
// that is not a number).
static fs::path freeAlbumName(const fs::path& dir, const fs::path& name) {
    std::error_code ec;
    if (!fs::exists(dir / name, ec)) return dir / name;
    const std::string stem = name.stem().string(), ext = name.extension().string();
    // Fewer than 10 digits keeps std::stol in range even where long has 32 bits.
    const bool numbered = !stem.empty() && stem.size() < 10 &&
                          stem.find_first_not_of("0123456789") == std::string::npos;
    // With 0.png and 1.png present, n = 1 tries 1.png and n = 2 settles on 2.png. A taken
    // screen.png becomes screen-1.png.
    for (long n = 1;; ++n) {
        const fs::path candidate =
            dir / ((numbered ? std::to_string(std::stol(stem) + n) : stem + "-" + std::to_string(n)) + ext);
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

void DesktopHost::saveToAlbumWithFile(const std::string& path) {
    const std::string dir = albumDirectory();
    if (dir.empty()) {
        engine::log("desktop host: no album folder; %s not saved", path.c_str());
        DDSharers::pictureDidSave(0);
        return;
    }
    std::error_code ec;
    // An existing folder is no error. If it cannot be made, ec stays set: nothing is read or
    // written, and the log takes its reason from ec.
    fs::create_directories(dir, ec);
    const fs::path target = freeAlbumName(dir, fs::path(path).filename());
    // Copied through a temporary name, so the album never holds half a picture.
    const auto bytes = ec ? std::nullopt : engine::FileUtils::instance().getDataFromFile(path);
    const bool ok = bytes && engine::FileUtils::writeFileAtomically(target.string(), bytes->data(), bytes->size());
    if (ok) engine::log("desktop host: saved %s", target.c_str());
    else engine::logOnce("album-" + path, "desktop host: cannot save %s to %s: %s", path.c_str(), dir.c_str(),
                         ec ? ec.message().c_str() : std::strerror(errno));
    DDSharers::pictureDidSave(ok ? 1 : 0);
}

bool DesktopHost::spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers borrow from argv, which stays alive through the spawn call; the list must end
    // in null.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program and returns an error number, with 0 for success.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        engine::logOnce(std::string("spawn-") + argv[0], "desktop host: cannot start %s", argv[0].c_str());
        return false;
    }
    // Reaped off the GL thread so a slow browser start never holds a frame.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

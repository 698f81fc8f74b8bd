/*
 * Carries out the game's requests to the outside by way of small JavaScript functions run in the
 * page. Links go through open(), which logs them before the browser gets them. Pictures are read
 * from Emscripten's file system and offered as downloads, and the game is told the outcome either
 * way. Mailing a picture is a download followed by a mailto: link.
 */
#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "game/bridge/DDSharers.h"
#include "game/support/SHLanguages.h"

namespace {
EM_JS(void, web_open, (const char* url), {
    const u = UTF8ToString(url);
    if (u.startsWith("mailto:")) window.location.href = u;
    else window.open(u, "_blank", "noopener");
});

// Returns 1 once the download has been handed to the browser, which does not prove the file was
// kept; an exception on the way gives 0.
EM_JS(int, web_download, (const char* path, const char* name), {
    try {
        const bytes = FS.readFile(UTF8ToString(path));
        const url = URL.createObjectURL(new Blob([bytes], {type: "image/png"}));
        const a = document.createElement("a");
        a.href = url;
        // The game hands over one name for every photo; a stamp keeps each download apart.
        const stamp = new Date().toISOString().replace(/[:.]/g, "-");
        // The stamp goes before the extension: "car.png" becomes "car-STAMP.png", and a name
        // without one gets it at the end.
        a.download = UTF8ToString(name).replace(/(\.[^.]*)?$/, (ext) => "-" + stamp + ext);
        document.body.appendChild(a);
        a.click();
        a.remove();
        // Revoking at once could cut the download short; never revoking would hold the picture in
        // memory while the page lives.
        setTimeout(() => URL.revokeObjectURL(url), 10000);
        return 1;
    } catch (e) {
        console.warn("carcare: cannot download " + UTF8ToString(path) + ": " + e);
        return 0;
    }
});

// confirm() blocks until answered, so the result can be returned directly.
EM_JS(int, web_confirm_quit, (const char* question), { return window.confirm(UTF8ToString(question)) ? 1 : 0; });
EM_JS(void, web_quit, (), { if (Module.carcareQuit) Module.carcareQuit(); });
}  // namespace

void WebHost::showADInterstritial() { engine::log("web host: no full-screen ads here"); }

void WebHost::openPlunkoUrl() { open("https://www.plunko.com/"); }

void WebHost::open(const std::string& url) {
    engine::log("web host: opening %s", url.c_str());
    web_open(url.c_str());
}

void WebHost::shareByEmailWithFile(const std::string& path) {
    // A mailto: link cannot carry the picture: it is downloaded first so it can be attached.
    saveToAlbumWithFile(path);
    open("mailto:?subject=My%20car%20from%20Car%20Care");
}

void WebHost::saveToAlbumWithFile(const std::string& path) {
    std::error_code ec;
    // With the error code overload a missing file gives false instead of throwing, and the
    // download is then not tried.
    const bool ok = std::filesystem::is_regular_file(path, ec) &&
                    web_download(path.c_str(), std::filesystem::path(path).filename().c_str()) == 1;
    if (!ok) engine::logOnce("album-" + path, "web host: cannot download %s", path.c_str());
    DDSharers::pictureDidSave(ok ? 1 : 0);
}

void WebHost::showExitConfirmDlg() {
    // The question in the device's language, as the strings table has it.
    if (web_confirm_quit(SHSupports::SHLanguages::curLanguages()->valueForString("quit?"))) web_quit();
}

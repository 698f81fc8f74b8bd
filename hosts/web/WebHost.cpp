#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "game/bridge/DDSharers.h"

namespace {
DesktopHost::Options stripOptions() {
    DesktopHost::Options o;
    o.interactive = false;
    return o;
}

// The question in a modal prompt; the chosen answer as typed, or -1 when dismissed.
EM_JS(int, web_ask_gate, (const char* question), {
    const answer = window.prompt("For grown-ups: " + UTF8ToString(question));
    if (answer === null) return -1;
    const n = parseInt(answer.trim(), 10);
    return Number.isFinite(n) ? n : -1;
});

EM_JS(void, web_open, (const char* url), {
    const u = UTF8ToString(url);
    if (u.startsWith("mailto:")) window.location.href = u;
    else window.open(u, "_blank", "noopener");
});

EM_JS(int, web_download, (const char* path, const char* name), {
    try {
        const bytes = FS.readFile(UTF8ToString(path));
        const url = URL.createObjectURL(new Blob([bytes], {type: "image/png"}));
        const a = document.createElement("a");
        a.href = url;
        a.download = UTF8ToString(name);
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 10000);
        return 1;
    } catch (e) {
        console.warn("carcare: cannot download " + UTF8ToString(path) + ": " + e);
        return 0;
    }
});

EM_JS(int, web_confirm_quit, (), { return window.confirm("quit?") ? 1 : 0; });
EM_JS(void, web_quit, (), { if (Module.carcareQuit) Module.carcareQuit(); });
}  // namespace

WebHost::WebHost() : m_strip(stripOptions()) {}

void WebHost::showADInterstritial() { engine::log("web host: no full-screen ads here"); }

void WebHost::openPlunkoUrl() { openAfterGate("https://www.plunko.com/"); }

bool WebHost::openAfterGate(const std::string& url) {
    const DesktopHost::GateQuestion q = DesktopHost::gateQuestion(m_gateCount++);
    std::string text = q.text + " (";
    for (std::size_t i = 0; i < q.choices.size(); ++i) text += (i ? ", " : "") + q.choices[i];
    text += ")";
    const int typed = web_ask_gate(text.c_str());
    if (typed < 0 || std::to_string(typed) != q.choices[std::size_t(q.answer)]) {
        engine::log("web host: grown-ups' gate not passed; %s stays closed", url.c_str());
        return false;
    }
    web_open(url.c_str());
    return true;
}

void WebHost::shareByEmailWithFile(const std::string& path) {
    // A mailto: link cannot carry the picture: it is downloaded first so it can be attached.
    saveToAlbumWithFile(path);
    openAfterGate("mailto:?subject=My%20car%20from%20Car%20Care");
}

void WebHost::saveToAlbumWithFile(const std::string& path) {
    std::error_code ec;
    const bool ok = std::filesystem::is_regular_file(path, ec) &&
                    web_download(path.c_str(), std::filesystem::path(path).filename().c_str()) == 1;
    if (!ok) engine::logOnce("album-" + path, "web host: cannot download %s", path.c_str());
    DDSharers::pictureDidSave(ok ? 1 : 0);
}

void WebHost::showExitConfirmDlg() {
    if (web_confirm_quit()) web_quit();
}

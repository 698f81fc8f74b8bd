// carcare: the desktop host. Windowed by default; --headless runs offscreen with fixed frames.
// A script with a bad line is refused before anything runs (every bad line is listed), so a
// typo never produces a half-played run with misleading pictures.
#include <SDL2/SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/RasteriserThreads.h"
#include "game/app/NativeEntry.h"
#include "game/scenes/DisplayScene.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/WindowSettings.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/Monkey.h"
#include "hosts/desktop/driver/Script.h"

namespace {

// Goes to stdout both for --help (status 0) and after an unknown option (status 2).
void usage() {
    // One string built from adjacent literals; puts adds the final line break, so the last literal
    // has none.
    std::puts(
        "usage: carcare [--headless] [--size WxH] [--script FILE] [--trace FILE]\n"
        "               [--assets DIR] [--writable DIR] [--demo] [--banner] [--station NAME]\n"
        "               [--frame-stats FILE] [--fullscreen | --windowed]\n"
        "               [--pictures | --no-pictures]\n"
        "               [--monkey SEED [--frames N] [--monkey-out FILE] [--monkey-skip RULE]]\n"
        "  --station NAME begins there with the first car (start, select, refuel, wash, interior,\n"
        "    oil, autowash, decorate, showcase, doodle)\n"
        "  --frame-stats writes a CSV line a frame: times (ms; input handling since the frame\n"
        "    before first), draw calls, texture binds,\n"
        "    pixels filled and overdraw (pixels filled over the window's pixels)\n"
        "  --monkey plays seeded random input for N frames (3000) and checks the game's rules\n"
        "    every frame; --monkey-out writes what it did as a script; --monkey-skip leaves a rule\n"
        "    (controls, way on, audio loops, dialogs) unchecked\n"
        "  --fullscreen / --windowed: the window fills the screen or not (F11 switches; the choice\n"
        "    and the window's size are kept for the next launch)\n"
        "  --demo runs the engine demo instead of the game\n"
        "  --banner draws a strip where a phone's advertising banner would be, and the stations\n"
        "    keep its room (--no-banner, the default: no strip, the stations use the room)\n"
        "  --pictures shows the showcase's photo and mail buttons (the default in a window;\n"
        "             headless runs leave them off unless asked), --no-pictures hides them\n"
        "  mouse = finger, Escape/Backspace = back, F1 = menu, F11 = full screen, arrows = tilt,\n"
        "  close = quit\n"
        "  script commands, one a line ('#' comments; points, origin bottom-left):\n"
        "    wait S | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 [S]\n"
        "    key back|menu | tilt X Y Z | background | foreground | recreate-surface | resize W H\n"
        "    shot FILE.png | dump FILE.json | quit\n"
        "    tap-node NODE | drag-node NODE X Y [S] | drag-node NODE onto NODE [DX DY] [S]\n"
        "    scrub-node NODE over NODE [ROWS [S]] | expect-node NODE [S]\n"
        "    (NODE: the topmost visible node with that picture or frame name, #TAG or @CLASS,\n"
        "    as dump shows them)");
}

// Wants exactly three conversions: "960x640" fills w, x and h and gives 3, "960x" stops at 2, and
// "960x640p" fills extra too and gives 4. Each side must be 1 to 16384. w and h may already be
// overwritten when this returns false, so the caller must not go on with them.
bool parseSize(const char* text, int* w, int* h) {
    char x = 0, extra = 0;
    return std::sscanf(text, "%d%c%d%c", w, &x, h, &extra) == 3 && (x == 'x' || x == 'X') && *w > 0 && *h > 0 &&
           *w <= 16384 && *h <= 16384;
}

// The offscreen SDL driver counts as no display even when DISPLAY is set. Otherwise it is enough
// that one of the two variables exists; its value is not tried.
bool hasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Returns the exit status of the process: 1 for a broken rule, 128 plus the signal when one ended
// the run, else 0. An unwritable outPath is printed but leaves the status as it is.
int runMonkey(carcare::Driver& driver, unsigned long long seed, int frames, const std::string& outPath,
              const std::vector<std::string>& skip) {
    std::printf("monkey seed=%llu frames=%d\n", seed, frames);
    // Piped stdout is buffered; flushed now, the seed needed to repeat the run is out even if the
    // run crashes.
    std::fflush(stdout);
    carcare::Monkey monkey(driver, seed);
    for (const std::string& rule : skip) monkey.skipRule(rule);
    monkey.addRule({"dialogs", [] {
                        const int open = carcare::gameOpenDialogs();
                        // A rule answers with an empty string while it holds and with the
                        // complaint when it is broken: two dialogs give "2 open at once", one or
                        // none gives "".
                        return open > 1 ? std::to_string(open) + " open at once" : std::string();
                    }});
    const carcare::MonkeyResult result = monkey.run(frames);
    // Written before the result is looked at, so a run that broke a rule leaves its script too.
    if (!outPath.empty()) {
        std::ofstream out(outPath, std::ios::trunc);
        // The first line starts with '#', which the script parser takes as a comment, so the file
        // can be played with --script as it is. It records the seed, frames, size and any station
        // of this run.
        out << "# carcare --monkey " << seed << " --frames " << frames << " --size " << driver.options().width << "x"
            << driver.options().height << (driver.options().station.empty() ? "" : " --station ")
            << driver.options().station << "\n"
            << monkey.script();
        // A failed open leaves the stream in its failed state through the writes above, so this
        // one test covers it as well.
        if (!out) std::fprintf(stderr, "carcare: cannot write %s\n", outPath.c_str());
    }
    // Tested before the signal: a rule broken in a run that was also interrupted still gives 1.
    if (!result.ok) {
        std::printf("monkey: frame %d: %s\n", result.frame, result.broken.c_str());
        return 1;
    }
    if (carcare::quitSignal()) return 128 + carcare::quitSignal();
    std::printf("monkey: %d frames clean\n", result.frame);
    return 0;
}

}  // namespace

// Settles everything that can be refused first (options, script, station) and only then starts SDL
// and the driver. Status 2 means a bad command line or script, 1 a run that failed, 128 plus the
// signal an interrupted one. The monkey, a script, the short headless run and the open-ended
// window loop are tried in that order, and the first that applies decides the status.
int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures are decoded into buffers of megabytes and freed once uploaded, and a software GL
    // keeps textures in the heap too: with glibc's sliding threshold such blocks soon come from
    // the heap itself, and the holes they leave stay with the process (30-40 MB at the peak of a
    // play-through at 2400 x 1080). Fixed thresholds hand them back to the system.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    carcare::DriverOptions options;
    options.headless = false;
    std::string scriptPath;
    bool demo = false;
    bool banner = false;
    int pictures = -1;  // -1: on in a window, off headless
    // Optional rather than a special number, because 0 is a seed like any other.
    std::optional<unsigned long long> monkeySeed;
    int monkeyFrames = 3000;
    std::string monkeyOut;
    std::vector<std::string> monkeySkip;
    bool sizeGiven = false;
    // Stays empty when neither --fullscreen nor --windowed is given, which leaves the choice to
    // WindowSettings.
    std::optional<bool> fullscreen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i past it, so call it once per
        // value. Whatever comes next is taken, even another option: "--script --demo" reads
        // "--demo" as the file name. With nothing left it ends the process with status 2. The
        // pointer is into argv and stays valid throughout main.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "carcare: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--headless") options.headless = true;
        else if (arg == "--fullscreen" || arg == "--windowed") fullscreen = arg == "--fullscreen";
        else if (arg == "--size") {
            sizeGiven = true;
            const char* v = value();
            if (!parseSize(v, &options.width, &options.height)) {
                std::fprintf(stderr, "carcare: bad --size '%s' (want WxH, e.g. 960x640)\n", v);
                return 2;
            }
        } else if (arg == "--script") scriptPath = value();
        else if (arg == "--trace") options.tracePath = value();
        else if (arg == "--frame-stats") options.frameStatsPath = value();
        else if (arg == "--assets") options.assets = value();
        else if (arg == "--writable") options.writable = value();
        else if (arg == "--demo") demo = true;
        else if (arg == "--banner") banner = true;
        else if (arg == "--no-banner") banner = false;
        else if (arg == "--station") options.station = value();
        else if (arg == "--pictures") pictures = 1;
        else if (arg == "--no-pictures") pictures = 0;
        else if (arg == "--monkey" || arg == "--frames") {
            const char* v = value();
            char* end = nullptr;
            const unsigned long long n = std::strtoull(v, &end, 10);
            // Refuses an empty value and anything left after the digits, such as "12x". Frames
            // must be 1 to 100000000, which keeps the cast to int below in range; a seed has no
            // such limit.
            if (!*v || *end || (arg == "--frames" && (n == 0 || n > 100000000))) {
                std::fprintf(stderr, "carcare: bad %s '%s' (want a whole number)\n", arg.c_str(), v);
                return 2;
            }
            if (arg == "--monkey") monkeySeed = n;
            else monkeyFrames = int(n);
        } else if (arg == "--monkey-out") monkeyOut = value();
        else if (arg == "--monkey-skip") monkeySkip.push_back(value());
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "carcare: unknown option '%s'\n", arg.c_str());
            usage();
            return 2;
        }
    }

    carcare::Script script;
    if (!scriptPath.empty()) {
        script = carcare::loadScript(scriptPath);
        for (const auto& e : script.errors)
            std::fprintf(stderr, "%s:%d: %s\n", scriptPath.c_str(), e.line, e.message.c_str());
        if (!script.errors.empty()) return 2;
    }
    // Must come before the window settings, the picture default and the choice of SDL driver
    // below, since all of them go by options.headless.
    if (!options.headless && !hasDisplay()) {
        std::puts("carcare: no display found, running headless");
        options.headless = true;
    }
    if (!options.headless) {
        // Told which choices came from the command line. An explicit --fullscreen or --windowed is
        // put in afterwards, so it has the last word over what was applied here.
        WindowSettings::apply(options, sizeGiven, fullscreen.has_value());
        if (fullscreen) options.fullscreen = *fullscreen;
    }
    if (!demo) {
        options.surfaceCreated = carcareNativeInit;
        options.startAtStation = carcare::gameStartAtStation;
        std::string error;
        // Called here already so that an unknown station name ends the run with its message before
        // a window opens.
        if (!options.station.empty() && !carcare::gameStartAtStation(options.station, &error)) {
            std::fprintf(stderr, "carcare: %s\n", error.c_str());
            return 2;
        }
        options.beforeShutdown = carcareNativeShutdown;
    }
    // The game's host services: quit dialog, browser (after the game's gate), album, mail and
    // the banner strip. Headless, they only log.
    carcare::Driver* running = nullptr;
    DesktopHost::Options hostOptions;
    hostOptions.interactive = !options.headless;
    hostOptions.banner = banner;
    // The host is built before the driver, so the callback holds a reference to the pointer and
    // not the driver itself. Until running is set below, a quit request does nothing.
    hostOptions.onQuit = [&running] { if (running) running->requestQuit(); };
    DesktopHost host(hostOptions);
    // A PC saves pictures whatever its GL driver decodes, so the photo and mail buttons do not
    // wait for the phone's texture check.
    if (pictures < 0) pictures = options.headless ? 0 : 1;
    if (pictures == 1) DisplayScene::setPictureSupportCheck([] { return true; });
    if (!demo) {
        // Hands out a pointer to a local of main, and the afterFrame callback refers to the same
        // object. The driver is declared later and so destroyed first: host outlives it.
        setHostServices(&host);
        options.afterFrame = [&host](int w, int h) { host.drawBanner(w, h); };
    }
    // startAtStation is set only when the game runs, so an empty one here means --demo was given
    // along with --station.
    if (!options.station.empty() && !options.startAtStation) {
        std::fprintf(stderr, "carcare: --station needs the game (not --demo)\n");
        return 2;
    }

    // Video stays up until the process ends: quitting it unloads the GL driver, and leak
    // checkers can then no longer tell the driver's own allocations from ours.
    carcare::installQuitSignalHandlers();
    if (options.headless) {
        // SDL reads this variable when video starts, so it has to be set before SDL_InitSubSystem;
        // the 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::settleRasteriserThreads();
    }
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    carcare::Driver driver(options);
    running = &driver;
    if (!driver.start()) {
        std::fprintf(stderr, "carcare: cannot open a GL ES 2 surface\n");
        return 1;
    }
    // Goes before the script: with both options given, the script has been checked for errors but
    // is not played.
    if (monkeySeed) return runMonkey(driver, *monkeySeed, monkeyFrames, monkeyOut, monkeySkip);
    // A run ended by a signal says so in its status (128 + the signal, as a shell does).
    if (!scriptPath.empty()) {
        // False when a shot or dump could not be written or a node did not turn up, which gives
        // status 1 unless a signal ended the run.
        const bool ok = carcare::runScript(driver, script);
        return carcare::quitSignal() ? 128 + carcare::quitSignal() : ok ? 0 : 1;
    }
    if (options.headless) {
        // Nothing to watch: play a few seconds and leave a picture behind.
        driver.runSeconds(3);
        // Checked before the picture is taken, so an interrupted run writes none.
        if (carcare::quitSignal()) return 128 + carcare::quitSignal();
        const std::string shot = (std::filesystem::current_path() / "carcare-headless.png").string();
        if (!driver.screenshot(shot)) {
            std::fprintf(stderr, "carcare: cannot write %s\n", shot.c_str());
            return 1;
        }
        std::printf("carcare: headless run, screenshot written to %s\n", shot.c_str());
        return 0;
    }
    while (!driver.quitRequested()) driver.step(1);
    // A window closed in the ordinary way gives 0; Ctrl+C, signal 2, gives 130.
    return carcare::quitSignal() ? 128 + carcare::quitSignal() : 0;
}

/*
 * Turns script text into commands and plays them on a Driver, in two stages. parseScript goes
 * through the text line by line: parseScriptLine checks a line by itself, then fingerError checks
 * it against the fingers that earlier lines left down. What passes is kept as a command, what
 * fails as an error with its line number. runScript then plays the commands in order and indexes
 * their numbers without looking at the count, so it relies on the parser having settled counts and
 * ranges.
 */
#include "hosts/desktop/driver/Script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/scene/Node.h"
#include "hosts/desktop/driver/Driver.h"

namespace carcare {
namespace {

// One row of the command table. The number limits count only the words after the command name and,
// when takesText is set, after the text argument.
struct Syntax {
    const char* name;
    ScriptCommand::Kind kind;
    int minNumbers, maxNumbers;
    bool takesText;
};

// The drag-node row describes only its plain form, NAME X Y [S]. Its "onto" form and the whole of
// scrub-node are counted by their own branches in parseScriptLine, so scrub-node's 0, 0 is not its
// real range.
constexpr Syntax kSyntax[] = {
    {"wait", ScriptCommand::Kind::Wait, 1, 1, false},
    {"tap", ScriptCommand::Kind::Tap, 2, 2, false},
    {"down", ScriptCommand::Kind::Down, 2, 3, false},
    {"move", ScriptCommand::Kind::Move, 2, 3, false},
    {"up", ScriptCommand::Kind::Up, 2, 3, false},
    {"drag", ScriptCommand::Kind::Drag, 4, 5, false},
    {"key", ScriptCommand::Kind::Key, 0, 0, true},
    {"tilt", ScriptCommand::Kind::Tilt, 3, 3, false},
    {"background", ScriptCommand::Kind::Background, 0, 0, false},
    {"foreground", ScriptCommand::Kind::Foreground, 0, 0, false},
    {"recreate-surface", ScriptCommand::Kind::RecreateSurface, 0, 0, false},
    {"resize", ScriptCommand::Kind::Resize, 2, 2, false},
    {"shot", ScriptCommand::Kind::Shot, 0, 0, true},
    {"dump", ScriptCommand::Kind::Dump, 0, 0, true},
    {"quit", ScriptCommand::Kind::Quit, 0, 0, false},
    {"tap-node", ScriptCommand::Kind::TapNode, 0, 0, true},
    {"drag-node", ScriptCommand::Kind::DragNode, 2, 3, true},
    {"scrub-node", ScriptCommand::Kind::ScrubNode, 0, 0, true},
    {"expect-node", ScriptCommand::Kind::ExpectNode, 0, 1, true},
};

// A window side no GL driver here is asked for (16384 is the most any offers).
constexpr int kMaxResizePixels = 8192;

// scrub-node's passes and seconds when the line leaves them out.
constexpr double kScrubRows = 5, kScrubSeconds = 2;

// The whole word has to be one finite number: "12" passes, "12x" fails because a character is left
// over after the 12. *out is written only on success, so a default already stored there survives a
// failure.
bool parseNumber(const std::string& word, double* out) {
    std::istringstream in(word);
    double v;
    char extra;
    if (!(in >> v) || in >> extra || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

}  // namespace

// Has three outcomes: a command, nullopt with *error set for a bad line, or nullopt with *error
// untouched for a blank or comment line. The caller tells the last two apart by the text, so it
// must pass in an empty string.
std::optional<ScriptCommand> parseScriptLine(const std::string& raw, int lineNumber, std::string* error) {
    std::istringstream in(raw);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        // '#' starts a comment, except the "#TAG" (a number) that a node command aims at.
        const bool nodeCommand = !words.empty() && (words[0] == "tap-node" || words[0] == "drag-node" ||
                                                     words[0] == "scrub-node" || words[0] == "expect-node");
        // A node is named in two places only: right after the command, or right after "onto" or
        // "over". Elsewhere a '#' starts a comment even on a node command, so "tap-node #12 #7"
        // aims at tag 12 and drops the rest.
        const bool aimed = words.size() == 1 || (words.size() == 3 && (words[2] == "onto" || words[2] == "over"));
        const bool tag = nodeCommand && aimed && w.size() > 1 && w[0] == '#' &&
                         (std::isdigit(static_cast<unsigned char>(w[1])) || w[1] == '-');
        const auto hash = tag ? std::string::npos : w.find('#');
        if (hash != std::string::npos) {
            // A comment may start in the middle of a word: "tap 10 20#door" keeps 20 as the second
            // number. For the same reason a file name given to shot or dump ends at its first '#'.
            if (hash > 0) words.push_back(w.substr(0, hash));
            break;
        }
        words.push_back(w);
    }
    if (words.empty()) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<ScriptCommand> {
        if (error) *error = why;
        return std::nullopt;
    };
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kSyntax)
        if (words[0] == s.name) syntax = &s;
    if (!syntax) return fail("unknown command '" + words[0] + "'");

    ScriptCommand cmd;
    cmd.kind = syntax->kind;
    cmd.line = lineNumber;
    std::size_t first = 1;
    if (syntax->takesText) {
        // True for commands that are finished once their text is read. scrub-node has no numbers
        // in its table row either, but must go on to its own branch for the target.
        const bool textOnly = syntax->maxNumbers == 0 && cmd.kind != ScriptCommand::Kind::ScrubNode;
        if (words.size() < 2 || (textOnly && words.size() > 2))
            return fail(words[0] + (textOnly ? " takes one argument" : " takes a node name or #tag first"));
        cmd.text = words[1];
        if (cmd.kind == ScriptCommand::Kind::Key && cmd.text != "back" && cmd.text != "menu")
            return fail("key must be back or menu, not '" + cmd.text + "'");
        if (textOnly) return cmd;
        first = 2;
        // drag-node NAME onto TARGET [DX DY] [S]: the end point is where TARGET shows (moved by
        // DX DY points), on any window.
        if (cmd.kind == ScriptCommand::Kind::DragNode && words.size() > 2 && words[2] == "onto") {
            // Four words are the bare form; up to three numbers may follow, hence seven.
            if (words.size() < 4 || words.size() > 7)
                return fail("drag-node NAME onto TARGET takes a target, an offset DX DY and a time");
            cmd.target = words[3];
            std::vector<double> v;
            for (std::size_t i = 4; i < words.size(); ++i) {
                double x;
                if (!parseNumber(words[i], &x)) return fail("'" + words[i] + "' is not a number");
                v.push_back(x);
            }
            // The count tells what the numbers mean: one is a time, two are DX DY, three are DX DY
            // and a time. So an odd count ends in a time: "10 5 2" gives the offset 10, 5 and 2
            // seconds, while "10 5" keeps the default of 0.5.
            if (v.size() >= 2) {
                cmd.dx = v[0];
                cmd.dy = v[1];
            }
            const double time = v.size() % 2 == 1 ? v.back() : 0.5;
            if (time < 0) return fail("drag-node needs a time >= 0");
            // In this form numbers[0] is the time, while in the plain form it is X. runScript
            // tells the two apart by whether target is empty.
            cmd.numbers.push_back(time);
            return cmd;
        }
        // scrub-node NAME over TARGET [ROWS [S]]
        if (cmd.kind == ScriptCommand::Kind::ScrubNode) {
            if (words.size() < 4 || words.size() > 6 || words[2] != "over")
                return fail("scrub-node takes NAME over TARGET [ROWS [SECONDS]]");
            cmd.target = words[3];
            // Both slots are filled first and then overwritten from the left, so a lone number
            // sets the rows and keeps the default time. The limit of six words above keeps the
            // index i - 4 at 0 or 1.
            cmd.numbers = {kScrubRows, kScrubSeconds};
            for (std::size_t i = 4; i < words.size(); ++i)
                if (!parseNumber(words[i], &cmd.numbers[i - 4])) return fail("'" + words[i] + "' is not a number");
            const double rows = cmd.numbers[0];
            // runScript casts the rows to int, so a fraction is refused here instead of being cut
            // off there.
            if (rows != std::floor(rows) || rows < 1 || rows > 1000) return fail("scrub-node needs 1 to 1000 rows");
            if (cmd.numbers[1] < 0) return fail("scrub-node needs a time >= 0");
            return cmd;
        }
    }
    const std::size_t args = words.size() - first;
    if (int(args) < syntax->minNumbers || int(args) > syntax->maxNumbers) {
        // "A or B" is exact because no range in the table is wider than one. A row with a wider
        // range would need other wording.
        std::string want = syntax->minNumbers == syntax->maxNumbers
                               ? std::to_string(syntax->minNumbers)
                               : std::to_string(syntax->minNumbers) + " or " + std::to_string(syntax->maxNumbers);
        return fail(words[0] + " takes " + want + " numbers, got " + std::to_string(args));
    }
    for (std::size_t i = first; i < words.size(); ++i) {
        double v;
        if (!parseNumber(words[i], &v)) return fail("'" + words[i] + "' is not a number");
        cmd.numbers.push_back(v);
    }
    if (cmd.kind == ScriptCommand::Kind::Wait && cmd.numbers[0] < 0) return fail("wait needs a time >= 0");
    if (cmd.kind == ScriptCommand::Kind::Resize)
        for (double v : cmd.numbers)
            if (v != std::floor(v) || v < 1 || v > kMaxResizePixels)
                return fail("resize takes whole pixels from 1 to " + std::to_string(kMaxResizePixels));
    // Must be checked before fingerError sees the command, since that uses the finger as an index
    // into a list of kMaxFingers + 1 entries.
    if (cmd.numbers.size() == 3 && (cmd.kind == ScriptCommand::Kind::Down || cmd.kind == ScriptCommand::Kind::Move ||
                                    cmd.kind == ScriptCommand::Kind::Up)) {
        const double f = cmd.numbers[2];
        if (f != std::floor(f) || f < 1 || f > Driver::kMaxFingers)
            return fail("finger must be a whole number from 1 to " + std::to_string(Driver::kMaxFingers));
    }
    if (cmd.kind == ScriptCommand::Kind::ExpectNode && !cmd.numbers.empty() && cmd.numbers[0] < 0)
        return fail(words[0] + " needs a time >= 0");
    // The time is the optional last number, so it sits at index 4 after a drag's two points and at
    // index 2 after a plain drag-node's single end point.
    if ((cmd.kind == ScriptCommand::Kind::Drag && cmd.numbers.size() == 5 && cmd.numbers[4] < 0) ||
        (cmd.kind == ScriptCommand::Kind::DragNode && cmd.numbers.size() == 3 && cmd.numbers[2] < 0))
        return fail(words[0] + " needs a time >= 0");
    return cmd;
}

// The third number of a down, move or up, when given; finger 1 otherwise. Taps and drags name no
// finger in a script, so they count as finger 1 too.
int scriptFinger(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    if ((c.kind == K::Down || c.kind == K::Move || c.kind == K::Up) && c.numbers.size() == 3) return int(c.numbers[2]);
    return 1;
}

namespace {

// A script runs straight through, so which fingers are down at each line is known before it
// runs: a down on a finger that is down, or a move/up on one that is not, is refused up front.
std::string fingerError(const ScriptCommand& c, std::vector<bool>& down) {
    using K = ScriptCommand::Kind;
    // Fingers count from 1, so entry 0 of the list stays unused.
    const int f = scriptFinger(c);
    const std::string name = "finger " + std::to_string(f);
    switch (c.kind) {
    case K::Down:
        if (down[f]) return "down: " + name + " is already down";
        // The list changes only when the line is accepted; a refused down leaves it as it was.
        down[f] = true;
        return "";
    case K::Move:
    case K::Up:
        if (!down[f]) return std::string(c.kind == K::Move ? "move" : "up") + ": " + name + " is not down";
        if (c.kind == K::Up) down[f] = false;
        return "";
    case K::Tap:
    case K::Drag:
    case K::TapNode:
    case K::DragNode:
    case K::ScrubNode:
        // A tap or drag counts as pressing and lifting within its own line, so finger 1 must be
        // free before it and the list stays unchanged after it.
        if (down[f]) {
            const bool tap = c.kind == K::Tap || c.kind == K::TapNode;
            return std::string(tap ? "tap" : "drag") + ": " + name + " is already down";
        }
        return "";
    // A later up for a finger held before one of these is therefore refused: "down 1 1",
    // "background", "up 1 1" ends in "up: finger 1 is not down".
    case K::Background:
    case K::Resize:
        // Going to the background or a new window size cancels every touch.
        std::fill(down.begin(), down.end(), false);
        return "";
    default: return "";
    }
}

}  // namespace

// Goes on after a bad line, so one pass reports the errors of the whole script. A refused line
// never reaches the finger list, so one mistake can bring on others: a down with a bad number also
// makes the move after it fail as "not down".
Script parseScript(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::vector<bool> down(Driver::kMaxFingers + 1, false);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counts blank and comment lines too, so the numbers match what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string error;
        if (auto cmd = parseScriptLine(line, number, &error)) {
            error = fingerError(*cmd, down);
            if (error.empty()) script.commands.push_back(*cmd);
        }
        if (!error.empty()) script.errors.push_back({number, error});
    }
    return script;
}

Script loadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Script script;
        script.errors.push_back({0, "cannot read script " + path});
        return script;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseScript(text.str());
}

// Plays script.commands and does not look at script.errors, so the caller has to decide beforehand
// whether a script with refused lines should run. A failed resize, surface re-creation, screenshot
// or dump is reported and the run goes on, returning false at the end; a node that is not found
// ends the run at once.
bool runScript(Driver& driver, const Script& script) {
    using K = ScriptCommand::Kind;
    bool ok = true;
    for (const ScriptCommand& c : script.commands) {
        // Looked at between commands. Stopping this way is not a failure by itself: the result is
        // whatever the commands so far have earned.
        if (driver.quitRequested()) break;
        const auto& n = c.numbers;
        switch (c.kind) {
        case K::Wait: driver.runSeconds(n[0]); break;
        case K::Tap: driver.tap({float(n[0]), float(n[1])}); break;
        case K::Down: driver.down({float(n[0]), float(n[1])}, scriptFinger(c)); break;
        case K::Move: driver.move({float(n[0]), float(n[1])}, scriptFinger(c)); break;
        case K::Up: driver.up({float(n[0]), float(n[1])}, scriptFinger(c)); break;
        case K::Drag:
            driver.drag({float(n[0]), float(n[1])}, {float(n[2]), float(n[3])}, n.size() > 4 ? n[4] : 0.5);
            break;
        // The parser lets only "back" and "menu" through, so anything but "back" is the menu key.
        case K::Key: driver.key(c.text == "back" ? Key::Back : Key::Menu); break;
        case K::Tilt: driver.tilt(n[0], n[1], n[2]); break;
        case K::Background: driver.background(); break;
        case K::Foreground: driver.foreground(); break;
        case K::Resize:
            if (!driver.resize(int(n[0]), int(n[1]))) {
                std::fprintf(stderr, "script line %d: resize %g %g failed\n", c.line, n[0], n[1]);
                ok = false;
            }
            break;
        case K::RecreateSurface:
            if (!driver.recreateSurface()) {
                std::fprintf(stderr, "script line %d: recreate-surface failed\n", c.line);
                ok = false;
            }
            break;
        case K::Shot:
            if (driver.screenshot(c.text)) {
                std::printf("screenshot: %s (frame %llu)\n", c.text.c_str(), (unsigned long long)driver.framesDrawn());
            } else {
                std::fprintf(stderr, "script line %d: cannot write screenshot %s\n", c.line, c.text.c_str());
                ok = false;
            }
            break;
        case K::Dump:
            if (driver.dump(c.text)) {
                std::printf("dump: %s\n", c.text.c_str());
            } else {
                std::fprintf(stderr, "script line %d: cannot write dump %s\n", c.line, c.text.c_str());
                ok = false;
            }
            break;
        case K::TapNode:
        case K::DragNode: {
            // Looked up before the drag so that a missing target gets its own message, and so that
            // the second lookup below, with no frame run in between, can be used without a null
            // check.
            if (!c.target.empty() && !driver.findNode(c.target)) {
                std::fprintf(stderr, "script line %d: no visible node '%s' to drag onto\n", c.line, c.target.c_str());
                return false;
            }
            bool found = false;
            if (c.kind == K::TapNode) found = driver.tapNode(c.text);
            else if (!c.target.empty()) {
                // The offset is in the target's own points, so it scales and turns with it.
                const engine::Node* onto = driver.findNode(c.target);
                const engine::Vec2 by = onto->nodeToWorldTransform().applyVector({float(c.dx), float(c.dy)});
                // n[0] is the time here, as the end point comes from the target and not from the
                // line.
                found = driver.dragNode(c.text, touchPoint(onto) + by, n[0]);
            }
            else found = driver.dragNode(c.text, {float(n[0]), float(n[1])}, n.size() > 2 ? n[2] : 0.5);
            if (!found) {
                // Everything after this line would aim at the wrong screen.
                std::fprintf(stderr, "script line %d: no visible node '%s' to %s\n", c.line, c.text.c_str(),
                             c.kind == K::TapNode ? "tap" : "drag");
                return false;
            }
            break;
        }
        case K::ScrubNode: {
            const engine::Node* over = driver.findNode(c.target);
            if (!over) {
                std::fprintf(stderr, "script line %d: no visible node '%s' to scrub over\n", c.line, c.target.c_str());
                return false;
            }
            // The area is the part of the target that clipping leaves showing, taken once before
            // the scrub starts.
            if (!driver.scrubNode(c.text, visibleBounds(over), int(n[0]), n[1])) {
                std::fprintf(stderr, "script line %d: no visible node '%s' to scrub with\n", c.line, c.text.c_str());
                return false;
            }
            break;
        }
        case K::ExpectNode: {
            // Waits a frame at a time, so a screen that is still coming in is given its moment.
            const int frames = n.empty() ? 0 : int(std::lround(n[0] * 60));
            // Looks first and steps after, at 60 frames to the second: a time of 2 allows 120
            // steps and a last look after the final one. Without a time the node must be there at
            // once, as the first failed look already ends the run.
            for (int waited = 0; !driver.findNode(c.text); ++waited) {
                if (waited >= frames || driver.quitRequested()) {
                    std::fprintf(stderr, "script line %d: expected a visible node '%s', it is not there\n", c.line,
                                 c.text.c_str());
                    return false;
                }
                driver.step(1);
            }
            break;
        }
        // Ends the run here, leaving later commands unplayed, and still reports failures from
        // before it.
        case K::Quit: return ok;
        }
    }
    return ok;
}

}  // namespace carcare

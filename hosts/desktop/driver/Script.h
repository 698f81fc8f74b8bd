#pragma once
// The script language of `carcare --script`: one command a line, '#' starts a comment (but
// not the #TAG of a node command).
//   wait S | tap X Y | down X Y [F] | move X Y [F] | up X Y [F] | drag X1 Y1 X2 Y2 [S] | key back|menu
//   tilt X Y Z | background | foreground | recreate-surface | shot FILE.png | dump FILE.json | quit
//   tap-node NODE | drag-node NODE X Y [S] | drag-node NODE onto NODE [DX DY] [S]
//   scrub-node NODE over NODE [ROWS [S]] | expect-node NODE [S]
// Coordinates are design points, origin bottom-left; relative files are relative to the
// current directory. F is a finger, 1 to 10 (1 when left out; tap and drag use finger 1); a
// down on a finger that is down, or a move/up on one that is not, is an error of that line. A
// node command aims at the topmost visible NODE with that texture file or sheet-frame name, #TAG
// or @CLASS (as `dump` shows them); when none matches, the script stops with an error. `onto`
// ends the drag DX DY of the target's own points (scaled and turned with it) from where it
// shows; `scrub-node` rubs the first node (held
// by its anchor) over the second's box in ROWS passes; `expect-node` waits up to S seconds (0)
// for the node and stops the script when it does not come.
#include <optional>
#include <string>
#include <vector>

namespace carcare {

class Driver;

struct ScriptCommand {
    enum class Kind {
        Wait, Tap, Down, Move, Up, Drag, Key, Tilt, Background, Foreground, RecreateSurface, Resize, Shot, Dump, Quit,
        TapNode, DragNode, ScrubNode, ExpectNode
    };
    Kind kind = Kind::Wait;
    std::vector<double> numbers;  // coordinates, seconds or tilt, in the order written
    std::string text;             // file name, "back"/"menu", or the node a node command aims at
    std::string target;           // drag-node ... onto / scrub-node ... over TARGET: the node aimed at
    double dx = 0, dy = 0;        // onto TARGET DX DY: the end point's offset from the target
    int line = 0;
};

struct ScriptError {
    int line;
    std::string message;
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;
};

// The finger a down/move/up command names (1 when none is written or for other commands).
int scriptFinger(const ScriptCommand& c);
// One line: a command, nullopt for a blank or comment line; a bad line sets error.
std::optional<ScriptCommand> parseScriptLine(const std::string& line, int lineNumber, std::string* error);
// The whole text; every bad line is collected with its number, as is every down/move/up that
// does not fit the fingers that are down at that line.
Script parseScript(const std::string& text);
// Reads and parses a file; a missing file is one error at line 0.
Script loadScript(const std::string& path);

// Plays the commands; stops early at `quit` or when the window closes. False when a shot or
// dump could not be written (the run goes on; the error is printed) or when a node command
// found no node or an expect command waited in vain (the run stops there; the error names the line).
bool runScript(Driver& driver, const Script& script);

}  // namespace carcare

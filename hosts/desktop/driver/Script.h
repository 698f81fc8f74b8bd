#pragma once
// The script language of `carcare --script`: one command a line, '#' starts a comment.
//   wait S | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 [S] | key back|menu
//   tilt X Y Z | background | foreground | recreate-surface | shot FILE.png | dump FILE.json | quit
// Coordinates are design points, origin bottom-left; relative files are relative to the
// current directory.
#include <optional>
#include <string>
#include <vector>

namespace carcare {

class Driver;

struct ScriptCommand {
    enum class Kind { Wait, Tap, Down, Move, Up, Drag, Key, Tilt, Background, Foreground, RecreateSurface, Shot, Dump, Quit };
    Kind kind = Kind::Wait;
    std::vector<double> numbers;  // coordinates, seconds or tilt, in the order written
    std::string text;             // file name, or "back"/"menu"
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

// One line: a command, nullopt for a blank or comment line; a bad line sets error.
std::optional<ScriptCommand> parseScriptLine(const std::string& line, int lineNumber, std::string* error);
// The whole text; every bad line is collected with its number.
Script parseScript(const std::string& text);
// Reads and parses a file; a missing file is one error at line 0.
Script loadScript(const std::string& path);

// Plays the commands; stops early at `quit` or when the window closes. False when a shot or
// dump could not be written (the run goes on; the error is printed).
bool runScript(Driver& driver, const Script& script);

}  // namespace carcare

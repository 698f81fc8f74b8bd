#pragma once
// The monkey: seeded random input from a child's repertoire (taps, drags, long holds, two and
// three fingers, a palm of five, fast repeated taps, back and menu keys, background and
// foreground, surface re-creation, tilt) over the whole window, for a number of frames. The
// same seed gives the same run. Every frame it checks its rules and stops at the first that
// breaks. What it did is kept as a script of the script player's own commands, so a failure
// replays without the monkey.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace carcare {

class Driver;

// A rule that must hold after every frame: "" when it holds, otherwise what broke.
struct MonkeyRule {
    std::string name;
    std::function<std::string()> check;
};

struct MonkeyResult {
    bool ok = true;
    int frame = 0;       // frames played (the failing frame when !ok)
    std::string broken;  // "RULE: detail" when !ok
};

class Monkey {
public:
    Monkey(Driver& driver, uint64_t seed);

    // Rules checked after every frame besides the built-in ones: no exception escapes a frame,
    // a scene runs, something on it can be touched (within 15 s), every visible touchable
    // control lies inside the window once the screen has settled (2 s on it), no looping
    // sound plays twice at once.
    void addRule(MonkeyRule rule);
    // Leaves a rule unchecked by its name ("controls", "way on", "audio loops", or an added
    // rule's), for a known fault that is still open.
    void skipRule(const std::string& name) { m_skipped.push_back(name); }
    MonkeyResult run(int frames);

    // The run so far in script commands ("down X Y FINGER", "wait S", "key back", ...).
    const std::string& script() const { return m_script; }

private:
    uint64_t next();
    // Uniform in [0, n).
    int below(int n);
    // A random point of the window in design points, rounded to hundredths so the script
    // replays the exact same input.
    struct Point {
        double x, y;
    };
    Point anywhere();
    Point near(Point p, double spread);
    void plan();
    void emit(const std::string& line);
    void down(Point p, int finger);
    void move(Point p, int finger);
    void up(Point p, int finger);
    void frameDone();
    std::string checkRules();

    Driver& m_driver;
    uint64_t m_state;
    // Actions for the coming frames, one entry per frame; refilled with a new gesture when empty.
    std::vector<std::vector<std::function<void()>>> m_frames;
    std::size_t m_nextFrame = 0;
    std::vector<MonkeyRule> m_rules;
    std::vector<std::string> m_skipped;
    bool checks(const std::string& rule) const;
    std::string m_script;
    int m_pendingWait = 0;
    int m_frame = 0;
    bool m_background = false;
    // Frames a screen takes to settle before its controls must lie inside the window, and
    // frames without anything to touch after which a child is stuck.
    static constexpr int kSettleFrames = 120;
    static constexpr int kStuckFrames = 900;
    const void* m_scene = nullptr;
    int m_sceneFrames = 0;
    int m_framesWithoutControl = 0;
    // The controls found cut on the last frame, where they stood (the middle of what shows) and
    // for how many frames: one counts only when it stands still cut, not while it slides by.
    struct Standing {
        float x, y;
        int frames;
    };
    static constexpr int kStillFrames = 10;
    std::map<const engine::Node*, Standing> m_cutStanding;
};

}  // namespace carcare

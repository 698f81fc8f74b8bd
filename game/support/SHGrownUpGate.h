#pragma once
// The grown-ups' gate: a sum with a three-digit answer typed on a number pad, asked by the game
// itself before anything leaves it or sends something (web pages, the portal, mail, and the album
// when the host wants it). Every host gets the same gate because the game asks it before the host
// call is made. A child tapping keys at random passes about once in a thousand tries, and after
// three wrong answers in a row waits a short while (an hourglass, no words) for the next sum.
//
// Use: SHGrownUpGate::ask([] { theHostCall(); }); the callback runs once, after the right answer.
#include <functional>
#include <string>

#include "engine/scene/MenuItem.h"
#include "game/support/SHPopLayer.h"

namespace engine {
class Label;
class ProgressTimer;
}

// One question: left + right, each 100..499, so the answer always has three digits.
struct SHGateTask {
    int left = 0;
    int right = 0;
    int answer() const { return left + right; }
    // The question as plain text, e.g. "347 + 285 = ?".
    std::string sum() const;
};

// What the pad's keys do to one question: digits (up to three), erase, OK, close. The gate on
// screen runs every key press through one of these.
struct SHGatePad {
    enum Key { kErase = 10, kOk = 11, kClose = 12, kKeyCount = 13 };
    enum class State { Asking, Passed, Failed, Closed };

    SHGateTask task;
    std::string typed{};
    State state = State::Asking;
    // Ignored once the question is over; OK ends it, passed only when typed is the answer.
    State press(int key);
};

class SHGrownUpGate : public SHUI::SHPopLayer {
public:
    using Key = SHGatePad::Key;
    static constexpr int kErase = SHGatePad::kErase, kOk = SHGatePad::kOk, kClose = SHGatePad::kClose,
                         kKeyCount = SHGatePad::kKeyCount;

    // Shows a new question over the running scene; onPass runs once, after the right answer.
    // A wrong answer or the close key ends the gate without calling it. While a gate is showing
    // a second ask is ignored (null); with no running scene nothing is shown (null).
    static SHGrownUpGate* ask(std::function<void()> onPass);
    // The gate on screen, or null.
    static SHGrownUpGate* current();
    // A new question from the gate's own generator (the game's lrand48 sequence is untouched);
    // never the same as the question before it.
    static SHGateTask nextTask();

    // Wrong answers in a row that bring the pause, and how long it lasts. The pause runs while a
    // gate shows it: closing the gate and asking again does not skip it.
    static constexpr int kWrongBeforeWait = 3;
    static constexpr float kWaitSeconds = 10;
    // Seconds of the pause still to run (0 when there is none).
    static float waitLeft();
    // A new launch of the game: no wrong answers counted, no pause.
    static void startOver();

    // Whether saving to the album asks first too (off unless the host wants it).
    static void setGuardsAlbum(bool guards);
    static bool guardsAlbum();

    bool initWithTask(const SHGateTask& task, std::function<void()> onPass);
    ~SHGrownUpGate() override;

    // What a key press does: a digit (up to three), erase, OK (checks and closes), close. During
    // the pause only close does anything.
    void press(int key);
    bool isWaiting() const { return m_bWaiting; }
    // The hourglass shown in the pause (hidden otherwise).
    engine::Node* waitSign() const { return m_pSign; }
    const SHGateTask& task() const { return m_pad.task; }
    const std::string& typed() const { return m_pad.typed; }
    // The question the grown-up reads (title, sum and what to do).
    std::string questionText() const;
    // The pad's items, for finding where a key is; key is a Key or a digit.
    engine::MenuItem* keyItem(int key) const { return key >= 0 && key < kKeyCount ? m_keys[key] : nullptr; }

    void update(float dt) override;

private:
    void close();
    // Pad off and the hourglass on, until waitLeft() runs out; then a new question.
    void startWaiting();
    void stopWaiting();

    SHGatePad m_pad;
    std::function<void()> m_onPass;
    engine::Label* m_pQuestion = nullptr;
    engine::Label* m_pTyped = nullptr;
    engine::MenuItem* m_keys[kKeyCount] = {};
    engine::Node* m_pWell = nullptr;
    engine::Node* m_pSign = nullptr;
    engine::ProgressTimer* m_pRing = nullptr;
    bool m_bWaiting = false;
};

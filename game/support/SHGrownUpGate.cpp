/*
 * Holds back an action until an addition sum is typed correctly on a number pad laid over the
 * running scene. ask() opens one gate at a time; each key goes through press() to the pad, whose
 * new state decides whether the gate stays, closes, or closes and then runs the callback. Too many
 * wrong answers in a row start a pause that disables all keys but close, and update() counts it
 * down to a new sum. The wrong count and the remaining pause are file-wide, so closing the gate
 * and asking again escapes neither.
 */
#include "game/support/SHGrownUpGate.h"

#include <algorithm>
#include <random>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "game/support/SHLanguages.h"
#include "game/support/SHScreenFit.h"

using namespace engine;

namespace {
// The open gate, or null. Not owning: the scene keeps the gate alive, and both close() and the
// destructor clear this.
SHGrownUpGate* g_current = nullptr;
bool g_guardsAlbum = false;
// Goes back to zero on a correct answer, when a pause starts and in startOver(). Closing the gate
// without answering leaves it as it is.
int g_wrongInARow = 0;
// Seconds of pause still to run. Only a waiting gate's update() counts it down, so the time stands
// still while no gate is open.
float g_waitLeft = 0;

constexpr const char* kFont = "ChalkboardSE-Bold";
// Above every station's own layers and pop-ups.
constexpr int kGateZ = 100000;
// The panel in points; it is scaled down to fit the shortest screen (20:9 is 216 points high).
constexpr float kPanelW = 440, kPanelH = 208;
// Inside the frame: the pad's four rows of finger-sized keys fill the panel's height.
constexpr float kInset = 10;
// Four rows and three gaps, 4 × 44 + 3 × 4 = 188, are exactly the panel's 208 less an inset of 10
// above and below. A taller key or gap needs a taller panel.
constexpr float kKeyW = 52, kKeyH = 44, kKeyGap = 4;
// The step tip's frame, cut where its rounded border ends, drawn at half its thickness so the
// pad's rows fit on the shortest screen.
const Rect kFrameInsets(40, 40, 220, 120);
constexpr float kFrameScale = 0.5f;
const Color3B kInk{40, 40, 60};

// Seeded once, on first use, and separate from lrand48(), so drawing sums does not disturb the
// game's repeatable choices.
std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

const char* text(const char* key) { return SHSupports::SHLanguages::curLanguages()->valueForString(key); }

// One look of a key: the key picture tinted, or a flat block of the tint when it is missing.
Node* keyFace(const char* file, Color3B tint) {
    if (Sprite* face = Sprite::create(file)) {
        face->setColor(tint);
        return face;
    }
    return LayerColor::create(Color4B{tint.r, tint.g, tint.b, 255}, kKeyW, kKeyH);
}

// Can return null, so a key's slot in m_keys may be empty and every use of it has to check.
MenuItem* makeKey(const std::string& caption, Color3B tint, MenuCallback callback) {
    MenuItemSprite* item = MenuItemSprite::create(keyFace("gate_key1.png", tint), keyFace("gate_key2.png", tint),
                                                  keyFace("gate_key3.png", tint), std::move(callback));
    if (!item) return nullptr;
    if (Label* label = Label::create(caption, kFont, 24)) {
        label->setColor(kInk);
        // The face's raised part sits above its shadow.
        label->setPosition(kKeyW / 2, kKeyH / 2 + 2);
        item->addChild(label, 1);
    }
    return item;
}
}  // namespace

std::string SHGateTask::sum() const { return std::to_string(left) + " + " + std::to_string(right) + " = ?"; }

// Once the state has left Asking, further keys change nothing until the owner resets the state or
// replaces the pad.
SHGatePad::State SHGatePad::press(int key) {
    if (state != State::Asking) return state;
    if (key >= 0 && key <= 9) {
        // Three digits are enough because the largest sum is 499 + 499 = 998; a fourth digit is
        // ignored.
        if (typed.size() < 3) typed += char('0' + key);
    } else if (key == kErase) {
        if (!typed.empty()) typed.pop_back();
    } else if (key == kOk) {
        // Compared as text, so OK with nothing typed counts as a wrong answer.
        state = typed == std::to_string(task.answer()) ? State::Passed : State::Failed;
    } else if (key == kClose) {
        state = State::Closed;
    }
    return state;
}

// Both terms lie in 100 to 499, ends included. Only the same pair in the same order is drawn
// again: after 120 + 340, the sum 340 + 120 may follow.
SHGateTask SHGrownUpGate::nextTask() {
    static SHGateTask last;
    std::uniform_int_distribution<int> term(100, 499);
    SHGateTask task;
    do {
        task.left = term(generator());
        task.right = term(generator());
    } while (task.left == last.left && task.right == last.right);
    last = task;
    return task;
}

void SHGrownUpGate::setGuardsAlbum(bool guards) { g_guardsAlbum = guards; }
bool SHGrownUpGate::guardsAlbum() { return g_guardsAlbum; }

SHGrownUpGate* SHGrownUpGate::current() { return g_current; }

// Returns null when a gate is already open, when no scene is running or when the panel cannot be
// built; onPass is then dropped without being run.
SHGrownUpGate* SHGrownUpGate::ask(std::function<void()> onPass) {
    if (g_current) return nullptr;
    Director* director = Director::peekInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) {
        log("grown-ups' gate: no scene to ask on; nothing opened");
        return nullptr;
    }
    auto* gate = new SHGrownUpGate();
    // A failed gate has not been autoreleased yet, so it is deleted directly. Its destructor also
    // clears g_current, which initWithTask() sets before the steps that can fail.
    if (!gate->initWithTask(nextTask(), std::move(onPass))) {
        delete gate;
        return nullptr;
    }
    gate->autorelease();
    scene->addChild(gate, kGateZ);
    return gate;
}

SHGrownUpGate::~SHGrownUpGate() {
    // The comparison matters: a closed gate may die after the next one has opened, and must not
    // clear that one's entry.
    if (g_current == this) g_current = nullptr;
}

// Reads the sum from m_pad, so the pad must have its new task before this is called.
std::string SHGrownUpGate::questionText() const {
    return std::string(text("For grown-ups")) + "\n" + m_pad.task.sum() + "\n" + text("Type the answer, then OK.");
}

bool SHGrownUpGate::initWithTask(const SHGateTask& task, std::function<void()> onPass) {
    if (!SHPopLayer::init()) return false;
    setIsSelfDismiss(false);
    m_pad.task = task;
    m_onPass = std::move(onPass);
    g_current = this;

    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    setContentSize(director->getWinSize());
    setColor(Color3B{0, 0, 0});
    setOpacity(150);
    // Its panel, drawn after it, stays bright.
    setDimsBeneath(true);

    // Leaves 4 points free on each side and never enlarges. On a window 480 × 216 the height gives
    // (216 − 8) / 208 = 1, so the panel keeps its full size; anything lower shrinks it.
    const float scale = std::min({1.0f, (visible.width - 8) / kPanelW, (visible.height - 8) / kPanelH});
    Node* panel = Node::create();
    if (!panel) return false;
    panel->setContentSize(Size(kPanelW, kPanelH));
    // The game's panel face (the step tip's); the keys still work on a bare panel without it.
    if (Scale9Sprite* frame = Scale9Sprite::create("bar.png", kFrameInsets)) {
        // Built at double size, 880 × 416, because the scale of 0.5 brings it back to 440 × 208
        // with the border half as thick.
        frame->setContentSize(Size(kPanelW / kFrameScale, kPanelH / kFrameScale));
        frame->setScale(kFrameScale);
        frame->setAnchorPoint(Vec2(0, 0));
        frame->setPosition(0, 0);
        panel->addChild(frame, -1);
    }
    panel->setScale(scale);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(panel);

    // The pad is 3 × 52 + 2 × 4 = 164 wide, which leaves 440 − 164 − 30 = 246 for the text column,
    // centred at x = 133.
    const float padW = 3 * kKeyW + 2 * kKeyGap;
    const float textW = kPanelW - padW - 3 * kInset;
    const float textX = kInset + textW / 2;
    m_pQuestion = Label::create(questionText(), kFont, 20, Size(textW, 0), TextAlign::Center);
    if (m_pQuestion) {
        m_pQuestion->setColor(kInk);
        m_pQuestion->setPosition(textX, kPanelH - 2 * kInset - m_pQuestion->getContentSize().height / 2);
        panel->addChild(m_pQuestion);
    }
    if (Scale9Sprite* well = Scale9Sprite::create("gate_well.png", Rect(14, 14, 12, 12))) {
        well->setContentSize(Size(110, 40));
        well->setAnchorPoint(Vec2(0.5f, 0.5f));
        well->setPosition(textX, 78);
        panel->addChild(well);
        m_pWell = well;
    }
    m_pTyped = Label::create(" ", kFont, 28);
    if (m_pTyped) {
        m_pTyped->setColor(Color3B{20, 20, 120});
        m_pTyped->setPosition(textX, 78);
        panel->addChild(m_pTyped, 1);
    }

    // The wait sign, in the question's place: an hourglass that turns over inside a ring that
    // runs out with the pause.
    m_pSign = Node::create();
    m_pSign->setPosition(textX, kPanelH * 0.55f);
    m_pSign->setScale(1.4f);
    m_pSign->setVisible(false);
    panel->addChild(m_pSign, 3);
    if (Sprite* ring = Sprite::create("gate_ring.png")) {
        m_pRing = ProgressTimer::create(ring);
        m_pRing->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_pSign->addChild(m_pRing);
    }
    if (Sprite* glass = Sprite::create("gate_wait.png")) {
        glass->runAction(RepeatForever::create(Sequence::create(DelayTime::create(1.6f), RotateBy::create(0.4f, 180))));
        m_pSign->addChild(glass, 1);
    }

    std::vector<MenuItem*> items;
    const Color3B digitFace{200, 225, 255};
    for (int digit = 0; digit <= 9; ++digit)
        m_keys[digit] = makeKey(std::to_string(digit), digitFace, [this, digit](Ref*) { press(digit); });
    m_keys[kErase] = makeKey("<", Color3B{255, 205, 150}, [this](Ref*) { press(kErase); });
    m_keys[kOk] = makeKey("OK", Color3B{170, 235, 160}, [this](Ref*) { press(kOk); });
    // The close button of the game's other pop-ups.
    m_keys[kClose] = MenuItemImage::create("ui_close1.png", "ui_close2.png", [this](Ref*) { press(kClose); });
    // No width means the close pictures did not load; a plain key stands in, since close is the
    // only way out during a pause.
    if (m_keys[kClose] && m_keys[kClose]->getContentSize().width <= 0)
        m_keys[kClose] = makeKey("X", Color3B{255, 200, 200}, [this](Ref*) { press(kClose); });
    // 1 2 3 / 4 5 6 / 7 8 9 / < 0 OK, on the panel's right; close at the bottom left.
    const int order[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, kErase, 0, kOk};
    const float padX = kPanelW - kInset - padW, padTop = kPanelH - kInset;
    for (int i = 0; i < 12; ++i) {
        MenuItem* key = m_keys[order[i]];
        if (!key) continue;
        key->setAnchorPoint(Vec2(0, 1));
        // Positions are top left corners. The 0 key, i = 10, is in column 1 and row 3: x = 266 +
        // 56 = 322, y = 198 − 3 × 48 = 54, so its lower edge sits on the inset of 10.
        key->setPosition(padX + (i % 3) * (kKeyW + kKeyGap), padTop - (i / 3) * (kKeyH + kKeyGap));
        items.push_back(key);
    }
    if (m_keys[kClose]) {
        SHScreenFit::growToFinger(m_keys[kClose], scale);
        m_keys[kClose]->setAnchorPoint(Vec2(0, 0));
        m_keys[kClose]->setPosition(kInset + 2, kInset + 2);
        items.push_back(m_keys[kClose]);
    }
    Menu* menu = Menu::createWithArray(items);
    if (!menu) return false;
    menu->setPosition(0, 0);
    panel->addChild(menu, 2);
    // A new window shape: the panel fits and centres again, the close key grows again with it.
    setLayoutHandler([this, panel] {
        Director* d = Director::getInstance();
        const Size seen = d->getVisibleSize();
        const float fit = std::min({1.0f, (seen.width - 8) / kPanelW, (seen.height - 8) / kPanelH});
        setContentSize(d->getWinSize());
        panel->setScale(fit);
        panel->setPosition(d->getVisibleOrigin().x + seen.width / 2, d->getVisibleOrigin().y + seen.height / 2);
        if (!m_keys[kClose]) return;
        // Back to natural size first, so that growth from an earlier window shape does not add to
        // the new one.
        m_keys[kClose]->setScale(1);
        SHScreenFit::growToFinger(m_keys[kClose], fit);
    });
    // Asked again while a pause still runs: the pause goes on where it was.
    if (g_waitLeft > 0) startWaiting();
    return true;
}

float SHGrownUpGate::waitLeft() { return g_waitLeft; }

// If a gate is waiting at this moment, its next update() finds no time left and asks a new
// question.
void SHGrownUpGate::startOver() {
    g_wrongInARow = 0;
    g_waitLeft = 0;
}

// Expects g_waitLeft to be set already and the keys, labels and sign to exist, which is why
// initWithTask() calls it last.
void SHGrownUpGate::startWaiting() {
    m_bWaiting = true;
    m_pad.typed.clear();
    for (int k = 0; k < kKeyCount; ++k)
        if (m_keys[k] && k != kClose) m_keys[k]->setEnabled(false);
    for (Node* asking : {static_cast<Node*>(m_pQuestion), static_cast<Node*>(m_pTyped), m_pWell})
        if (asking) asking->setVisible(false);
    if (m_pTyped) m_pTyped->setString(" ");
    if (m_pSign) m_pSign->setVisible(true);
    if (m_pRing) m_pRing->setPercentage(100 * g_waitLeft / kWaitSeconds);
    scheduleUpdate();
}

void SHGrownUpGate::update(float dt) {
    if (!m_bWaiting) return;
    g_waitLeft = std::max(0.0f, g_waitLeft - dt);
    if (m_pRing) m_pRing->setPercentage(100 * g_waitLeft / kWaitSeconds);
    if (g_waitLeft <= 0) stopWaiting();
}

void SHGrownUpGate::stopWaiting() {
    m_bWaiting = false;
    unscheduleUpdate();
    // Replaces task, typed digits and state together, and has to come before questionText() so
    // that the label shows the new sum.
    m_pad = SHGatePad{nextTask()};
    for (MenuItem* key : m_keys)
        if (key) key->setEnabled(true);
    if (m_pQuestion) m_pQuestion->setString(questionText());
    for (Node* asking : {static_cast<Node*>(m_pQuestion), static_cast<Node*>(m_pTyped), m_pWell})
        if (asking) asking->setVisible(true);
    if (m_pSign) m_pSign->setVisible(false);
    log("grown-ups' gate: the wait is over, a new question");
}

void SHGrownUpGate::press(int key) {
    if (m_pad.state != SHGatePad::State::Asking) return;
    // Close still works during the pause; the time left is kept for the next gate.
    if (m_bWaiting && key != kClose) return;
    switch (m_pad.press(key)) {
    case SHGatePad::State::Asking:
        if (m_pTyped) m_pTyped->setString(m_pad.typed.empty() ? " " : m_pad.typed);
        return;
    case SHGatePad::State::Passed: {
        log("grown-ups' gate: passed");
        g_wrongInARow = 0;
        // Taken out of the gate before closing. Since close() clears g_current first, the callback
        // may itself call ask() and get a new gate.
        std::function<void()> onPass = std::move(m_onPass);
        close();
        if (onPass) onPass();
        return;
    }
    case SHGatePad::State::Failed:
        // With a limit of 3, for instance, the first two wrong answers would each close the gate
        // and the third would start the pause.
        if (++g_wrongInARow < kWrongBeforeWait) {
            log("grown-ups' gate: wrong answer, nothing opened");
            close();
            return;
        }
        // A child tapping on and on would get a new sum at once, for ever: let the time pass.
        log("grown-ups' gate: %d wrong answers in a row, a pause before the next question", g_wrongInARow);
        g_wrongInARow = 0;
        g_waitLeft = kWaitSeconds;
        // The pad is in Failed here, and press() ignores every key outside Asking, so without this
        // the close key would be dead during the pause.
        m_pad.state = SHGatePad::State::Asking;
        startWaiting();
        return;
    case SHGatePad::State::Closed:
        log("grown-ups' gate: closed, nothing opened");
        close();
        return;
    }
}

void SHGrownUpGate::close() {
    // Cleared here and not left to the destructor, which runs later, so a new gate can be opened
    // at once.
    if (g_current == this) g_current = nullptr;
    // The menu calling us may hold the last reference through our tree; stay alive for its return.
    retain();
    // Balances the retain() above, but only when the autorelease pool is drained, after the key's
    // callback has returned.
    autorelease();
    removeFromParent();
}

/*
 * Opens one gate at a time over the running scene, feeds each key press to SHGatePad, and updates
 * or ends the gate by the state that comes back. ask() draws the sum and builds the panel, the
 * menu items call press(), and close() takes the gate off the scene. g_current is the shared
 * record of the open gate: initWithTask sets it, close() and the destructor clear it. The callback
 * waits in m_onPass and runs only once the gate has been closed.
 */
#include "game/support/SHGrownUpGate.h"

#include <algorithm>
#include <random>

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "game/support/SHLanguages.h"

using namespace engine;

namespace {
// A plain pointer that keeps nothing alive, so it must be cleared before the gate is gone.
SHGrownUpGate* g_current = nullptr;
bool g_guardsAlbum = false;

constexpr const char* kFont = "ChalkboardSE-Bold";
// Above every station's own layers and pop-ups.
constexpr int kGateZ = 100000;
// The panel in points; it is scaled down to fit the shortest screen (20:9 is 216 points high).
constexpr float kPanelW = 440, kPanelH = 204;
// Four rows need 4 * 44 + 3 * 4 = 188 points, which with 8 above and 8 below fills the panel's
// 204.
constexpr float kKeyW = 52, kKeyH = 44, kKeyGap = 4;

std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

const char* text(const char* key) { return SHSupports::SHLanguages::curLanguages()->valueForString(key); }

MenuItem* makeKey(const std::string& caption, Color4B face, MenuCallback callback) {
    LayerColor* normal = LayerColor::create(face, kKeyW, kKeyH);
    // Pressed keys are three quarters as bright: 200, 225, 255 becomes 150, 168, 191.
    LayerColor* pressed = LayerColor::create(Color4B{uint8_t(face.r * 3 / 4), uint8_t(face.g * 3 / 4),
                                                     uint8_t(face.b * 3 / 4), 255},
                                             kKeyW, kKeyH);
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, std::move(callback));
    if (!item) return nullptr;
    if (Label* label = Label::create(caption, kFont, 24)) {
        label->setColor(Color3B{40, 40, 60});
        label->setPosition(kKeyW / 2, kKeyH / 2);
        item->addChild(label, 1);
    }
    return item;
}
}  // namespace

std::string SHGateTask::sum() const { return std::to_string(left) + " + " + std::to_string(right) + " = ?"; }

SHGatePad::State SHGatePad::press(int key) {
    if (state != State::Asking) return state;
    if (key >= 0 && key <= 9) {
        // A fourth digit is dropped, not shifted in: 6, 3, 2, 9 leaves 632.
        if (typed.size() < 3) typed += char('0' + key);
    } else if (key == kErase) {
        if (!typed.empty()) typed.pop_back();
    } else if (key == kOk) {
        // Compared as text: for 347 + 285 only "632" passes. OK with nothing typed counts as a
        // wrong answer and ends the question.
        state = typed == std::to_string(task.answer()) ? State::Passed : State::Failed;
    } else if (key == kClose) {
        state = State::Closed;
    }
    return state;
}

SHGateTask SHGrownUpGate::nextTask() {
    // Starts as 0 + 0, which the range cannot produce, so the first draw is always accepted.
    // Swapped terms count as a different question.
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

SHGrownUpGate* SHGrownUpGate::ask(std::function<void()> onPass) {
    if (g_current) return nullptr;
    Director* director = Director::peekInstance();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) {
        log("grown-ups' gate: no scene to ask on; nothing opened");
        return nullptr;
    }
    auto* gate = new SHGrownUpGate();
    if (!gate->initWithTask(nextTask(), std::move(onPass))) {
        // initWithTask may have set g_current before it failed; the destructor clears it, so the
        // next ask() is not refused.
        delete gate;
        return nullptr;
    }
    gate->autorelease();
    scene->addChild(gate, kGateZ);
    return gate;
}

SHGrownUpGate::~SHGrownUpGate() {
    if (g_current == this) g_current = nullptr;
}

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

    // Leaves 4 points free on each side and never enlarges. At 480 × 216 both ratios are above 1,
    // so the scale is 1; a height of 180 gives 172 / 204, about 0.84.
    const float scale = std::min({1.0f, (visible.width - 8) / kPanelW, (visible.height - 8) / kPanelH});
    LayerColor* panel = LayerColor::create(Color4B{255, 248, 225, 255}, kPanelW, kPanelH);
    if (!panel) return false;
    panel->setScale(scale);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Worked out from the unscaled size: a layer is placed by its lower left corner but scaled
    // about its middle anchor.
    panel->setPosition(origin.x + (visible.width - kPanelW) / 2, origin.y + (visible.height - kPanelH) / 2);
    addChild(panel);

    // The pad is 3 * 52 + 2 * 4 = 164 wide, which leaves 440 - 164 - 24 = 252 for the text; the 24
    // is 8 at each edge and 8 between the two.
    const float padW = 3 * kKeyW + 2 * kKeyGap;
    const float textW = kPanelW - padW - 24;
    m_pQuestion = Label::create(questionText(), kFont, 20, Size(textW, 0), TextAlign::Center);
    if (m_pQuestion) {
        m_pQuestion->setColor(Color3B{40, 40, 60});
        // The label is placed by its middle, so half its height comes off to keep its top 12
        // points below the panel's edge, however many lines it wraps to.
        m_pQuestion->setPosition(8 + textW / 2, kPanelH - 12 - m_pQuestion->getContentSize().height / 2);
        panel->addChild(m_pQuestion);
    }
    if (LayerColor* box = LayerColor::create(Color4B{255, 255, 255, 255}, 110, 40)) {
        box->setPosition(8 + textW / 2 - 55, 58);
        panel->addChild(box);
    }
    m_pTyped = Label::create(" ", kFont, 28);
    if (m_pTyped) {
        m_pTyped->setColor(Color3B{20, 20, 120});
        m_pTyped->setPosition(8 + textW / 2, 78);
        panel->addChild(m_pTyped, 1);
    }

    std::vector<MenuItem*> items;
    const Color4B digitFace{200, 225, 255, 255};
    for (int digit = 0; digit <= 9; ++digit)
        m_keys[digit] = makeKey(std::to_string(digit), digitFace, [this, digit](Ref*) { press(digit); });
    m_keys[kErase] = makeKey("<", Color4B{255, 220, 180, 255}, [this](Ref*) { press(kErase); });
    m_keys[kOk] = makeKey("OK", Color4B{190, 240, 190, 255}, [this](Ref*) { press(kOk); });
    m_keys[kClose] = makeKey("X", Color4B{255, 200, 200, 255}, [this](Ref*) { press(kClose); });
    // 1 2 3 / 4 5 6 / 7 8 9 / < 0 OK, on the panel's right; close at the bottom left.
    const int order[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, kErase, 0, kOk};
    const float padX = kPanelW - 8 - padW, padTop = kPanelH - 8;
    for (int i = 0; i < 12; ++i) {
        MenuItem* key = m_keys[order[i]];
        // A key that could not be made leaves a hole; the others keep their places.
        if (!key) continue;
        key->setAnchorPoint(Vec2(0, 1));
        // For i = 5, the 6 key, column 2 and row 1 put the top left corner at 268 + 112 = 380 and
        // 196 - 48 = 148.
        key->setPosition(padX + (i % 3) * (kKeyW + kKeyGap), padTop - (i / 3) * (kKeyH + kKeyGap));
        items.push_back(key);
    }
    if (m_keys[kClose]) {
        m_keys[kClose]->setAnchorPoint(Vec2(0, 0));
        m_keys[kClose]->setPosition(8, 8);
        items.push_back(m_keys[kClose]);
    }
    Menu* menu = Menu::createWithArray(items);
    // Without a menu no key could answer or close the gate, so the whole gate is given up.
    if (!menu) return false;
    menu->setPosition(0, 0);
    panel->addChild(menu, 2);
    return true;
}

void SHGrownUpGate::press(int key) {
    // The pad goes on returning its final state, so without this test a late key would run close()
    // again.
    if (m_pad.state != SHGatePad::State::Asking) return;
    switch (m_pad.press(key)) {
    case SHGatePad::State::Asking:
        if (m_pTyped) m_pTyped->setString(m_pad.typed.empty() ? " " : m_pad.typed);
        return;
    case SHGatePad::State::Passed: {
        log("grown-ups' gate: passed");
        // Moved out of the gate first, because close() may leave the gate near its end. Calling it
        // after close() also lets the callback ask again, as g_current is null by then.
        std::function<void()> onPass = std::move(m_onPass);
        close();
        if (onPass) onPass();
        return;
    }
    case SHGatePad::State::Failed:
        log("grown-ups' gate: wrong answer, nothing opened");
        close();
        return;
    case SHGatePad::State::Closed:
        log("grown-ups' gate: closed, nothing opened");
        close();
        return;
    }
}

void SHGrownUpGate::close() {
    if (g_current == this) g_current = nullptr;
    // The menu calling us may hold the last reference through our tree; stay alive for its return.
    retain();
    autorelease();
    removeFromParent();
}

#include "hosts/desktop/driver/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

#include "engine/core/Trace.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Transition.h"
#include "hosts/desktop/driver/SceneQuery.h"
#include "hosts/desktop/driver/Driver.h"

namespace carcare {
namespace {

std::string fmt(const char* format, double a, double b, int finger) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, a, b, finger);
    return buf;
}

double hundredths(double v) { return std::round(v * 100) / 100; }

}  // namespace

Monkey::Monkey(Driver& driver, uint64_t seed) : m_driver(driver), m_state(seed ^ 0x9e3779b97f4a7c15ull) {}

void Monkey::addRule(MonkeyRule rule) { m_rules.push_back(std::move(rule)); }

bool Monkey::checks(const std::string& rule) const {
    return std::find(m_skipped.begin(), m_skipped.end(), rule) == m_skipped.end();
}

// splitmix64: the same numbers on every platform and library, unlike std:: distributions.
uint64_t Monkey::next() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int Monkey::below(int n) { return n <= 1 ? 0 : int(next() % uint64_t(n)); }

Monkey::Point Monkey::anywhere() {
    // Whole window, edges included: view pixels to design points.
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    const engine::Vec2 p = engine::Director::getInstance()->convertToGL(
        engine::Vec2(float(below(int(frame.width) + 1)), float(below(int(frame.height) + 1))));
    return {hundredths(p.x), hundredths(p.y)};
}

Monkey::Point Monkey::near(Point p, double spread) {
    const double dx = (below(2001) - 1000) / 1000.0 * spread, dy = (below(2001) - 1000) / 1000.0 * spread;
    return {hundredths(p.x + dx), hundredths(p.y + dy)};
}

void Monkey::emit(const std::string& line) {
    if (m_pendingWait > 0) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "wait %.6f\n", m_pendingWait / 60.0);
        m_script += buf;
        m_pendingWait = 0;
    }
    m_script += line;
    m_script += '\n';
    engine::trace("monkey", line);
}

// Only what the driver took is written, so the script and the run agree on which fingers are
// down (a touch while in the background is dropped by the driver, and by the replay alike).
void Monkey::down(Point p, int finger) {
    if (!m_driver.isFingerDown(finger) && m_driver.down({float(p.x), float(p.y)}, finger)) emit(fmt("down %.2f %.2f %d", p.x, p.y, finger));
}
void Monkey::move(Point p, int finger) {
    if (m_driver.isFingerDown(finger) && m_driver.move({float(p.x), float(p.y)}, finger))
        emit(fmt("move %.2f %.2f %d", p.x, p.y, finger));
}
void Monkey::up(Point p, int finger) {
    if (m_driver.isFingerDown(finger) && m_driver.up({float(p.x), float(p.y)}, finger))
        emit(fmt("up %.2f %.2f %d", p.x, p.y, finger));
}

// Queues the next gesture: one vector of actions per frame.
void Monkey::plan() {
    m_frames.clear();
    m_nextFrame = 0;
    auto at = [this](std::size_t frame) -> std::vector<std::function<void()>>& {
        if (m_frames.size() <= frame) m_frames.resize(frame + 1);
        return m_frames[frame];
    };
    // A free finger, or 0 when all are down.
    auto freeFinger = [this](int from) {
        for (int f = from; f <= Driver::kMaxFingers; ++f)
            if (!m_driver.isFingerDown(f)) return f;
        return 0;
    };
    const int roll = below(1000);
    // Fingers a gesture left down are lifted now and then.
    const std::vector<int> left = m_driver.fingersDown();
    if (!left.empty() && below(2) == 0) {
        std::vector<Point> where;
        for (std::size_t i = 0; i < left.size(); ++i) where.push_back(anywhere());
        at(0).push_back([this, left, where] {
            for (std::size_t i = 0; i < left.size(); ++i) up(where[i], left[i]);
        });
    }
    if (m_background) {
        // Back from the background: always before anything else happens.
        at(0).push_back([this] {
            m_driver.foreground();
            m_background = false;
            emit("foreground");
        });
    } else if (roll < 300) {  // a tap
        const Point p = anywhere();
        const int f = freeFinger(1);
        at(0).push_back([this, p, f] { down(p, f), up(p, f); });
    } else if (roll < 500) {  // a drag, with a wobbly hand
        const Point from = anywhere(), to = anywhere();
        const int f = freeFinger(1);
        const int frames = 5 + below(50);
        at(0).push_back([this, from, f] { down(from, f); });
        for (int i = 1; i <= frames; ++i) {
            const double t = double(i) / frames;
            const Point p = near({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, 3);
            at(i).push_back([this, p, f] { move(p, f); });
        }
        at(frames).push_back([this, to, f] { up(to, f); });
    } else if (roll < 560) {  // a long hold, barely moving
        const Point p = anywhere();
        const int f = freeFinger(1);
        const int frames = 30 + below(150);
        at(0).push_back([this, p, f] { down(p, f); });
        for (int i = 10; i < frames; i += 10) {
            const Point q = near(p, 2);
            at(i).push_back([this, q, f] { move(q, f); });
        }
        at(frames).push_back([this, p, f] { up(p, f); });
    } else if (roll < 640) {  // two or three fingers at once, lifted in any order
        const int count = 2 + below(2);
        const int frames = 3 + below(40);
        for (int k = 0; k < count; ++k) {
            const int f = freeFinger(2 + k);
            if (!f) break;
            const Point from = anywhere(), to = near(from, 60);
            const std::size_t start = std::size_t(below(3));
            at(start).push_back([this, from, f] { down(from, f); });
            for (int i = 1; i <= frames; i += 2) {
                const double t = double(i) / frames;
                const Point p = {hundredths(from.x + (to.x - from.x) * t), hundredths(from.y + (to.y - from.y) * t)};
                at(start + i).push_back([this, p, f] { move(p, f); });
            }
            // Now and then a finger stays down into the next gesture, as a child's does.
            if (below(5) > 0) at(start + frames + below(6)).push_back([this, to, f] { up(to, f); });
        }
    } else if (roll < 670) {  // a palm: five touches landing in one frame
        const Point centre = anywhere();
        const int frames = 2 + below(30);
        std::vector<std::pair<int, Point>> touches;
        for (int f = 6; f <= 10; ++f) touches.push_back({f, near(centre, 40)});
        at(0).push_back([this, touches] {
            for (const auto& [f, p] : touches) down(p, f);
        });
        for (int i = 1; i <= frames; i += 3) {
            std::vector<std::pair<int, Point>> moved;
            for (const auto& [f, p] : touches) moved.push_back({f, near(p, 4)});
            at(i).push_back([this, moved] {
                for (const auto& [f, p] : moved) move(p, f);
            });
        }
        at(frames).push_back([this, touches] {
            for (const auto& [f, p] : touches) up(p, f);
        });
    } else if (roll < 730) {  // fast repeated taps on one spot
        const Point p = anywhere();
        const int f = freeFinger(1);
        const int taps = 3 + below(8);
        std::size_t frame = 0;
        for (int i = 0; i < taps; ++i, frame += 1 + below(4)) {
            const Point q = near(p, 1.5);
            at(frame).push_back([this, q, f] { down(q, f), up(q, f); });
        }
    } else if (roll < 755) {
        at(0).push_back([this] {
            m_driver.key(Key::Back);
            emit("key back");
        });
    } else if (roll < 765) {
        at(0).push_back([this] {
            m_driver.key(Key::Menu);
            emit("key menu");
        });
    } else if (roll < 777) {  // the phone is put away; it comes back after a while
        const int frames = 1 + below(30);
        at(0).push_back([this] {
            m_driver.background();
            m_background = true;
            emit("background");
        });
        at(frames);
    } else if (roll < 783) {
        at(0).push_back([this] {
            m_driver.recreateSurface();
            emit("recreate-surface");
        });
    } else if (roll < 830) {  // the device tipped, in a few samples
        const int samples = 1 + below(8);
        for (int i = 0; i < samples; ++i) {
            const double x = hundredths((below(201) - 100) / 100.0), y = hundredths((below(201) - 100) / 100.0);
            const double z = hundredths(-std::sqrt(std::max(0.0, 1 - std::min(1.0, x * x + y * y))));
            at(std::size_t(i * 3)).push_back([this, x, y, z] {
                m_driver.tilt(x, y, z);
                char buf[80];
                std::snprintf(buf, sizeof buf, "tilt %.2f %.2f %.2f", x, y, z);
                emit(buf);
            });
        }
    } else if (roll < 838) {  // the phone turned, split or unfolded; a window dragged
        // As wide as the run began, shaped 3:2, 20:9, 4:3, 16:9, past 20:9 or square.
        constexpr double kAspects[] = {1.5, 20.0 / 9, 4.0 / 3, 16.0 / 9, 2.6, 1.0};
        const int width = m_driver.options().width;
        const int height = std::max(1, int(std::lround(width / kAspects[below(6)])));
        at(0).push_back([this, width, height] {
            if (m_driver.resize(width, height)) emit("resize " + std::to_string(width) + " " + std::to_string(height));
        });
    } else {  // the child looks at the screen
        at(std::size_t(below(40)));
    }
}

void Monkey::frameDone() {
    m_driver.step(1);
    ++m_pendingWait;
    ++m_frame;
}

std::string Monkey::checkRules() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // An app sent to the background before its first frame starts its first scene on return.
    if (!scene) return m_background ? "" : "running scene: none";
    if (scene != m_scene || dynamic_cast<engine::TransitionScene*>(scene)) {
        m_scene = scene;
        m_sceneFrames = 0;
        m_cutStanding.clear();
    }
    ++m_sceneFrames;
    if (!m_background) {
        // Every control a child can touch, wherever it lies (an empty window leaves none inside).
        if (!misplacedControls(scene, engine::Rect()).empty()) m_framesWithoutControl = 0;
        else if (++m_framesWithoutControl > kStuckFrames && checks("way on"))
            return "way on: nothing to touch for " + std::to_string(kStuckFrames / 60) + " s";
        // Once the screen has settled (its own animations have brought everything in).
        // A tool on its way to where it rests, or a panel sliding in or out, crosses the edge on
        // the way (and a slide started again holds still for a frame): a control counts once it
        // has stood cut in one place for kStillFrames with no finger down (a tool in the child's
        // hand is where the hand holds it).
        if (!m_driver.fingersDown().empty()) {
            m_cutStanding.clear();
        } else if (m_sceneFrames > kSettleFrames && checks("controls")) {
            std::map<const engine::Node*, Standing> now;
            std::string broken;
            for (const ControlFault& f : m_driver.cutControls()) {
                Standing here{f.bounds.midX(), f.bounds.midY(), 1};
                const auto last = m_cutStanding.find(f.node);
                if (last != m_cutStanding.end() && last->second.x == here.x && last->second.y == here.y)
                    here.frames = last->second.frames + 1;
                now[f.node] = here;
                if (broken.empty() && here.frames >= kStillFrames) broken = "controls: " + f.describe();
            }
            m_cutStanding = std::move(now);
            if (!broken.empty()) return broken;
        }
    }
    // A loop started twice plays on top of itself (a child hears it twice as loud, forever).
    std::map<std::string, int> loops;
    if (checks("audio loops"))
        for (const std::string& file : engine::AudioEngine::instance().loopingEffects())
            if (++loops[file] > 1) return "audio loops: " + file + " plays twice at once";
    for (const MonkeyRule& rule : m_rules)
        if (checks(rule.name))
            if (std::string broken = rule.check(); !broken.empty()) return rule.name + ": " + broken;
    return "";
}

MonkeyResult Monkey::run(int frames) {
    MonkeyResult result;
    while (m_frame < frames && !m_driver.quitRequested()) {
        if (m_nextFrame >= m_frames.size()) plan();
        try {
            for (auto& action : m_frames[m_nextFrame]) action();
            ++m_nextFrame;
            frameDone();
        } catch (const std::exception& e) {
            result = {false, m_frame, std::string("exception: ") + e.what()};
            break;
        } catch (...) {
            result = {false, m_frame, "exception: unknown"};
            break;
        }
        if (std::string broken = checkRules(); !broken.empty()) {
            result = {false, m_frame, broken};
            break;
        }
    }
    // Close the script so it replays cleanly: time played, fingers lifted.
    if (m_pendingWait > 0) emit("# end");
    if (result.ok) result.frame = m_frame;
    return result;
}

}  // namespace carcare

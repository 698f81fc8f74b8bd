// A window shaped past the shapes the game is drawn for (taller than 4:3: a page held upright, a
// narrow desktop window; wider than 20:9) plays in the design box of the nearest shape, centred,
// and around the box shows the station's bleed alone: its background and the pictures that
// continue past the box (the floor). What waits out of sight below or beside the box, as the
// start screen's series cards do until play is pressed, must not show there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "LaunchFixture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/support/Constants.h"
#include "game/support/SHBgLayer.h"
#include "hosts/desktop/driver/Looks.h"
#include "hosts/desktop/driver/Script.h"

namespace {

// The background, and any picture larger than the design box one way: drawn to reach past it.
bool isBleed(const engine::Node* node) {
    if (dynamic_cast<const SHBgLayer*>(node)) return true;
    if (!dynamic_cast<const engine::Sprite*>(node)) return false;
    const engine::Size s = node->getContentSize();
    return s.width * node->getScaleX() > kSizeDevice.width || s.height * node->getScaleY() > kSizeDevice.height;
}

bool holdsBleed(const engine::Node* node) {
    if (isBleed(node)) return true;
    for (const engine::Node* child : node->getChildren())
        if (holdsBleed(child)) return true;
    return false;
}

// Every subtree under node that holds no bleed: left out, what is drawn is the bleed alone.
void setAside(engine::Node* node, std::vector<engine::Node*>& out) {
    for (engine::Node* child : node->getChildren()) {
        if (isBleed(child)) continue;
        if (holdsBleed(child)) setAside(child, out);
        else out.push_back(child);
    }
}

struct Window {
    const char* name;
    int width, height;
    int fromWidth = 0, fromHeight = 0;  // launched at this size first and resized (0: launched there)
};
const Window kWindows[] = {
    {"tall", 480, 900},
    {"tall_after_a_change", 480, 900, 720, 480},
    {"wide", 1000, 300},
    {"wide_after_a_change", 1000, 300, 720, 480},
};

struct Moment {
    const char* name;
    const char* station;
    const char* script;  // what the child does once the window has its shape
};
const Moment kMoments[] = {
    {"start", "start", ""},
    {"cards_sliding_up", "start", "tap-node play1.png\nwait 0.2\n"},
    {"select", "select", ""},
    {"select_page_turned", "select", "tap-node right.png\nwait 0.1\n"},
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

class PastTheBoxTest : public LaunchFixture, public ::testing::WithParamInterface<std::tuple<Moment, Window>> {};

TEST_P(PastTheBoxTest, AroundTheBoxOnlyTheBleedShows) {
    const auto& [moment, window] = GetParam();
    if (window.fromWidth) {
        launch(window.fromWidth, window.fromHeight, moment.station);
        m_driver->runSeconds(1);
        ASSERT_TRUE(m_driver->resize(window.width, window.height));
    } else {
        launch(window.width, window.height, moment.station);
    }
    m_driver->runSeconds(1);
    ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript(moment.script))) << "the child's moves";

    engine::Director* d = engine::Director::getInstance();
    engine::Node* scene = d->getRunningScene();
    ASSERT_NE(scene, nullptr);
    const engine::Rect all = d->getFrameRectInPoints();
    const engine::Size box = d->getWinSize();
    ASSERT_TRUE(all.size.width > box.width + 1 || all.size.height > box.height + 1) << "the window reaches past the box";
    std::vector<engine::Node*> aside;
    setAside(scene, aside);
    const carcare::Picture screen = carcare::drawInWindow(scene, all);
    const carcare::Picture bleed = carcare::drawInWindow(scene, all, nullptr, aside);
    ASSERT_EQ(screen.px.size(), bleed.px.size());

    // Points outside the box (a point's margin for its edge's smoothing) that differ.
    int outside = 0, differ = 0;
    for (int y = 0; y < screen.h; ++y)
        for (int x = 0; x < screen.w; ++x) {
            const float px = all.minX() + float(x) + 0.5f, py = all.minY() + float(y) + 0.5f;
            if (px > -1 && px < box.width + 1 && py > -1 && py < box.height + 1) continue;
            ++outside;
            const uint8_t *a = screen.at(x, y), *b = bleed.at(x, y);
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > 8) {
                    ++differ;
                    break;
                }
        }
    EXPECT_GT(outside, 0);
    EXPECT_EQ(differ, 0) << "points around the box show more than the bleed";
}

INSTANTIATE_TEST_SUITE_P(Screens, PastTheBoxTest, ::testing::Combine(::testing::ValuesIn(kMoments), ::testing::ValuesIn(kWindows)),
                         [](const ::testing::TestParamInfo<std::tuple<Moment, Window>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

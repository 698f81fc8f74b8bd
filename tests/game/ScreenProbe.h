#pragma once
// Small looks into a running screen for the game tests: find a node by class, where a node's
// centre is on screen, and a driver that shows a hand-built scene on a 480 × 320 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/driver/Driver.h"

namespace probe {

// The first node of class T in the tree under root (root included), depth first; null if none.
template <class T>
T* find(engine::Node* root) {
    if (!root) return nullptr;
    if (auto* hit = dynamic_cast<T*>(root)) return hit;
    for (engine::Node* child : root->getChildren())
        if (T* hit = find<T>(child)) return hit;
    return nullptr;
}

// The first node of class T under root for which pred is true; null if none.
template <class T, class Pred>
T* findIf(engine::Node* root, Pred pred) {
    if (!root) return nullptr;
    if (auto* hit = dynamic_cast<T*>(root); hit && pred(hit)) return hit;
    for (engine::Node* child : root->getChildren())
        if (T* hit = findIf<T>(child, pred)) return hit;
    return nullptr;
}

// T in the running scene.
template <class T>
T* onStage() {
    engine::Director* d = engine::Director::getInstance();
    return find<T>(d->getRunningScene());
}

// The centre of a node's content box, in design points: where a finger taps it.
inline engine::Vec2 centre(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

// A render texture's RGBA (premultiplied), one pixel per point: the pixel at each point's
// centre, rows bottom to top, so (x, y) is the texture's point whatever its density.
struct PointPixels {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};
inline PointPixels pointPixels(const engine::RenderTexture* rt) {
    const std::vector<uint8_t> all = rt->readPixels();
    const float k = rt->getPixelScale();
    PointPixels out;
    out.w = int(float(rt->getPixelsWide()) / k + 0.5f);
    out.h = int(float(rt->getPixelsHigh()) / k + 0.5f);
    out.px.resize(std::size_t(out.w) * std::size_t(out.h) * 4);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const std::size_t from =
                (std::size_t((y + 0.5f) * k) * std::size_t(rt->getPixelsWide()) + std::size_t((x + 0.5f) * k)) * 4;
            std::copy_n(&all[from], 4, &out.px[(std::size_t(y) * std::size_t(out.w) + std::size_t(x)) * 4]);
        }
    return out;
}

inline int countContaining(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

// A headless driver whose design size follows the window (480 wide), running no game: the
// test builds the scenes it needs. Null when no GL surface can be made.
inline std::unique_ptr<carcare::Driver> startDesignDriver(int width, int height, const std::string& assets = "") {
    carcare::DriverOptions options;
    options.width = width;
    options.height = height;
    options.assets = assets;
    options.surfaceCreated = [](int w, int h) {
        engine::Director* d = engine::Director::getInstance();
        d->setFrameSize(engine::Size(float(w), float(h)));
        d->setDesignResolutionSize(480, 480.0f * h / w, engine::ResolutionPolicy::NoBorder);
    };
    auto driver = std::make_unique<carcare::Driver>(options);
    if (!driver->start()) return nullptr;
    return driver;
}

// A headless driver on a 3:2 window (design 480 × 320) that shows the scene a test builds.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_driver = startDesignDriver(480, 320);
        ASSERT_TRUE(m_driver) << "no offscreen GL surface";
        engine::resetLogOnce();
        engine::setLogTap([this](const std::string& line) { m_log.push_back(line); });
        engine::setTraceSink([this](const std::string& line) { m_trace.push_back(line); });
        m_scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(m_scene.get());
        m_driver->step(1);
    }
    void TearDown() override {
        engine::setTraceSink(nullptr);
        engine::setLogTap(nullptr);
        m_scene = nullptr;
        m_driver.reset();
    }

    std::unique_ptr<carcare::Driver> m_driver;
    engine::RefPtr<engine::Scene> m_scene;
    std::vector<std::string> m_log;
    std::vector<std::string> m_trace;
};

}  // namespace probe

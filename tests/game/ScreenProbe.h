#pragma once
// Small looks into a running screen for the game tests: where a node's centre is on screen, a
// render texture's pixels by points, and a driver that shows a hand-built scene on a 480 × 320
// window. Finding nodes: NodeFinders.h.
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
#include "NodeFinders.h"
#include "StationFixture.h"

namespace probe {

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

// A headless driver on a 3:2 window (design 480 × 320) that shows the scene a test builds.
class StageFixture : public StationFixture {
protected:
    void SetUp() override {
        startDriver(480, 320);
        if (HasFatalFailure()) return;
        m_scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(m_scene.get());
        m_driver->step(1);
    }
    void TearDown() override {
        m_scene = nullptr;
        StationFixture::TearDown();
    }

    engine::RefPtr<engine::Scene> m_scene;
};

}  // namespace probe

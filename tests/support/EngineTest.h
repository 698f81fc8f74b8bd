#pragma once
// A headless GL surface shared by the tests of one process, and a fresh director per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class RenderTexture;
class Scene;
}

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs an empty scene and steps one frame, so what is added to it is on stage.
    engine::Scene* runScene();
    // Frames of fixed 1/60 s (or dt).
    void runFrames(int frames, float dt = 1.0f / 60);
    void runSeconds(float seconds) { runFrames(int(seconds * 60 + 0.5f)); }
    // Touches in design points (origin bottom-left); converted to view pixels for the dispatcher.
    void touchDown(engine::Vec2 p, int id = 1);
    void touchMove(engine::Vec2 p, int id = 1);
    void touchUp(engine::Vec2 p, int id = 1);
    void touchCancel(engine::Vec2 p, int id = 1);
    void tap(engine::Vec2 p) { touchDown(p); touchUp(p); }

    // Pixel (x, y) of a render texture, y from the bottom: {r, g, b, a}, premultiplied.
    static std::vector<int> pixelAt(const engine::RenderTexture* rt, int x, int y);

    // Captured log lines since SetUp.
    std::vector<std::string> m_log;
    // Number of captured lines containing text.
    int logCount(const std::string& text) const;

    std::size_t m_liveAtStart = 0;
};

// Makes sure a GL context exists (offscreen); returns false when none can be made.
bool ensureSurface(int width = 480, int height = 320);

}  // namespace testsupport

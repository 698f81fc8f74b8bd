#pragma once
// The station tests' fixture: a headless driver whose design size follows the window (480 points
// wide, as the game's launch sets it), running no game, with the log and the trace collected.
// Each test builds or enters the scenes it needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "hosts/desktop/driver/Driver.h"

namespace probe {

// The driver alone, for tests that keep their own hooks. Null when no GL surface can be made.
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

}  // namespace probe

class StationFixture : public ::testing::Test {
protected:
    void TearDown() override {
        engine::setTraceSink(nullptr);
        engine::setLogTap(nullptr);
        // The car node's render textures belong to this driver's GL context.
        GameSharedService::getGameInstance()->reset();
        m_driver.reset();
    }

    // A width × height pixel window; assets "" is the built pack. The log and trace start empty.
    void startDriver(int width = 960, int height = 640, const std::string& assets = "") {
        m_driver = probe::startDesignDriver(width, height, assets);
        ASSERT_TRUE(m_driver) << "no offscreen GL surface";
        engine::resetLogOnce();
        m_trace.clear();
        m_log.clear();
        engine::setTraceSink([this](const std::string& line) { m_trace.push_back(line); });
        engine::setLogTap([this](const std::string& line) { m_log.push_back(line); });
    }
    // An empty scene on stage, for a station to replace.
    void runEmptyScene() {
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        m_driver->step(1);
    }

    std::unique_ptr<carcare::Driver> m_driver;
    std::vector<std::string> m_trace, m_log;
};

#pragma once
// Launches the game the way a host does: a headless driver whose surface hook is the game's
// renderer entry. Collects the call trace and puts the shared state back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/platform/UserDefault.h"
#include "game/app/GameSharedService.h"
#include "game/app/NativeEntry.h"
#include "game/app/StationLaunch.h"
#include "game/bridge/HostServices.h"
#include "game/support/Constants.h"
#include "hosts/desktop/driver/Driver.h"

class LaunchFixture : public ::testing::Test {
protected:
    void TearDown() override {
        m_driver.reset();
        carcareNativeShutdown();
        engine::setTraceSink(nullptr);
        setHostServices(nullptr);
        GameSharedService* state = GameSharedService::getGameInstance();
        state->reset();
        state->m_bMusicOn = true;
        // The music switch is stored; the next test starts with the music on again.
        if (!engine::UserDefault::instance().getBoolForKey(kMusicSettingKey, true))
            engine::UserDefault::instance().setBoolForKey(kMusicSettingKey, true);
    }

    // Starts the game on a width × height frame, at a station when one is named (see
    // game/app/StationLaunch.h); the trace is collected from here on.
    void launch(int width = 960, int height = 640, const std::string& station = "") {
        setenv("CARCARE_AUDIO", "silent", 0);
        m_trace.clear();
        engine::setTraceSink([this](const std::string& line) { m_trace.push_back(line); });
        carcare::DriverOptions options;
        options.width = width;
        options.height = height;
        options.headless = true;
        options.surfaceCreated = carcareNativeInit;
        options.station = station;
        options.startAtStation = carcare::gameStartAtStation;
        options.fingerBand = m_fingerBand;
        options.onFrame = m_onFrame;
        m_driver = std::make_unique<carcare::Driver>(options);
        ASSERT_TRUE(m_driver->start()) << "no offscreen GL surface";
    }

    // The trace lines without their frame stamp, e.g. "host showAD false".
    std::vector<std::string> calls(const std::string& category = "") const {
        std::vector<std::string> out;
        for (const auto& line : m_trace) {
            const std::string text = line.substr(line.find(' ') + 1);
            if (category.empty() || text.rfind(category + " ", 0) == 0) out.push_back(text);
        }
        return out;
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls()) n += c == call;
        return n;
    }

    std::unique_ptr<carcare::Driver> m_driver;
    std::vector<std::string> m_trace;
    // The part of the window's bottom that the driver's fingers keep out of (DriverOptions).
    float m_fingerBand = 0;
    // Called after every frame with what it cost (DriverOptions::onFrame).
    std::function<void(const carcare::FrameRecord&)> m_onFrame;
};

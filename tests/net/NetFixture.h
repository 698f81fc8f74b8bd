#pragma once
// Shared ground for the network tests: a local HTTP server, a temp directory that is both the
// cache and an extra asset search path, and a frame pump that waits for worker threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "EngineTest.h"
#include "LocalHttpServer.h"
#include "TestPictures.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "game/net/SHCacheManager.h"
#include "game/net/SHDownloadManager.h"

class NetFixture : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/carcare-net-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_dir += "/";
        m_oldCachePath = SHSupports::SHCacheManager::shareManager()->getCachePath();
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_dir + "cache/");
        std::filesystem::create_directories(m_dir + "cache");
        std::filesystem::create_directories(m_dir + "pack");
        engine::FileUtils::instance().addSearchPath(m_dir + "pack");
        m_server = std::make_unique<LocalHttpServer>();
    }
    void TearDown() override {
        // As the game does at exit: nothing may still run when the director goes.
        EXPECT_EQ(SHSupports::SHDownloadManager::shareManager()->shutdown(std::chrono::seconds(2)), 0);
        SHSupports::SHDownloadManager::shareManager()->setLimits({});
        m_server.reset();
        // Workers give their last reference back through the GL queue; let it run.
        pumpUntil([] { return false; }, 0.05);
        SHSupports::SHCacheManager::shareManager()->setCachePath(m_oldCachePath);
        if (const char* assets = std::getenv("CARCARE_ASSETS")) engine::FileUtils::instance().setSearchPaths({assets});
        std::filesystem::remove_all(m_dir);
        EngineTest::TearDown();
    }

    // Runs frames until done() or the deadline (a guard against a hang, not a timing).
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            runFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Waits until every object made since SetUp is gone (workers included).
    bool settled(double seconds = 10) {
        return pumpUntil([this] { return engine::Ref::liveObjectCount() <= m_liveAtStart; }, seconds);
    }

    static std::string png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        return testsupport::pngBytes(w, h, r, g, b);
    }
    // Files in the cache directory that are not pictures (the cache must never keep one).
    int undecodableCacheFiles() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(m_dir + "cache")) {
            const std::string bytes = readFile(e.path().string());
            engine::Image image;
            n += !image.initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "check");
        }
        return n;
    }
    // Puts a file into the extra asset directory.
    void packFile(const std::string& name, const std::string& bytes) {
        std::filesystem::path p = m_dir + "pack/" + name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Half-written download files left anywhere under the temp directory.
    int partFiles() const {
        int n = 0;
        for (auto& e : std::filesystem::recursive_directory_iterator(m_dir))
            n += e.path().filename().string().find(".part") != std::string::npos;
        return n;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_dir;
    std::string m_oldCachePath;
    std::unique_ptr<LocalHttpServer> m_server;
};

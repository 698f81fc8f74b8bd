// Pictures fetched from a server that misbehaves in every way a phone meets: each listener
// hears exactly one outcome (none after it cancelled), in time, with bounded memory and no
// file in the cache that is not a picture.
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "engine/scene/Scene.h"
#include "game/net/SHDownloadManager.h"
#include "game/net/SHHttpRequest.h"
#include "game/net/SHSpriteWeb.h"

using SHSupports::SHDownloadManager;
using SHSupports::SHHttpLimits;
using SHSupports::SHHttpRequest;
using SHUI::SHSpriteWeb;
using Clock = std::chrono::steady_clock;

namespace {

// One listener per sprite: every outcome it hears, and when.
class Outcomes : public SHUI::SHSpriteWebDelegate {
public:
    void spriteWebDidFail(SHSpriteWeb*) override { add("fail"); }
    void spriteWebDidFinish(SHSpriteWeb*) override { add("finish"); }
    std::vector<std::string> heard;
    double firstAt = -1;  // seconds after start
    Clock::time_point start = Clock::now();

private:
    void add(const char* e) {
        if (heard.empty()) firstAt = std::chrono::duration<double>(Clock::now() - start).count();
        heard.push_back(e);
    }
};

constexpr long kStallMs = 1000;
constexpr long kTimeoutMs = 8000;
constexpr std::size_t kCap = 256 * 1024;

class SHNetTroubleTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        packFile("placeholder.png", png(4, 4, 0, 0, 255));
        SHHttpLimits limits;
        limits.connectMs = 2000;
        limits.stallMs = kStallMs;
        limits.timeoutMs = kTimeoutMs;
        limits.maxMemoryBytes = limits.maxFileBytes = kCap;
        SHDownloadManager::shareManager()->setLimits(limits);
        m_scene = runScene();
    }
    SHSpriteWeb* show(const std::string& url, Outcomes& listener) {
        SHSpriteWeb* sprite = SHSpriteWeb::create(url.c_str(), "placeholder.png", nullptr, &listener, true);
        m_scene->addChild(sprite);
        return sprite;
    }
    // Frames until no download runs and every worker has ended, so a late second report
    // would have arrived by now.
    bool quiet(double seconds) {
        return pumpUntil([] { return SHHttpRequest::runningWorkers() == 0; }, seconds) && (runFrames(2), true);
    }
    engine::Scene* m_scene = nullptr;
};

TEST_F(SHNetTroubleTest, EveryServerCaseEndsWithOneOutcomeInTime) {
    const std::string good = png(8, 6, 255, 0, 0);
    LocalHttpServer other;  // a second loopback port for the redirect
    other.route("/elsewhere.png", LocalHttpServer::reply(200, good));
    LocalHttpServer& s = *m_server;
    s.route("/good.png", LocalHttpServer::reply(200, good));
    s.route("/good.jpg", LocalHttpServer::reply(200, testsupport::jpegBytes(9, 7, 0, 200, 0)));
    s.route("/truncated.png", LocalHttpServer::reply(200, good.substr(0, good.size() / 2)));
    s.route("/error-page", LocalHttpServer::reply(200, "<html><body>Sorry, something broke</body></html>"));
    s.route("/404", LocalHttpServer::reply(404, "<html>not found</html>"));
    s.route("/500", LocalHttpServer::reply(500, "<html>server error</html>"));
    s.route("/endless", LocalHttpServer::endlessBody());
    s.route("/short", LocalHttpServer::shortBody(good.substr(0, 20), good.size()));
    // 20 bytes a second: slow but moving, never a stall.
    const std::string tiny = png(1, 1, 0, 0, 255);
    s.route("/drip.png", LocalHttpServer::slow(tiny, int(tiny.size()), 50));
    s.route("/stall", LocalHttpServer::stallAfterHeaders(good.size()));
    s.route("/redirect", LocalHttpServer::redirect(other.url("/elsewhere.png")));
    s.route("/to-file", LocalHttpServer::redirect("file:///etc/passwd"));

    // Seconds by which the outcome must be in: quick answers at once, a stall once the stall
    // limit has passed, the drip once its bytes are in (well inside the overall limit).
    const double quick = 3, stalled = kStallMs / 1000.0 + 3;
    const double dripped = tiny.size() * 0.05 + 3;
    struct Case {
        std::string path;
        std::string outcome;
        double within;
    } cases[] = {
        {"/good.png", "finish", quick},       {"/good.jpg", "finish", quick},
        {"/truncated.png", "fail", quick},    {"/error-page", "fail", quick},
        {"/404", "fail", quick},              {"/500", "fail", quick},
        {"/endless", "fail", quick},          {"/short", "fail", quick},
        {"/drip.png", "finish", dripped},     {"/stall", "fail", stalled},
        {"/redirect", "finish", quick},       {"/to-file", "fail", quick},
    };
    ASSERT_LT(dripped, kTimeoutMs / 1000.0);
    // All at once: the wall time is the slowest case's, not their sum.
    std::vector<Outcomes> listeners(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) show(s.url(cases[i].path), listeners[i]);
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& l : listeners)
            if (l.heard.empty()) return false;
        return true;
    }, kTimeoutMs / 1000.0 + 5));
    ASSERT_TRUE(quiet(5));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(listeners[i].heard, std::vector<std::string>{c.outcome}) << c.path;
        EXPECT_LE(listeners[i].firstAt, c.within) << c.path;
        EXPECT_EQ(s.hits(c.path), 1) << c.path;
    }
    EXPECT_EQ(other.hits("/elsewhere.png"), 1);
    // The endless body was cut off near the cap, its connection closed, not left streaming.
    EXPECT_LT(s.endlessBytes(), 64u * 1024 * 1024);
    EXPECT_TRUE(pumpUntil([&] { return s.open() == 0 && other.open() == 0; }, 3));
    EXPECT_EQ(undecodableCacheFiles(), 0);
    EXPECT_EQ(partFiles(), 0);
    for (auto& e : std::filesystem::directory_iterator(m_dir + "cache")) EXPECT_LE(e.file_size(), kCap);
    // Exactly the three good downloads, the drip and the redirect, stay cached.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir + "cache"), {}), 4);
}

// 100 sprites asking for 20 pictures at once; a random third of them is taken off the stage
// (which cancels) while loading. Every other listener sees its picture exactly once.
TEST_F(SHNetTroubleTest, HundredRequestsForTwentyUrlsWithRandomCancels) {
    constexpr int kUrls = 20, kSprites = 100;
    for (int u = 0; u < kUrls; ++u)
        m_server->route("/p" + std::to_string(u), LocalHttpServer::slow(png(4 + u, 4, 0, 200, 0), 4, 20));
    std::vector<Outcomes> listeners(kSprites);
    std::vector<SHSpriteWeb*> sprites;
    for (int i = 0; i < kSprites; ++i) sprites.push_back(show(m_server->url("/p" + std::to_string(i % kUrls)), listeners[i]));
    std::mt19937 random(11);
    std::vector<bool> cancelled(kSprites, false);
    // Cancels spread over the first frames, while the downloads run.
    for (int frame = 0; frame < 10; ++frame) {
        for (int k = 0; k < 3; ++k) {
            const int i = int(random() % kSprites);
            if (cancelled[i] || !listeners[i].heard.empty()) continue;
            cancelled[i] = true;
            sprites[i]->removeFromParent();
        }
        runFrames(1);
    }
    ASSERT_TRUE(pumpUntil([&] {
        for (int i = 0; i < kSprites; ++i)
            if (!cancelled[i] && listeners[i].heard.empty()) return false;
        return true;
    }));
    ASSERT_TRUE(quiet(5));
    int told = 0;
    for (int i = 0; i < kSprites; ++i) {
        if (cancelled[i]) {
            EXPECT_TRUE(listeners[i].heard.empty()) << "sprite " << i << " cancelled but was told";
        } else {
            EXPECT_EQ(listeners[i].heard, std::vector<std::string>{"finish"}) << "sprite " << i;
            ++told;
        }
    }
    EXPECT_GT(told, 0);
    EXPECT_GT(std::count(cancelled.begin(), cancelled.end(), true), 0);
    for (int u = 0; u < kUrls; ++u) EXPECT_LE(m_server->hits("/p" + std::to_string(u)), 1) << "one request per URL";
    EXPECT_EQ(undecodableCacheFiles(), 0);
    EXPECT_EQ(partFiles(), 0);
}

// The game going away with 20 downloads in flight: every worker is cancelled and joined well
// inside the budget, and no listener hears anything afterwards.
TEST_F(SHNetTroubleTest, ShutdownWithTwentyRunningRequestsReturnsInTime) {
    // The game's own limits: nothing here would end by itself for 10 s.
    SHDownloadManager::shareManager()->setLimits({});
    m_server->route("/stall", LocalHttpServer::stallAfterHeaders(1000));
    m_server->route("/hang", LocalHttpServer::hanging());
    const std::string picture = png(4, 4, 0, 0, 255);
    m_server->route("/drip", LocalHttpServer::slow(picture, int(picture.size()), 50));
    const char* kinds[] = {"/stall", "/hang", "/drip"};
    std::vector<Outcomes> listeners(20);
    for (int i = 0; i < 20; ++i)
        show(m_server->url(std::string(kinds[i % 3]) + "?" + std::to_string(i)), listeners[i]);
    ASSERT_TRUE(pumpUntil([] { return SHHttpRequest::runningWorkers() == 20; }, 5));
    ASSERT_TRUE(pumpUntil([&] { return m_server->open() == 20; }, 5));
    const auto start = Clock::now();
    EXPECT_EQ(SHDownloadManager::shareManager()->shutdown(std::chrono::seconds(2)), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(SHHttpRequest::runningWorkers(), 0);
    runFrames(5);
    for (auto& l : listeners) EXPECT_TRUE(l.heard.empty());
    EXPECT_EQ(partFiles(), 0);
}

}  // namespace

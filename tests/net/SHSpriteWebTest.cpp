/*
 * Follows a web sprite through loading, success, failure, cancelling, re-entry and destruction,
 * checking its load state, the picture it shows and what its listener hears. Downloads end on
 * worker threads, but the sprite changes when a frame runs on the test's thread. Tests that need
 * the moment in between wait without running frames, the others pump frames until the state or the
 * event count changes. One listener serves all sprites of a test, so its event list grows across
 * them in order.
 */
#include <mutex>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "game/net/SHCacheManager.h"
#include "game/net/SHDownloadManager.h"
#include "game/net/SHSpriteWeb.h"

using SHSupports::SHDownloadManager;
using SHUI::SHSpriteWeb;

namespace {

// Has no lock because the reports are expected on the thread that runs the frames, which is also
// the one that builds this object and takes the id to compare with. A single report from elsewhere
// clears allOnGLThread for good.
class WebListener : public SHUI::SHSpriteWebDelegate {
public:
    void spriteWebDidFail(SHSpriteWeb* s) override { add("fail", s); }
    void spriteWebDidFinish(SHSpriteWeb* s) override { add("finish", s); }
    std::vector<std::string> events;
    bool allOnGLThread = true;

private:
    void add(const char* e, SHSpriteWeb*) {
        events.push_back(e);
        allOnGLThread = allOnGLThread && std::this_thread::get_id() == m_gl;
    }
    std::thread::id m_gl = std::this_thread::get_id();
};

class SHSpriteWebTest : public NetFixture {
protected:
    // The base SetUp has to come first: it creates the directory packFile writes to and the server
    // that takes the routes.
    void SetUp() override {
        NetFixture::SetUp();
        // The three pictures differ in size and colour: the placeholder is 4 by 4 blue, the fail
        // picture 2 by 2 green and the download 8 by 6 red. Either property tells which one a
        // sprite is showing.
        packFile("placeholder.png", png(4, 4, 0, 0, 255));
        packFile("broken.png", png(2, 2, 0, 255, 0));
        m_server->route("/pic", LocalHttpServer::reply(200, png(8, 6, 255, 0, 0)));
        m_server->route("/gate", LocalHttpServer::gate(png(8, 6, 255, 0, 0), 2));
        m_server->route("/missing", LocalHttpServer::reply(404, "gone"));
        m_scene = runScene();
    }
    // The result is autoreleased. A test that drains the pool or takes the sprite off the stage
    // must hold a reference of its own.
    SHSpriteWeb* make(const std::string& url, bool autoResize = true) {
        return SHSpriteWeb::create(url.c_str(), "placeholder.png", "broken.png", &m_listener, autoResize);
    }
    // The sprite's centre pixel, drawn alone into a picture of its own.
    std::vector<int> centrePixel(SHSpriteWeb* sprite) {
        // The target is cleared to transparent black, so a sprite that draws nothing reads as four
        // zeros and not as one of the test colours. No frame runs here, so a queued result is not
        // delivered by looking; the sprite does stay moved to (8, 8).
        engine::RenderTexture* rt = engine::RenderTexture::create(16, 16);
        sprite->setPosition(engine::Vec2(8, 8));
        rt->beginWithClear(0, 0, 0, 0);
        sprite->visit();
        rt->end();
        return pixelAt(rt, 8, 8);
    }
    // Waits until the worker has handed its result over (queued, not yet run).
    bool handedOver(const std::string& url) {
        // Sleeps instead of pumping, because a frame would also run the hand-over and the state in
        // between could no longer be seen.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SHDownloadManager::shareManager()->isDownloading(url) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Asked again after the loop, so running into the deadline gives false.
        return !SHDownloadManager::shareManager()->isDownloading(url);
    }

    // Live objects with the scene running and the fixture's pictures loaded.
    std::size_t warmBaseline() {
        // Loaded before counting, so that a sprite using these pictures later does not push the
        // count above the baseline.
        engine::TextureCache::instance().addImage("placeholder.png");
        engine::TextureCache::instance().addImage("broken.png");
        return engine::Ref::liveObjectCount();
    }
    // Fewer objects than the baseline are fine, more mean something is still held. Frames have to
    // run because workers give back their last references through the GL queue.
    bool settledAt(std::size_t baseline) {
        return pumpUntil([&] { return engine::Ref::liveObjectCount() <= baseline; });
    }

    engine::Scene* m_scene = nullptr;
    WebListener m_listener;
};

TEST_F(SHSpriteWebTest, ShowsThePlaceholderThenThePictureOnTheNextFrame) {
    const std::string url = m_server->url("/pic");
    SHSpriteWeb* sprite = make(url);
    m_scene->addChild(sprite, 0, 1);
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kLoading);
    EXPECT_EQ(sprite->getContentSize().width, 4);
    EXPECT_EQ(centrePixel(sprite), (std::vector<int>{0, 0, 255, 255}));

    ASSERT_TRUE(handedOver(url));
    // The file is in; the sprite changes only when the GL thread runs the hand-over.
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kLoading);
    EXPECT_TRUE(m_listener.events.empty());
    // One frame must be enough: the result is already queued, so state, texture, size and report
    // all change within it.
    runFrames(1);
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kDone);
    EXPECT_EQ(m_listener.events, std::vector<std::string>{"finish"});
    EXPECT_TRUE(m_listener.allOnGLThread);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(sprite->getContentSize().width, 8);
    EXPECT_EQ(sprite->getContentSize().height, 6);
    EXPECT_EQ(centrePixel(sprite), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(SHSpriteWebTest, WithoutAutoResizeThePlaceholderRectStays) {
    const std::string url = m_server->url("/pic");
    SHSpriteWeb* sprite = make(url, false);
    m_scene->addChild(sprite, 0, 1);
    // Taken while the 4 by 4 placeholder is still showing, for comparison once the 8 by 6 texture
    // is in.
    const engine::Rect rect = sprite->getTextureRect();
    ASSERT_TRUE(pumpUntil([&] { return sprite->getLoadState() == SHSpriteWeb::kDone; }));
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(sprite->getTextureRect().size.width, rect.size.width);
    EXPECT_EQ(sprite->getContentSize().height, 4);
}

TEST_F(SHSpriteWebTest, CachedPictureShowsAtOnceWithoutASecondRequest) {
    const std::string url = m_server->url("/pic");
    m_scene->addChild(make(url), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return m_listener.events.size() == 1; }));
    SHSpriteWeb* again = make(url);
    // No frame has run since create, so the sprite was finished inside that call, straight from
    // the texture cache.
    EXPECT_EQ(again->getLoadState(), SHSpriteWeb::kDone);
    EXPECT_EQ(again->getTexture()->getPixelsWide(), 8);
    // Also after the texture cache forgot it (a file from an earlier run): the file is found by
    // the URL's digest and decoded on a worker, not in the frame that asked.
    engine::TextureCache::instance().removeAllTextures();
    SHSpriteWeb* fromFile = make(url);
    EXPECT_EQ(fromFile->getLoadState(), SHSpriteWeb::kLoading);
    m_scene->addChild(fromFile, 0, 2);
    ASSERT_TRUE(pumpUntil([&] { return fromFile->getLoadState() == SHSpriteWeb::kDone; }));
    EXPECT_EQ(fromFile->getTexture()->getPixelsHigh(), 6);
    EXPECT_EQ(m_server->hits("/pic"), 1);
    // One finish each for the download, the texture cache and the cached file: a sprite served
    // from a cache reports just like one that downloaded, though the server saw a single request.
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"finish", "finish", "finish"}));
}

TEST_F(SHSpriteWebTest, ACachedFileThatIsNotAPictureIsRemovedAndFetchedAfresh) {
    const std::string url = m_server->url("/pic");
    // Written before the sprite exists, so that its look-up finds a file under the URL's digest.
    SHSupports::SHCacheManager::shareManager()->writeDataForKey(url.c_str(), std::string("<html>spoilt</html>"));
    SHSpriteWeb* sprite = make(url);
    m_scene->addChild(sprite, 0, 1);
    // Waits for the end of loading, whichever way it goes, so a failure shows as a wrong state
    // below and not as a timeout.
    ASSERT_TRUE(pumpUntil([&] { return sprite->getLoadState() != SHSpriteWeb::kLoading; }));
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kDone);
    EXPECT_EQ(sprite->getTexture()->getPixelsHigh(), 6);
    EXPECT_EQ(m_server->hits("/pic"), 1);
    // The bad cache file is dealt with silently: the listener hears the outcome of the fresh
    // download and no failure before it.
    EXPECT_EQ(m_listener.events, std::vector<std::string>{"finish"});
    EXPECT_EQ(undecodableCacheFiles(), 0);
}

TEST_F(SHSpriteWebTest, SameUrlTwiceWhileLoadingStartsOneDownload) {
    const std::string url = m_server->url("/gate");
    SHSpriteWeb* sprite = make(url);
    m_scene->addChild(sprite, 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    // Two different ways of asking for the URL already being loaded. Neither may restart the
    // transfer or add a second report.
    sprite->setRequestUrl(url);
    sprite->setImage(url.c_str(), nullptr);
    m_server->openGate();
    ASSERT_TRUE(pumpUntil([&] { return sprite->getLoadState() == SHSpriteWeb::kDone; }));
    EXPECT_EQ(m_server->hits("/gate"), 1);
    EXPECT_EQ(m_listener.events, std::vector<std::string>{"finish"});
}

TEST_F(SHSpriteWebTest, FailureShowsTheFailPictureAndIsRetriedOnRequestAndOnReentry) {
    const std::string url = m_server->url("/missing");
    SHSpriteWeb* sprite = make(url);
    m_scene->addChild(sprite, 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return sprite->getLoadState() == SHSpriteWeb::kFailed; }));
    EXPECT_EQ(m_listener.events, std::vector<std::string>{"fail"});
    EXPECT_EQ(centrePixel(sprite), (std::vector<int>{0, 255, 0, 255}));

    // Unlike a URL still loading, a failed one is requested again when it is set anew.
    sprite->setRequestUrl(url);
    // Counts events because kFailed is the state before the retry as well as after it.
    ASSERT_TRUE(pumpUntil([&] { return m_listener.events.size() == 2; }));
    EXPECT_EQ(m_server->hits("/missing"), 2);

    // The scene may hold the last reference, so without this one the removal could destroy the
    // sprite before it is added back. Once the scene owns it again, the extra reference is
    // released.
    sprite->retain();
    sprite->removeFromParentAndCleanup(false);
    m_scene->addChild(sprite, 0, 1);
    sprite->release();
    // Nothing asked for the URL this time; entering the stage in the failed state is enough to
    // start the third request.
    ASSERT_TRUE(pumpUntil([&] { return m_listener.events.size() == 3; }));
    EXPECT_EQ(m_server->hits("/missing"), 3);
}

TEST_F(SHSpriteWebTest, EmptyUrlAndBundleUrls) {
    packFile("pics/green.png", png(3, 5, 0, 255, 0));
    // No URL yet: the placeholder, idle.
    SHSpriteWeb* sprite = make("");
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kDone);
    EXPECT_EQ(sprite->getContentSize().height, 4);
    // The part after the scheme is found through the asset search paths, which include the
    // fixture's pack directory. The sprite is done when the call returns, with no frame and no
    // download.
    sprite->setRequestUrl("bundle://pics/green.png");
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kDone);
    EXPECT_EQ(sprite->getContentSize().height, 5);
    // Clearing the URL later counts as a failure and is reported, whereas creating a sprite
    // without one is not.
    sprite->setRequestUrl("");
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kFailed);
    // This path climbs out of the pack directory and back in to a file that does exist, so the
    // failure comes from the form of the path and not from a missing picture.
    SHSpriteWeb* escaping = make("bundle://../pack/pics/green.png");
    EXPECT_EQ(escaping->getLoadState(), SHSpriteWeb::kFailed);
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"finish", "fail", "fail"}));
    // The bundle picture exists, but the placeholder does not, and without it create returns null.
    EXPECT_EQ(SHSpriteWeb::create("bundle://pics/green.png", "absent.png", nullptr, nullptr, false), nullptr);
}

TEST_F(SHSpriteWebTest, LeavingTheStageWhileLoadingCancelsAndReentryResumes) {
    const std::size_t baseline = warmBaseline();
    const std::string url = m_server->url("/gate");
    SHSpriteWeb* sprite = make(url);
    // Keeps the sprite alive between leaving the stage and coming back, and lets the test decide
    // when it is destroyed.
    sprite->retain();
    m_scene->addChild(sprite, 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    sprite->removeFromParentAndCleanup(true);
    // The cancel takes effect inside the removal: state and manager are checked before any further
    // frame.
    EXPECT_EQ(sprite->getLoadState(), SHSpriteWeb::kCancelled);
    EXPECT_FALSE(SHDownloadManager::shareManager()->isDownloading(url));
    m_server->openGate();
    m_scene->addChild(sprite, 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return sprite->getLoadState() == SHSpriteWeb::kDone; }));
    EXPECT_EQ(m_listener.events, std::vector<std::string>{"finish"});
    // One hit for the cancelled transfer and one for the resumed one; the listener still heard a
    // single finish and nothing of the cancel.
    EXPECT_EQ(m_server->hits("/gate"), 2);
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
    // The downloaded texture was not part of the baseline, so it has to go before the count can
    // match. This works only after the sprite has let go of it, hence the order.
    engine::TextureCache::instance().removeUnusedTextures();
    ASSERT_TRUE(settledAt(baseline));
    // The cancelled first transfer removes its part file when its worker winds down, which on a
    // busy machine can come after the second transfer has finished.
    EXPECT_TRUE(pumpUntil([&] { return partFiles() == 0; })) << partFiles() << " part files left";
}

TEST_F(SHSpriteWebTest, DestroyedBeforeTheResultArrivesNothingIsCalled) {
    const std::size_t baseline = warmBaseline();
    // Destroyed while the download runs: its interest is cancelled with it.
    const std::string gated = m_server->url("/gate");
    {
        SHSpriteWeb* sprite = make(gated);
        sprite->retain();
        // Gives up the pool's reference. The sprite is not on the stage, so the test's own is the
        // last one and the release below destroys it on the spot.
        engine::AutoreleasePool::instance().drain();
        ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
        sprite->release();
    }
    EXPECT_FALSE(SHDownloadManager::shareManager()->isDownloading(gated));
    m_server->openGate();

    // Destroyed after the worker handed the result over but before the GL thread ran it.
    const std::string url = m_server->url("/pic");
    {
        SHSpriteWeb* sprite = make(url);
        sprite->retain();
        engine::AutoreleasePool::instance().drain();
        // The result now waits in the queue with no frame run, so the release below destroys the
        // sprite ahead of its own hand-over.
        ASSERT_TRUE(handedOver(url));
        sprite->release();
    }
    // Runs the queued hand-over with its sprite already gone; it must neither touch the sprite nor
    // call the listener.
    runFrames(2);
    EXPECT_TRUE(m_listener.events.empty());
    EXPECT_TRUE(settledAt(baseline));
}

}  // namespace

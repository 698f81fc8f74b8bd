/*
 * Drives the download manager and the cache manager against a local HTTP server and checks who is
 * told what and which files remain. A typical test routes a path, registers listeners for its URL,
 * pumps frames until that URL is idle and then compares the recorded report strings and the cache
 * directory with what it expects. Reports come from worker threads, so listeners lock or use
 * atomics, and they live on the test's stack, so a test has to wait for the workers before it
 * returns. Where timing matters, a gated route holds the reply until the test has registered or
 * cancelled its listeners.
 */
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "engine/render/Texture2D.h"
#include "game/net/SHDownloadManager.h"
#include "game/net/SHMd5.h"

using namespace SHSupports;

namespace {

// Keeps each report as one string holding outcome, URL, path (for a finish) and tag. Nothing is
// merged or filtered, so comparing the whole vector also catches a second report or a wrong tag.
class Listener : public SHDownloadManagerDelegate {
public:
    void downloadDidFail(const std::string& url, int tag) override { add("fail " + url + " " + std::to_string(tag)); }
    void downloadDidFinish(const std::string& url, const std::string& path, int tag) override {
        add("finish " + url + " " + path + " " + std::to_string(tag));
    }
    // Returns a copy made under the lock, so the caller can compare it while a worker is still
    // able to append.
    std::vector<std::string> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void add(std::string e) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class SHDownloadManagerTest : public NetFixture {
protected:
    SHDownloadManager* manager() { return SHDownloadManager::shareManager(); }
    // Builds the expected path from the fixture's directory and the URL's MD5 digest, without
    // asking the cache manager, so a change in its naming scheme shows up here.
    std::string cacheFile(const std::string& url) { return m_dir + "cache/" + SHMd5::digestOfString(url); }
    // The URL leaves the manager's list before its worker has given back its last references,
    // hence the second wait. A timeout in the first wait skips the second and yields false; each
    // may take up to ten seconds.
    bool idle(const std::string& url) {
        return pumpUntil([&] { return !manager()->isDownloading(url); }) && settled();
    }
};

TEST_F(SHDownloadManagerTest, ManyListenersOneRequestEveryoneToldWithTheFirstTag) {
    const std::string picture = png(3, 2, 0, 0, 255);
    m_server->route("/gate", LocalHttpServer::gate(picture, 2));
    const std::string url = m_server->url("/gate");
    Listener first, second;
    manager()->addDownloadURL(&first, url, "", 7);
    // Once the server holds the request, the download is certainly in flight, so the later calls
    // have to join it. Without this wait the test could not tell joining from starting anew.
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    manager()->addDownloadURL(&second, url, "", 9);
    manager()->addDownloadURL(&first, url, "", 8);  // the same listener twice is told once
    m_server->openGate();
    ASSERT_TRUE(idle(url));
    EXPECT_EQ(m_server->hits("/gate"), 1);
    // Tag 7 came with the call that started the download. The second listener asked with 9 and the
    // first repeated with 8, yet both are told 7.
    const std::string told = "finish " + url + " " + cacheFile(url) + " 7";
    EXPECT_EQ(first.events(), std::vector<std::string>{told});
    EXPECT_EQ(second.events(), std::vector<std::string>{told});
    EXPECT_EQ(readFile(cacheFile(url)), picture);
}

TEST_F(SHDownloadManagerTest, ExplicitSavePathIsUsed) {
    const std::string picture = png(2, 2, 9, 9, 9);
    m_server->route("/ok", LocalHttpServer::reply(200, picture));
    // The target lies beside the cache directory, not in it, so the last check can tell a file
    // saved there instead from one saved there as well.
    const std::string url = m_server->url("/ok"), target = m_dir + "chosen.bin";
    Listener listener;
    manager()->addDownloadURL(&listener, url, target, 3);
    ASSERT_TRUE(idle(url));
    EXPECT_EQ(listener.events(), std::vector<std::string>{"finish " + url + " " + target + " 3"});
    EXPECT_EQ(readFile(target), picture);
    EXPECT_FALSE(std::filesystem::exists(cacheFile(url)));
}

TEST_F(SHDownloadManagerTest, FailuresReachEveryListenerAndLeaveNoCacheFile) {
    m_server->route("/missing", LocalHttpServer::reply(404, "error page"));
    // Two different failures: a server that answers with an error status, and a port nobody
    // listens on, where no HTTP answer arrives at all.
    const std::string urls[] = {m_server->url("/missing"),
                                "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/x"};
    for (const auto& url : urls) {
        // New listeners for each URL, so reports from the first failure do not leak into the
        // second comparison.
        Listener a, b;
        manager()->addDownloadURL(&a, url, "", 4);
        manager()->addDownloadURL(&b, url, "", 5);
        ASSERT_TRUE(idle(url));
        EXPECT_EQ(a.events(), std::vector<std::string>{"fail " + url + " 4"});
        // b joins a's download, or, when that one has already failed (a refused connection can
        // end before b asks, on a busy machine), gets one of its own: told once either way.
        const std::vector<std::string> shared{"fail " + url + " 4"}, own{"fail " + url + " 5"};
        EXPECT_TRUE(b.events() == shared || b.events() == own) << testing::PrintToString(b.events());
        EXPECT_FALSE(std::filesystem::exists(cacheFile(url))) << url;
    }
}

TEST_F(SHDownloadManagerTest, CancellingOneListenerKeepsTheDownloadForTheOther) {
    m_server->route("/gate", LocalHttpServer::gate(png(2, 1, 0, 255, 0), 2));
    const std::string url = m_server->url("/gate");
    Listener a, b;
    manager()->addDownloadURL(&a, url, "", 1);
    manager()->addDownloadURL(&b, url, "", 1);
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    // Withdraws a's interest alone. The transfer goes on because b is still registered, which the
    // next line checks while the gate is still closed.
    manager()->cancelDelegateForURL(&a, url);
    EXPECT_TRUE(manager()->isDownloading(url));
    m_server->openGate();
    ASSERT_TRUE(idle(url));
    // A cancelled listener hears nothing at all, not even a failure.
    EXPECT_TRUE(a.events().empty());
    EXPECT_EQ(b.events().size(), 1u);
}

TEST_F(SHDownloadManagerTest, CancellingTheLastListenerCancelsTheRequest) {
    m_server->route("/gate", LocalHttpServer::gate(std::string(50000, 'c'), 4));
    const std::string url = m_server->url("/gate"), other = m_server->url("/other");
    m_server->route("/other", LocalHttpServer::reply(200, png(1, 1, 1, 2, 3)));
    Listener a, b;
    manager()->addDownloadURL(&a, url, "", 1);
    manager()->addDownloadURL(&b, url, "", 1);
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    // Both ways to cancel are used: a gives up this one URL, b gives up without naming one. After
    // the second call nobody is left, and the manager must report the URL as not downloading at
    // once, before another frame runs.
    manager()->cancelDelegateForURL(&a, url);
    manager()->cancelDelegate(&b);
    EXPECT_FALSE(manager()->isDownloading(url));
    m_server->openGate();
    // Waiting on the URL would prove nothing here, since it already counts as not downloading; the
    // live object count shows when the cancelled worker is really gone.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(a.events().empty());
    EXPECT_TRUE(b.events().empty());
    EXPECT_FALSE(std::filesystem::exists(cacheFile(url)));
    // The manager is free for the URL again.
    manager()->addDownloadURL(&a, other, "", 2);
    ASSERT_TRUE(idle(other));
    // Cancelling does not bar a listener for good: a hears about its next download, and the count
    // of one shows that nothing from the cancelled one came late.
    EXPECT_EQ(a.events().size(), 1u);
}

TEST_F(SHDownloadManagerTest, ReportsArriveOnWorkerThreadsNeverOnTheGLThread) {
    m_server->route("/ok", LocalHttpServer::reply(200, png(1, 1, 0, 0, 0)));
    const std::string url = m_server->url("/ok");
    // The flags are atomic because a worker writes them and the test thread reads them. The thread
    // id is taken when the object is built, on the thread that also runs the frames.
    struct ThreadListener : SHDownloadManagerDelegate {
        std::atomic<bool> onGL{false}, told{false};
        std::thread::id gl = std::this_thread::get_id();
        void downloadDidFail(const std::string&, int) override { note(); }
        void downloadDidFinish(const std::string&, const std::string&, int) override { note(); }
        void note() {
            // Stored before the told flag, so a reader that sees told also sees the thread result
            // belonging to that report.
            onGL = std::this_thread::get_id() == gl;
            told = true;
        }
    } listener;
    manager()->addDownloadURL(&listener, url, "", 0);
    ASSERT_TRUE(idle(url));
    // Checked first because onGL starts out false: with no report at all, the next check would
    // pass without meaning anything.
    EXPECT_TRUE(listener.told);
    EXPECT_FALSE(listener.onGL);
}

// Only a complete 200 whose body is a picture is a finished download; anything else fails for
// every listener and leaves nothing in the cache.
TEST_F(SHDownloadManagerTest, OnlyAWholePictureFinishes) {
    const std::string picture = png(6, 3, 255, 0, 0);
    m_server->route("/short", LocalHttpServer::shortBody(picture.substr(0, picture.size() - 10), picture.size()));
    m_server->route("/no-content", LocalHttpServer::reply(204, ""));
    m_server->route("/not-modified", LocalHttpServer::reply(304, ""));
    // Status 200 and a complete body, so it is the content alone that makes this one fail.
    m_server->route("/page", LocalHttpServer::reply(200, "<html><body>Welcome</body></html>"));
    // The reverse case: the body is the whole picture, so it is the 206 status alone that makes it
    // fail.
    m_server->route("/partial", LocalHttpServer::reply(206, picture));
    m_server->route("/picture", LocalHttpServer::reply(200, picture));
    const struct Case {
        const char* path;
        bool finishes;
    } cases[] = {{"/short", false},   {"/no-content", false}, {"/not-modified", false},
                 {"/page", false},    {"/partial", false},    {"/picture", true}};
    for (const Case& c : cases) {
        // Each path gives a different URL and so a different digest, which keeps one case's cache
        // file from being mistaken for another's.
        const std::string url = m_server->url(c.path);
        Listener listener;
        manager()->addDownloadURL(&listener, url, "", 6);
        ASSERT_TRUE(idle(url)) << c.path;
        const std::string told = c.finishes ? "finish " + url + " " + cacheFile(url) + " 6" : "fail " + url + " 6";
        EXPECT_EQ(listener.events(), std::vector<std::string>{told}) << c.path;
        EXPECT_EQ(std::filesystem::exists(cacheFile(url)), c.finishes) << c.path;
    }
    // Looks through the whole temp directory after all six cases, so a leftover from any of them
    // is counted.
    EXPECT_EQ(partFiles(), 0);
}

// The worker decodes the picture; the GL thread only turns its pixels into a texture, so it
// never reads the file again (here spoilt after the download to prove it).
TEST_F(SHDownloadManagerTest, PixelsNotFilesReachTheGLThread) {
    m_server->route("/pic", LocalHttpServer::reply(200, png(7, 5, 0, 255, 0)));
    const std::string url = m_server->url("/pic");
    Listener listener;
    manager()->addDownloadURL(&listener, url, "", 0);
    ASSERT_TRUE(idle(url));
    ASSERT_EQ(listener.events().size(), 1u);
    // The temporary stream is closed at the end of this statement, so the spoilt bytes are on disk
    // before the look-up below. If that look-up decoded the file, it would get no picture, and the
    // 7 by 5 size could not come back.
    std::ofstream(cacheFile(url), std::ios::binary | std::ios::trunc) << "spoilt";
    engine::Texture2D* texture = SHCacheManager::shareManager()->texture2DForURL(url.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 7);
    EXPECT_EQ(texture->getPixelsHigh(), 5);
}

TEST_F(SHDownloadManagerTest, CachedFileIsFoundByTheUrlsDigest) {
    const std::string picture = png(6, 3, 255, 0, 0);
    m_server->route("/pic", LocalHttpServer::reply(200, picture));
    const std::string url = m_server->url("/pic");
    Listener listener;
    manager()->addDownloadURL(&listener, url, "", 0);
    ASSERT_TRUE(idle(url));
    SHCacheManager* cache = SHCacheManager::shareManager();
    std::string data;
    ASSERT_TRUE(cache->getDataForKey(url.c_str(), data));
    EXPECT_EQ(data, picture);
    engine::Texture2D* texture = cache->texture2DForURL(url.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 6);
    // The same pointer, not merely an equal picture: the second look-up must not build another
    // texture.
    EXPECT_EQ(cache->texture2DForURL(url.c_str()), texture);  // the texture cache, under the key
    EXPECT_EQ(m_server->hits("/pic"), 1);
}

TEST_F(SHDownloadManagerTest, CacheFilesReadWriteDeleteAndDecode) {
    SHCacheManager* cache = SHCacheManager::shareManager();
    const char* url = "http://example.invalid/a?b=c";
    // Starts at a value that is not zero, so the check below shows that a miss resets the length
    // instead of leaving it alone.
    unsigned long length = 99;
    EXPECT_EQ(cache->getDataForKey(url, length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(cache->deleteDataForKey(url));
    ASSERT_TRUE(cache->writeDataForKey(url, std::string("not a picture")));
    // The caller owns this buffer and frees it with delete[]. Its size comes from length, so the
    // string is built with an explicit count and does not rely on a terminator.
    char* bytes = cache->getDataForKey(url, length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, length), "not a picture");
    delete[] bytes;
    EXPECT_EQ(cache->imageForUrl(url), nullptr);
    // A file that does not decode is not kept to fail again on every later look-up.
    EXPECT_FALSE(std::filesystem::exists(cache->fullFilePathForURL(url)));
    // The failed decode above has removed the file, so this look-up finds nothing either.
    EXPECT_EQ(cache->texture2DForURL(url), nullptr);

    // A JPEG is a picture like a PNG.
    ASSERT_TRUE(cache->writeDataForKey(url, testsupport::jpegBytes(5, 3, 10, 20, 30)));
    engine::Image* jpeg = cache->imageForUrl(url);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->getWidth(), 5);

    engine::Image* image = engine::Image::create();
    // 4 by 4 pixels of four bytes each make 64 bytes, all 200, alpha included. Reading back an
    // alpha of 255 therefore shows that the stored 200 was dropped on saving.
    std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    image->initWithRawData(4, 4, rgba);
    ASSERT_TRUE(cache->saveImageByUrl(image, url));
    engine::Image* back = cache->imageForUrl(url);
    ASSERT_NE(back, nullptr);
    // The JPEG under the same URL was 5 wide, so a width of 4 shows that saving replaced it.
    EXPECT_EQ(back->getWidth(), 4);
    EXPECT_EQ(back->pixel(0, 0)[3], 255);  // saved without alpha
    EXPECT_TRUE(cache->deleteDataForKey(url));
    EXPECT_EQ(cache->imageForUrl(url), nullptr);

    // Writing does not create missing directories, so it has to report failure here. TearDown puts
    // the former cache path back.
    cache->setCachePath(m_dir + "no/such/dir/");
    EXPECT_FALSE(cache->writeDataForKey(url, "x", 1));
}

}  // namespace

/*
 * Follows single requests from sendRequest() to their release, covering memory and file targets,
 * limits, redirects, POST fields and cancelling. Recorder collects the reports: a remote request
 * makes them on its worker thread, while a bundle URL is answered on the caller's thread before
 * sendRequest() returns. Gated routes keep a transfer in flight while a test acts on it. Requests
 * are reference counted and a running worker holds its own, so a test that reads a request after
 * its worker may have ended has to hold a reference too.
 */
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "game/net/SHHttpRequest.h"

using namespace SHSupports;

namespace {

// Records every report with the thread it came on; read it from the test thread.
class Recorder : public SHHttpRequestDelegate {
public:
    void requestDidFailed(SHHttpRequest* r) override { add("failed", r); }
    // The body is copied during the report, because the request may be gone by the time the test
    // looks. Body and event are stored under one lock, so whoever sees "finished" also finds the
    // body.
    void requestDidFinished(SHHttpRequest* r) override {
        std::lock_guard lock(m_mutex);
        m_body = r->getResponseData();
        m_events.push_back("finished");
        m_threads.push_back(std::this_thread::get_id());
    }
    void requestDidStarted(SHHttpRequest* r) override { add("started", r); }
    // Progress is kept out of m_events. Its number of reports varies, and tests compare the events
    // exactly, for example with "started", "finished".
    void progressDidChanged(SHHttpRequest* r) override {
        std::lock_guard lock(m_mutex);
        m_progress.push_back(r->getCurrentProgress());
        m_threads.push_back(std::this_thread::get_id());
    }

    std::vector<std::string> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // "finished" or "failed" once the request ended, else "".
    std::string outcome() {
        // Returns the first ending found, so a second one would go unnoticed here. Tests that need
        // exactly one ending compare events() instead.
        std::lock_guard lock(m_mutex);
        for (auto& e : m_events)
            if (e == "finished" || e == "failed") return e;
        return "";
    }
    std::vector<double> progress() {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }
    std::string body() {
        std::lock_guard lock(m_mutex);
        return m_body;
    }

private:
    void add(const char* e, SHHttpRequest*) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
        m_threads.push_back(std::this_thread::get_id());
    }
    // Guards the four containers below: workers write them while the test thread polls through the
    // getters.
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<double> m_progress;
    std::vector<std::thread::id> m_threads;
    std::string m_body;
};

class SHHttpRequestTest : public NetFixture {
protected:
    // Sends a request for url and waits until its worker has ended and been released.
    std::string fetch(const std::string& url, Recorder& rec, unsigned timeout = 0, std::size_t cap = 0) {
        // The pointer is not used after settled(), as the request may have been released by then;
        // the result comes from rec alone.
        SHHttpRequest* request = SHHttpRequest::requestWithURL(url.c_str(), &rec);
        request->setTimeout(timeout);
        if (cap) {
            // The limits are read, changed in one field and set again, so the others keep their
            // values. A cap of 0 skips this and leaves the request's own limit.
            SHHttpLimits limits = request->getLimits();
            limits.maxMemoryBytes = cap;
            request->setLimits(limits);
        }
        EXPECT_TRUE(request->sendRequest());
        EXPECT_TRUE(settled()) << url;
        return rec.outcome();
    }
};

TEST_F(SHHttpRequestTest, BundleUrlReadsThePackagedFileBeforeSendReturns) {
    packFile("img/a.png", "picture bytes");
    Recorder rec;
    // Held by a RefPtr because the request is read again after it has ended.
    engine::RefPtr<SHHttpRequest> request = SHHttpRequest::requestWithURL("bundle://img/a.png", &rec);
    request->sendRequest();
    // No frame has run since the send, so the report came from inside sendRequest(). A bundle read
    // reports no "started".
    EXPECT_EQ(rec.events(), std::vector<std::string>{"finished"});
    EXPECT_EQ(request->getResponseData(), "picture bytes");
    EXPECT_EQ(rec.threads().at(0), std::this_thread::get_id());
    EXPECT_FALSE(request->isRunning());
}

TEST_F(SHHttpRequestTest, BundleNamesCannotLeaveTheAssetPack) {
    // A file one level above the extra asset directory, which "../" would reach.
    std::ofstream(m_dir + "secret.txt") << "secret";
    packFile("empty.txt", "");
    // The first five names try to leave the pack, by "..", by an absolute path or by backslashes.
    // The others are a missing file, an empty file and an empty name. All must end alike, with one
    // "failed" and no body, so an empty packaged file counts as a failure too.
    const std::string urls[] = {"bundle://../secret.txt", "bundle://img/../../secret.txt", "bundle://..",
                                "bundle://" + m_dir + "secret.txt", "bundle://img\\..\\..\\secret.txt",
                                "bundle://missing.txt", "bundle://empty.txt", "bundle://"};
    for (const std::string& url : urls) {
        Recorder rec;
        engine::RefPtr<SHHttpRequest> request = SHHttpRequest::requestWithURL(url.c_str(), &rec);
        request->sendRequest();
        EXPECT_EQ(rec.events(), std::vector<std::string>{"failed"}) << url;
        EXPECT_EQ(request->getResponseData(), "") << url;
    }
    EXPECT_EQ(SHHttpRequest::localNetworkFile("bundle://img/a.png"), "img/a.png");
    // This path would resolve to "b" inside the pack, yet the result is empty: the name is turned
    // down for its "..", not for where it leads.
    EXPECT_EQ(SHHttpRequest::localNetworkFile("bundle://a/../b"), "");
    // The scheme is matched with its case, so a capital B makes this an ordinary URL.
    EXPECT_FALSE(SHHttpRequest::isLocalNetworkUrl("Bundle://img/a.png"));
}

TEST_F(SHHttpRequestTest, RemoteRequestWithoutListenerIsNotStarted) {
    m_server->route("/ok", LocalHttpServer::reply(200, "hello"));
    SHHttpRequest* request = SHHttpRequest::requestWithURL(m_server->url("/ok").c_str(), nullptr);
    EXPECT_FALSE(request->sendRequest());
    EXPECT_FALSE(request->isRunning());
    // Gives a request that was wrongly started some time to reach the server before the hits are
    // counted.
    runFrames(2);
    EXPECT_EQ(m_server->hits("/ok"), 0);
}

TEST_F(SHHttpRequestTest, SuccessReportsStartProgressAndBodyOnTheWorker) {
    m_server->route("/ok", LocalHttpServer::reply(200, "hello"));
    Recorder rec;
    ASSERT_EQ(fetch(m_server->url("/ok"), rec), "finished");
    EXPECT_EQ(rec.events(), (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(rec.body(), "hello");
    for (auto id : rec.threads()) EXPECT_NE(id, std::this_thread::get_id());
    // Stops the test here if there was no progress, since back() on an empty vector is undefined.
    ASSERT_FALSE(rec.progress().empty());
    EXPECT_DOUBLE_EQ(rec.progress().back(), 1.0);
}

TEST_F(SHHttpRequestTest, OutcomesOfTroubledTransfers) {
    m_server->route("/ok", LocalHttpServer::reply(200, "hello"));
    m_server->route("/missing", LocalHttpServer::reply(404, "not here"));
    m_server->route("/hang", LocalHttpServer::hanging());
    m_server->route("/moved", LocalHttpServer::redirect("/ok"));
    m_server->route("/to-file", LocalHttpServer::redirect("file:///etc/hostname"));
    m_server->route("/endless", LocalHttpServer::endlessBody());
    // With this body of 5000 bytes a cap of 4999 fails and a cap of 5000 succeeds, so the cap
    // itself is still allowed.
    m_server->route("/big", LocalHttpServer::reply(200, std::string(5000, 'b')));
    // Announces 1073741824 bytes against a cap of 100000 and then sends nothing, so the refusal
    // has to come from the header alone.
    m_server->route("/claims-big", LocalHttpServer::stallAfterHeaders(1u << 30));
    const std::string refused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/x";
    struct Case {
        std::string url;
        unsigned timeout;
        std::string outcome;
        std::string body;
        // Rows that leave this out get 0, which makes fetch() keep the request's own limit.
        std::size_t cap = 0;
    } cases[] = {
        // Into memory never past the cap: a body that never ends, one just over it, and one
        // whose announced length is over it (refused before a byte arrives).
        {m_server->url("/endless"), 0, "failed", "", 100000},
        {m_server->url("/big"), 0, "failed", "", 4999},
        {m_server->url("/big"), 0, "finished", std::string(5000, 'b'), 5000},
        {m_server->url("/claims-big"), 0, "failed", "", 100000},
        // An HTTP error status is a finished transfer; its body is delivered as it is.
        {m_server->url("/missing"), 0, "finished", "not here"},
        {refused, 0, "failed", ""},
        {m_server->url("/hang"), 1, "failed", ""},
        {m_server->url("/moved"), 0, "finished", "hello"},
        // Only http and https, asked for or redirected to.
        {m_server->url("/to-file"), 0, "failed", ""},
        {"file:///etc/hostname", 0, "failed", ""},
        {"ftp://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/", 0, "failed", ""},
    };
    for (auto& c : cases) {
        Recorder rec;
        EXPECT_EQ(fetch(c.url, rec, c.timeout, c.cap), c.outcome) << c.url;
        // Recorder stores a body only on "finished", so after a failure this compares the string
        // it started with.
        EXPECT_EQ(rec.body(), c.body) << c.url;
    }
}

TEST_F(SHHttpRequestTest, ProgressRisesToOneOverASlowBody) {
    // The body goes out in 4 pieces of 1000 bytes, 30 ms apart, so progress can be seen on the
    // way, such as 1000 / 4000 = 0.25 after the first piece.
    m_server->route("/slow", LocalHttpServer::slow(std::string(4000, 'x'), 4, 30));
    Recorder rec;
    ASSERT_EQ(fetch(m_server->url("/slow"), rec), "finished");
    std::vector<double> p = rec.progress();
    ASSERT_FALSE(p.empty());
    // Equal neighbours are allowed: progress may be reported twice at the same value, but must not
    // fall.
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1], p[i]);
    EXPECT_DOUBLE_EQ(p.back(), 1.0);
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](double v) { return v > 0 && v < 1; }));
}

TEST_F(SHHttpRequestTest, FileTargetIsWrittenWholeOrNotAtAll) {
    m_server->route("/ok", LocalHttpServer::reply(200, "file body"));
    const std::string target = m_dir + "out.bin";
    // An empty expected string marks the refused connection, after which no file may exist.
    for (auto [url, expected] : {std::pair{m_server->url("/ok"), std::string("file body")},
                                 std::pair{"http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()), std::string()}}) {
        // Without this the second round would find the file written by the first. Removing a file
        // that is not there is no error.
        std::filesystem::remove(target);
        Recorder rec;
        SHHttpRequest* request = SHHttpRequest::requestWithURL(url.c_str(), &rec);
        request->setFileSavePath(target);
        request->sendRequest();
        ASSERT_TRUE(settled());
        EXPECT_EQ(std::filesystem::exists(target), !expected.empty()) << url;
        if (!expected.empty()) {
            EXPECT_EQ(readFile(target), expected);
        }
        EXPECT_EQ(partFiles(), 0);
        EXPECT_EQ(rec.body(), "");  // nothing went to memory
    }
    // A directory that does not exist: the file cannot be opened.
    Recorder rec;
    SHHttpRequest* request = SHHttpRequest::requestWithURL(m_server->url("/ok").c_str(), &rec);
    request->setFileSavePath(m_dir + "no/such/dir/file");
    request->sendRequest();
    ASSERT_TRUE(settled());
    EXPECT_EQ(rec.events(), (std::vector<std::string>{"started", "failed"}));
    // The one hit is from the successful round above. The open failed before the server was
    // contacted, though "started" had already been reported.
    EXPECT_EQ(m_server->hits("/ok"), 1);
}

TEST_F(SHHttpRequestTest, PostSendsEscapedFieldsJoinedByAmpersand) {
    m_server->route("/form", LocalHttpServer::reply(200, "ok"));
    Recorder rec;
    SHHttpRequest* request = SHHttpRequest::requestWithURL(m_server->url("/form").c_str(), &rec);
    // The space becomes %20 and the ampersand %26, so an ampersand inside a value cannot be taken
    // for the one that joins two fields.
    request->putPostField("user", "a b&c");
    EXPECT_EQ(request->getPostData(), "user=a%20b%26c");
    request->putPostField("n", "1");
    // Fields may be added before the request is switched to POST; they are sent in the order they
    // were put.
    request->setIsPostMethod(true);
    request->sendRequest();
    ASSERT_TRUE(settled());
    EXPECT_EQ(rec.outcome(), "finished");
    EXPECT_EQ(m_server->lastBody("/form"), "user=a%20b%26c&n=1");
}

TEST_F(SHHttpRequestTest, SendingAgainWhileRunningDoesNothing) {
    m_server->route("/gate", LocalHttpServer::gate(std::string(1000, 'g'), 2));
    Recorder rec;
    SHHttpRequest* request = SHHttpRequest::requestWithURL(m_server->url("/gate").c_str(), &rec);
    EXPECT_TRUE(request->sendRequest());
    // The request is now held at the gate, so the second send is certain to meet a running worker.
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    // Said no to, and the listener is told nothing for it: one answer for one request.
    EXPECT_FALSE(request->sendRequest());
    EXPECT_TRUE(request->isRunning());
    m_server->openGate();
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_server->hits("/gate"), 1);
    EXPECT_EQ(rec.events(), (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(rec.body(), std::string(1000, 'g'));
}

TEST_F(SHHttpRequestTest, CancelDuringTransferStopsItSilently) {
    m_server->route("/gate", LocalHttpServer::gate(std::string(100000, 'g'), 4));
    for (bool intoFile : {false, true}) {
        // The first round leaves the gate open. It must be shut again, or the second transfer
        // could finish before the cancel.
        m_server->closeGate();
        Recorder rec;
        SHHttpRequest* request = SHHttpRequest::requestWithURL(m_server->url("/gate").c_str(), &rec);
        // The request is used after its worker has ended, when the worker's own reference no
        // longer keeps it alive.
        request->retain();
        if (intoFile) request->setFileSavePath(m_dir + "cancelled.bin");
        request->sendRequest();
        ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
        request->cancelRequest();
        // Sending while the cancelled worker winds down must not revive it, and says so.
        EXPECT_FALSE(request->sendRequest());
        m_server->openGate();
        // cancelRequest() does not wait for the worker, so the test polls until the request has
        // become idle.
        ASSERT_TRUE(pumpUntil([&] { return !request->isRunning(); }));
        // "started" may or may not have come before the cancel; nothing else may come at all.
        const std::vector<std::string> events = rec.events();
        EXPECT_LE(events.size(), 1u);
        for (const std::string& e : events) EXPECT_EQ(e, "started");
        EXPECT_FALSE(std::filesystem::exists(m_dir + "cancelled.bin"));
        EXPECT_EQ(partFiles(), 0);
        // Once wound down it is idle again: a new send runs a new transfer.
        if (!intoFile) {
            Recorder again;
            // A fresh listener keeps the new transfer's reports apart from those of the cancelled
            // one. The gate is already open, so this transfer runs straight through.
            request->setDelegate(&again);
            EXPECT_TRUE(request->sendRequest());
            ASSERT_TRUE(pumpUntil([&] { return again.outcome() == "finished"; }));
            // The report is made before the worker ends, so "finished" alone does not mean idle.
            // The worker must be done before the listener goes out of scope.
            ASSERT_TRUE(pumpUntil([&] { return !request->isRunning(); }));
        }
        // Pairs with the retain() above. It comes before settled(), which also waits for the
        // request to be released.
        request->release();
        ASSERT_TRUE(settled());
    }
}

TEST_F(SHHttpRequestTest, RequestDroppedByItsOwnerLivesUntilItsWorkerEnds) {
    m_server->route("/gate", LocalHttpServer::gate("late", 2));
    Recorder rec;
    // The test keeps no pointer at all, so nothing below can touch the request except through rec.
    SHHttpRequest::requestWithURL(m_server->url("/gate").c_str(), &rec)->sendRequest();
    ASSERT_TRUE(pumpUntil([&] { return m_server->waiting() == 1; }));
    // The autorelease pool has drained by now; only the worker holds the request.
    EXPECT_GT(engine::Ref::liveObjectCount(), m_liveAtStart);
    m_server->openGate();
    ASSERT_TRUE(settled());
    EXPECT_EQ(rec.outcome(), "finished");
    EXPECT_EQ(rec.body(), "late");
}

}  // namespace

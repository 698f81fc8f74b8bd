#pragma once
// One HTTP(S) GET or form POST on a worker thread of its own, into memory or into a file.
// "bundle://name" URLs read a packaged file instead, at once, on the caller's thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "game/net/SHThread.h"

namespace SHSupports {

class SHHttpRequest;

// How long and how much one transfer may take. Times in milliseconds, 0 meaning no limit.
struct SHHttpLimits {
    // Reaching the server.
    long connectMs = 15000;
    // No byte in either direction for this long once connected: the peer is gone. This is
    // what ends a dead transfer; slow ones that keep moving are left alone.
    long stallMs = 10000;
    // The whole transfer: only a backstop for one that keeps trickling for ever.
    long timeoutMs = 10 * 60 * 1000;
    // A body larger than this fails instead of growing the process (into memory, or a file).
    std::size_t maxMemoryBytes = 16u << 20;
    std::size_t maxFileBytes = 16u << 20;
};

// Remote results arrive on the worker thread: hand them to the GL thread
// (engine::Director::runOnGLThread) before touching nodes or textures, and do not call the
// request's setDelegate/cancelRequest from inside these.
class SHHttpRequestDelegate {
public:
    virtual ~SHHttpRequestDelegate() = default;
    virtual void requestDidFailed(SHHttpRequest* request) = 0;
    virtual void requestDidFinished(SHHttpRequest* request) = 0;
    virtual void requestDidStarted(SHHttpRequest*) {}
    // getCurrentProgress() holds the new fraction (unchanged while the size is unknown).
    virtual void progressDidChanged(SHHttpRequest*) {}
};

class SHHttpRequest : public SHThread {
public:
    static constexpr const char* preFixLocalURL = "bundle://";

    // A request for url reporting to listener (not owned); autoreleased.
    static SHHttpRequest* requestWithURL(const char* url, SHHttpRequestDelegate* listener);
    bool initWithURL(const char* url, SHHttpRequestDelegate* listener);
    bool init(const char* url, SHHttpRequestDelegate* listener);
    ~SHHttpRequest() override;

    virtual bool getIsPostMethod() const { return m_bIsPostMethod; }
    virtual void setIsPostMethod(bool post) { m_bIsPostMethod = post; }
    virtual double getCurrentProgress() const { return m_dCurrentProgress.load(); }
    virtual void setCurrentProgress(double progress) { m_dCurrentProgress.store(progress); }
    // Whole-transfer limit in seconds; 0 means none (a stalled transfer still ends).
    virtual unsigned getTimeout() const { return unsigned(m_limits.timeoutMs / 1000); }
    virtual void setTimeout(unsigned seconds) { m_limits.timeoutMs = long(seconds) * 1000; }
    // Connection limit in seconds; 0 means libcurl's default.
    virtual unsigned getConnectTimeout() const { return unsigned(m_limits.connectMs / 1000); }
    virtual void setConnectTimeout(unsigned seconds) { m_limits.connectMs = long(seconds) * 1000; }
    // Every limit at once; read when the request is sent.
    const SHHttpLimits& getLimits() const { return m_limits; }
    void setLimits(const SHHttpLimits& limits) { m_limits = limits; }
    virtual const std::string& getRequestURL() const { return m_strRequestURL; }
    virtual void setRequestURL(const std::string& url) { m_strRequestURL = url; }
    virtual const std::string& getPostData() const { return m_strPostData; }
    virtual void setPostData(const std::string& data) { m_strPostData = data; }
    // When set, the body goes to this file (written beside it and renamed when complete).
    virtual const std::string& getFileSavePath() const { return m_strFileSavePath; }
    virtual void setFileSavePath(const std::string& path) { m_strFileSavePath = path; }
    virtual SHHttpRequestDelegate* getDelegate() const { return m_pDelegate; }
    // Safe from the GL thread at any time; waits for a listener call in progress to return.
    virtual void setDelegate(SHHttpRequestDelegate* listener);

    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }
    // The body received into memory; read it from requestDidFinished or after it.
    const std::string& getResponseData() const { return m_strResponseData; }
    // The last HTTP status (0 before a reply or for bundle files). 404 still counts as finished.
    long getResponseCode() const { return m_nResponseCode.load(); }
    // True while a worker thread runs for this request, cancelled or not.
    bool isRunning() const;

    // Appends name=value (value escaped) to the post data, joined by "&".
    void putPostField(const char* name, const char* value);
    // Starts the request. True when the listener will hear (or, for a bundle file or a worker
    // that could not start, has already heard) exactly one outcome. False when nothing was
    // done and nothing will be reported: no listener, or a worker for this request still runs
    // (also one that was cancelled and has not wound down yet).
    bool sendRequest();
    // Stops reporting; the worker ends within a fraction of a second.
    void cancelRequest();

    // Cancels every running worker and waits up to budget for all of them to end and be
    // joined; call it on the GL thread at shut-down, before the director goes. Returns how
    // many did not end in time (those are left detached and logged).
    static int stopAllWorkers(std::chrono::milliseconds budget);
    // Workers started and not yet ended, for tests and logs.
    static int runningWorkers();
    // Runs a short piece of work (a decode) on a worker thread of its own, counted and joined
    // with the requests' workers by stopAllWorkers (it cannot be cancelled, so keep it bounded).
    // Where there are no threads (the web edition) it runs at once. False when no thread could
    // be started (nothing ran).
    static bool runInBackground(std::function<void()> work);

    static bool isLocalNetworkUrl(const std::string& url);
    // The packaged file name after "bundle://"; "" (logged) for names that could leave the
    // asset pack: absolute paths, ".." parts, backslashes, NULs.
    static std::string localNetworkFile(const std::string& url);

private:
    friend struct WebFetch;
    struct Job;
    void runWorker(const Job& job);
    void endWorker();
    long transfer(void* curl, const Job& job);
    // Counts n more body bytes against the cap; false (stop) when over it or cancelled.
    bool takeBytes(std::size_t n);
    bool reportUnlessCancelled(void (SHHttpRequestDelegate::*event)(SHHttpRequest*));
    static std::size_t writeToMemory(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

    std::thread::id m_hThread;  // the running worker; default (none) when idle or cancelled
    int m_nTag = 0;
    std::FILE* m_pFile = nullptr;
    std::string m_strResponseData;
    std::atomic<bool> m_bCancelled{false};
    mutable std::mutex m_mutex;
    bool m_bIsPostMethod = false;
    std::atomic<double> m_dCurrentProgress{0};
    SHHttpLimits m_limits;
    // Written by the worker's write callbacks only.
    std::size_t m_nBodyBytes = 0;
    std::size_t m_nBodyCap = 0;
    bool m_bTooLarge = false;
    std::string m_strRequestURL;
    std::string m_strPostData;
    std::string m_strFileSavePath;
    SHHttpRequestDelegate* m_pDelegate = nullptr;
    bool m_bWorkerAlive = false;  // unlike m_hThread, cleared only by the worker itself
    std::atomic<long> m_nResponseCode{0};
    std::string m_strSentBody;  // the web build's POST body, kept while its fetch runs

    static std::mutex m_mutexSync;
};

}  // namespace SHSupports

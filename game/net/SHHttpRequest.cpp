#include "game/net/SHHttpRequest.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#else
#include <curl/curl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/net/SHUrlEncoding.h"

namespace SHSupports {

std::mutex SHHttpRequest::m_mutexSync;

// What the worker reads, copied on the GL thread so later setter calls cannot race with it.
struct SHHttpRequest::Job {
    std::string url;
    std::string postData;
    std::string savePath;
    bool post = false;
    SHHttpLimits limits;
};

namespace {

constexpr long kMaxRedirects = 5;
// The transfer's result when it ended for want of progress (beyond every CURLcode).
constexpr long kStalled = 10000;
// How often a worker looks at its cancel flag and its stall clock while the socket is quiet.
constexpr int kPollMs = 50;

// Every worker thread, so shut-down can cancel and join them. Entries stay in the list until
// joined; the list is never destroyed (a detached straggler may still mark its entry).
struct Worker {
    std::thread thread;
    SHHttpRequest* request = nullptr;  // valid while !done: the worker holds a reference
    bool done = false;
};
struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Worker> list;

    // Joins the threads that have ended; with the mutex held.
    void reapLocked() {
        for (auto it = list.begin(); it != list.end();) {
            if (it->done && it->thread.joinable()) it->thread.join();
            if (it->done) it = list.erase(it);
            else ++it;
        }
    }
};
Workers& workers() {
    static Workers* all = new Workers();
    return *all;
}

bool unsafeBundleName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

SHHttpRequest* SHHttpRequest::requestWithURL(const char* url, SHHttpRequestDelegate* listener) {
    return engine::makeAutoreleased<SHHttpRequest>(url, listener);
}

bool SHHttpRequest::initWithURL(const char* url, SHHttpRequestDelegate* listener) {
    m_strRequestURL = url ? url : "";
    m_pDelegate = listener;
    return true;
}

bool SHHttpRequest::init(const char* url, SHHttpRequestDelegate* listener) { return initWithURL(url, listener); }

SHHttpRequest::~SHHttpRequest() = default;

void SHHttpRequest::setDelegate(SHHttpRequestDelegate* listener) {
    std::lock_guard lock(m_mutex);
    m_pDelegate = listener;
}

bool SHHttpRequest::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_bWorkerAlive;
}

void SHHttpRequest::putPostField(const char* name, const char* value) {
    if (!m_strPostData.empty()) m_strPostData += "&";
    m_strPostData += name ? name : "";
    m_strPostData += "=";
    m_strPostData += SHUrlEncoding::encoding(value ? value : "");
}

bool SHHttpRequest::isLocalNetworkUrl(const std::string& url) { return url.rfind(preFixLocalURL, 0) == 0; }

std::string SHHttpRequest::localNetworkFile(const std::string& url) {
    if (!isLocalNetworkUrl(url)) return {};
    std::string name = url.substr(std::char_traits<char>::length(preFixLocalURL));
    if (unsafeBundleName(name)) {
        engine::logOnce("net.bundle." + name, "net: refusing packaged name outside the assets: %s", name.c_str());
        return {};
    }
    return name;
}

#ifdef __EMSCRIPTEN__
// One emscripten_fetch per request, in memory; the request holds a reference until it ends.
// The browser keeps its own connect and stall rules; the whole-transfer limit and the body caps
// are the request's.
struct WebFetch {
    static void start(SHHttpRequest* r) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, r->m_bIsPostMethod ? "POST" : "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = unsigned(std::max(0L, r->m_limits.timeoutMs));
        static const char* const formHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
        r->m_strSentBody = r->m_strPostData;
        if (r->m_bIsPostMethod && !r->m_strSentBody.empty()) {
            attr.requestData = r->m_strSentBody.data();
            attr.requestDataSize = r->m_strSentBody.size();
            attr.requestHeaders = formHeaders;
        }
        attr.userData = r;
        attr.onsuccess = &WebFetch::done;
        attr.onerror = &WebFetch::done;
        attr.onprogress = &WebFetch::progress;
        r->retain();
        r->m_bWorkerAlive = true;
        r->m_bTooLarge = false;
        r->m_nBodyCap = r->m_strFileSavePath.empty() ? r->m_limits.maxMemoryBytes : r->m_limits.maxFileBytes;
        if (!r->reportUnlessCancelled(&SHHttpRequestDelegate::requestDidStarted)) {
            finish(r, nullptr);
            return;
        }
        if (!emscripten_fetch(&attr, r->m_strRequestURL.c_str())) {
            engine::log("net: could not start a fetch for %s", r->m_strRequestURL.c_str());
            r->reportUnlessCancelled(&SHHttpRequestDelegate::requestDidFailed);
            finish(r, nullptr);
        }
    }

    static bool overCap(SHHttpRequest* r, uint64_t bytes) { return r->m_nBodyCap && bytes > r->m_nBodyCap; }

    static void progress(emscripten_fetch_t* f) {
        auto* r = static_cast<SHHttpRequest*>(f->userData);
        if (overCap(r, std::max<uint64_t>(f->totalBytes, f->dataOffset + f->numBytes))) r->m_bTooLarge = true;
        if (r->m_bCancelled || !r->m_pDelegate || f->totalBytes == 0) return;
        r->setCurrentProgress(double(f->dataOffset + f->numBytes) / double(f->totalBytes));
        r->m_pDelegate->progressDidChanged(r);
    }

    static void done(emscripten_fetch_t* f) {
        auto* r = static_cast<SHHttpRequest*>(f->userData);
        r->m_nResponseCode = long(f->status);
        // Any HTTP reply counts as finished, as in the native build; status 0 is no reply at all.
        bool ok = f->status != 0 && f->readyState == 4;
        if (ok && (r->m_bTooLarge || overCap(r, f->numBytes))) {
            engine::log("net: %s is larger than %zu bytes", r->m_strRequestURL.c_str(), r->m_nBodyCap);
            ok = false;
        }
        if (ok && !r->m_bCancelled) {
            if (r->m_strFileSavePath.empty()) {
                r->m_strResponseData.assign(f->data, std::size_t(f->numBytes));
            } else {
                const std::string part = r->m_strFileSavePath + ".part";
                std::FILE* out = std::fopen(part.c_str(), "wb");
                ok = out && std::fwrite(f->data, 1, std::size_t(f->numBytes), out) == std::size_t(f->numBytes);
                if (out) ok = std::fclose(out) == 0 && ok;
                ok = ok && std::rename(part.c_str(), r->m_strFileSavePath.c_str()) == 0;
                if (!ok) {
                    std::remove(part.c_str());
                    engine::log("net: cannot write %s", r->m_strFileSavePath.c_str());
                }
            }
        }
        if (f->status == 0) engine::log("net: %s failed: no reply", r->m_strRequestURL.c_str());
        r->reportUnlessCancelled(ok ? &SHHttpRequestDelegate::requestDidFinished
                                    : &SHHttpRequestDelegate::requestDidFailed);
        finish(r, f);
    }

    static void finish(SHHttpRequest* r, emscripten_fetch_t* f) {
        if (f) emscripten_fetch_close(f);
        r->m_bWorkerAlive = false;
        r->release();
    }
};
#endif

bool SHHttpRequest::sendRequest() {
    {
        std::lock_guard lock(m_mutex);
        // A worker that is still winding down after a cancel must stay cancelled: clearing the
        // flag or the body under it would let it report into the new request.
        if (m_bWorkerAlive) {
            engine::log("net: %s is still running, not sent again", m_strRequestURL.c_str());
            return false;
        }
        m_bCancelled = false;
        m_strResponseData.clear();
        m_nResponseCode = 0;
    }

    if (isLocalNetworkUrl(m_strRequestURL)) {
        const std::string name = localNetworkFile(m_strRequestURL);
        std::optional<std::string> data;
        if (!name.empty()) {
            const std::string path = engine::FileUtils::instance().fullPathForFilename(name);
            if (!path.empty()) data = engine::FileUtils::instance().getStringFromFile(path);
        }
        if (!m_pDelegate) return false;
        if (data && !data->empty()) {
            m_strResponseData = std::move(*data);
            m_pDelegate->requestDidFinished(this);
        } else {
            m_pDelegate->requestDidFailed(this);
        }
        return true;
    }

#ifdef __EMSCRIPTEN__
    // The browser has no threads here: the fetch runs on its own and reports on this thread.
    if (!m_pDelegate) return false;
    WebFetch::start(this);
    return true;
#else
    auto job = std::make_shared<Job>();
    job->url = m_strRequestURL;
    job->postData = m_strPostData;
    job->savePath = m_strFileSavePath;
    job->post = m_bIsPostMethod;
    job->limits = m_limits;

    std::unique_lock lock(m_mutex);
    if (!m_pDelegate || m_bWorkerAlive) return false;
    retain();  // the worker's reference, given back on the GL thread when it ends
    m_bWorkerAlive = true;
    // Not under m_mutex: stopAllWorkers takes the list's lock first and then a request's.
    lock.unlock();
    Workers& all = workers();
    std::unique_lock listLock(all.mutex);
    all.reapLocked();
    Worker& entry = all.list.emplace_back();
    entry.request = this;
    try {
        entry.thread = std::thread([this, job, &entry] {
            runWorker(*job);
            endWorker();
            {
                std::lock_guard ended(workers().mutex);
                entry.done = true;
            }
            workers().ended.notify_all();
            // The last touch of this object from the worker.
            releaseOnGLThread(this);
        });
        const std::thread::id id = entry.thread.get_id();
        listLock.unlock();
        std::lock_guard relock(m_mutex);
        // The worker may have ended already; only a live one is recorded.
        if (m_bWorkerAlive) m_hThread = id;
        return true;
    } catch (const std::system_error&) {
        all.list.pop_back();
        listLock.unlock();
        lock.lock();
        m_bWorkerAlive = false;
        engine::log("net: could not start a worker for %s", m_strRequestURL.c_str());
        SHHttpRequestDelegate* listener = m_pDelegate;
        lock.unlock();
        if (listener) listener->requestDidFailed(this);
        release();
        return true;
    }
#endif
}

int SHHttpRequest::stopAllWorkers(std::chrono::milliseconds budget) {
    Workers& all = workers();
    std::vector<SHHttpRequest*> running;
    {
        std::lock_guard lock(all.mutex);
        for (Worker& w : all.list)
            if (!w.done) running.push_back(w.request);
    }
    // Requests are released on this (the GL) thread only, so each of these is still alive.
    for (SHHttpRequest* request : running)
        if (request) request->cancelRequest();
    std::unique_lock lock(all.mutex);
    const auto deadline = std::chrono::steady_clock::now() + budget;
    all.ended.wait_until(lock, deadline, [&] {
        for (Worker& w : all.list)
            if (!w.done) return false;
        return true;
    });
    int left = 0;
    for (Worker& w : all.list) {
        if (w.done) continue;
        ++left;
        if (w.thread.joinable()) w.thread.detach();
    }
    all.reapLocked();
    if (left) engine::log("net: %d worker(s) did not stop in time and were left running", left);
    return left;
}

bool SHHttpRequest::runInBackground(std::function<void()> work) {
#ifdef __EMSCRIPTEN__
    work();
    return true;
#else
    Workers& all = workers();
    std::lock_guard listLock(all.mutex);
    all.reapLocked();
    Worker& entry = all.list.emplace_back();
    try {
        entry.thread = std::thread([work = std::move(work), &entry] {
            work();
            {
                std::lock_guard ended(workers().mutex);
                entry.done = true;
            }
            workers().ended.notify_all();
        });
        return true;
    } catch (const std::system_error&) {
        all.list.pop_back();
        engine::log("net: could not start a worker");
        return false;
    }
#endif
}

int SHHttpRequest::runningWorkers() {
    Workers& all = workers();
    std::lock_guard lock(all.mutex);
    int n = 0;
    for (Worker& w : all.list) n += !w.done;
    return n;
}

void SHHttpRequest::cancelRequest() {
    std::lock_guard lock(m_mutex);
    m_hThread = {};
    m_bCancelled = true;
}

bool SHHttpRequest::reportUnlessCancelled(void (SHHttpRequestDelegate::*event)(SHHttpRequest*)) {
    std::lock_guard lock(m_mutex);
    if (m_bCancelled) return false;
    if (m_pDelegate) (m_pDelegate->*event)(this);
    return true;
}

void SHHttpRequest::endWorker() {
    std::lock_guard lock(m_mutex);
    m_hThread = {};
    m_bWorkerAlive = false;
}

#ifndef __EMSCRIPTEN__
void SHHttpRequest::runWorker(const Job& job) {
    if (!reportUnlessCancelled(&SHHttpRequestDelegate::requestDidStarted)) return;

    m_strResponseData.clear();
    // The body goes beside the target and replaces it only when complete, so a reader of the
    // target (the cache) never sees half a file and a failed transfer leaves no wrong one.
    // The name is unique per worker: a cancelled worker still winding down must not remove the
    // part file of the next download of the same URL. The process id lets a later run tell the
    // part files of a killed run from those of a live one.
    static std::atomic<unsigned> s_part{0};
    const std::string partPath =
        job.savePath.empty() ? std::string()
                             : job.savePath + ".part" + std::to_string(getpid()) + "-" + std::to_string(++s_part);
    if (!partPath.empty()) {
        m_pFile = std::fopen(partPath.c_str(), "wb");
        if (!m_pFile) {
            engine::log("net: cannot write %s", partPath.c_str());
            reportUnlessCancelled(&SHHttpRequestDelegate::requestDidFailed);
            return;
        }
    }
    m_nBodyBytes = 0;
    m_nBodyCap = m_pFile ? job.limits.maxFileBytes : job.limits.maxMemoryBytes;
    m_bTooLarge = false;

    CURL* curl = nullptr;
    {
        std::lock_guard sync(m_mutexSync);
        static bool initialised = false;
        if (!initialised) initialised = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
        if (initialised) curl = curl_easy_init();
    }

    long result = CURLE_FAILED_INIT;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.limits.timeoutMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.limits.connectMs);
        // Refused up front when the announced length is already too large.
        if (m_nBodyCap) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_nBodyCap));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Only the web: no file://, ftp://, gopher:// ... neither asked for nor reached by a redirect.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // The URL is handed over as data; nothing here goes through a shell.
        curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, m_pFile ? &SHHttpRequest::writeToFile : &SHHttpRequest::writeToMemory);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &SHHttpRequest::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        if (job.post && !job.postData.empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(job.postData.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.postData.c_str());
        }
        result = transfer(curl, job);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        m_nResponseCode = status;
    }

    bool fileOk = true;
    if (m_pFile) {
        fileOk = std::fclose(m_pFile) == 0;
        m_pFile = nullptr;
        if (result == CURLE_OK && fileOk && !m_bCancelled)
            fileOk = std::rename(partPath.c_str(), job.savePath.c_str()) == 0;
        if (result != CURLE_OK || !fileOk || m_bCancelled) std::remove(partPath.c_str());
    }
    if (m_bTooLarge)
        engine::log("net: %s failed: body larger than %zu bytes", job.url.c_str(), m_nBodyCap);
    else if (result == kStalled)
        engine::log("net: %s failed: nothing arrived for %ld ms", job.url.c_str(), job.limits.stallMs);
    else if (result != CURLE_OK && !m_bCancelled)
        engine::log("net: %s failed: %s", job.url.c_str(), curl_easy_strerror(CURLcode(result)));
    if (result != CURLE_OK) std::string().swap(m_strResponseData);  // give a failed body's memory back

    reportUnlessCancelled(result == CURLE_OK && fileOk ? &SHHttpRequestDelegate::requestDidFinished
                                                       : &SHHttpRequestDelegate::requestDidFailed);
    if (curl) curl_easy_cleanup(curl);
}

// Runs the transfer in short polls, so a cancel or a stall ends it within kPollMs however
// quiet the socket is. Returns a CURLcode, or kStalled.
long SHHttpRequest::transfer(void* handle, const Job& job) {
    CURL* curl = static_cast<CURL*>(handle);
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    using Clock = std::chrono::steady_clock;
    auto lastMove = Clock::now();
    curl_off_t lastBytes = -1;
    long result = CURLE_OK;
    for (;;) {
        int active = 0;
        if (curl_multi_perform(multi, &active) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!active) {
            int left = 0;
            CURLMsg* message = curl_multi_info_read(multi, &left);
            result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        if (m_bCancelled) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Bytes either way; the clock starts once connected (connecting has its own limit).
        curl_off_t down = 0, up = 0, connected = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
        const curl_off_t bytes = connected ? down + up : -1;
        const auto now = Clock::now();
        if (bytes != lastBytes) {
            lastBytes = bytes;
            lastMove = now;
        } else if (connected && job.limits.stallMs > 0 &&
                   now - lastMove >= std::chrono::milliseconds(job.limits.stallMs)) {
            result = kStalled;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

bool SHHttpRequest::takeBytes(std::size_t n) {
    if (m_bCancelled) return false;
    if (m_nBodyCap && n > m_nBodyCap - m_nBodyBytes) {
        m_bTooLarge = true;
        return false;
    }
    m_nBodyBytes += n;
    return true;
}

std::size_t SHHttpRequest::writeToMemory(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<SHHttpRequest*>(self);
    if (!request->takeBytes(size * count)) return 0;
    request->m_strResponseData.append(data, size * count);
    return size * count;
}

std::size_t SHHttpRequest::writeToFile(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<SHHttpRequest*>(self);
    if (!request->takeBytes(size * count)) return 0;
    return std::fwrite(data, size, count, request->m_pFile) * size;
}

static_assert(std::is_same_v<curl_off_t, int64_t>, "the progress callback is declared with int64_t");

int SHHttpRequest::onProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow) {
    auto* request = static_cast<SHHttpRequest*>(self);
    if (request->m_bCancelled) return 1;
    // Under the lock like the other reports, so setDelegate(nullptr) is final once it returns.
    std::lock_guard lock(request->m_mutex);
    if (!request->m_pDelegate) return 0;
    if (dlTotal > 0)
        request->setCurrentProgress(double(dlNow) / double(dlTotal));
    else if (ulTotal > 0)
        request->setCurrentProgress(double(ulNow) / double(ulTotal));
    request->m_pDelegate->progressDidChanged(request);
    return 0;
}

#endif

}  // namespace SHSupports

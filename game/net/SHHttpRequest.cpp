#include "game/net/SHHttpRequest.h"

#include <curl/curl.h>

#include <cstdio>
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
    unsigned timeout = 0;
    unsigned connectTimeout = 0;
};

namespace {

// A transfer slower than this for this long is dropped even without a whole-transfer limit,
// so a dead peer cannot keep a worker (and its listener) waiting for ever.
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 5;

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

void SHHttpRequest::sendRequest() {
    {
        std::lock_guard lock(m_mutex);
        // A worker that is still winding down after a cancel must stay cancelled: clearing the
        // flag or the body under it would let it report into the new request.
        if (m_bWorkerAlive) return;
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
        if (data && !data->empty()) {
            m_strResponseData = std::move(*data);
            if (m_pDelegate) m_pDelegate->requestDidFinished(this);
        } else if (m_pDelegate) {
            m_pDelegate->requestDidFailed(this);
        }
        return;
    }

    auto job = std::make_shared<Job>();
    job->url = m_strRequestURL;
    job->postData = m_strPostData;
    job->savePath = m_strFileSavePath;
    job->post = m_bIsPostMethod;
    job->timeout = m_nTimeout;
    job->connectTimeout = m_nConnectTimeout;

    std::unique_lock lock(m_mutex);
    if (!m_pDelegate || m_hThread != std::thread::id()) return;
    retain();  // the worker's reference, given back on the GL thread when it ends
    m_bWorkerAlive = true;
    try {
        std::thread worker([this, job] { runWorker(*job); });
        m_hThread = worker.get_id();
        worker.detach();
    } catch (const std::system_error&) {
        m_bWorkerAlive = false;
        m_hThread = {};
        engine::log("net: could not start a worker for %s", m_strRequestURL.c_str());
        SHHttpRequestDelegate* listener = m_pDelegate;
        lock.unlock();
        if (listener) listener->requestDidFailed(this);
        release();
    }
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
    {
        std::lock_guard lock(m_mutex);
        m_hThread = {};
        m_bWorkerAlive = false;
    }
    // The last touch of this object from the worker.
    releaseOnGLThread(this);
}

void SHHttpRequest::runWorker(const Job& job) {
    if (!reportUnlessCancelled(&SHHttpRequestDelegate::requestDidStarted)) {
        endWorker();
        return;
    }

    m_strResponseData.clear();
    // The body goes beside the target and replaces it only when complete, so a reader of the
    // target (the cache) never sees half a file and a failed transfer leaves no wrong one.
    // The name is unique per worker: a cancelled worker still winding down must not remove the
    // part file of the next download of the same URL.
    static std::atomic<unsigned> s_part{0};
    const std::string partPath =
        job.savePath.empty() ? std::string() : job.savePath + ".part" + std::to_string(++s_part);
    if (!partPath.empty()) {
        m_pFile = std::fopen(partPath.c_str(), "wb");
        if (!m_pFile) {
            engine::log("net: cannot write %s", partPath.c_str());
            reportUnlessCancelled(&SHHttpRequestDelegate::requestDidFailed);
            endWorker();
            return;
        }
    }

    CURL* curl = nullptr;
    {
        std::lock_guard sync(m_mutexSync);
        static bool initialised = false;
        if (!initialised) initialised = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
        if (initialised) curl = curl_easy_init();
    }

    CURLcode result = CURLE_FAILED_INIT;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(job.timeout));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(job.connectTimeout));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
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
        result = curl_easy_perform(curl);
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
    if (result != CURLE_OK) engine::log("net: %s failed: %s", job.url.c_str(), curl_easy_strerror(result));

    reportUnlessCancelled(result == CURLE_OK && fileOk ? &SHHttpRequestDelegate::requestDidFinished
                                                       : &SHHttpRequestDelegate::requestDidFailed);
    if (curl) curl_easy_cleanup(curl);
    endWorker();
}

std::size_t SHHttpRequest::writeToMemory(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<SHHttpRequest*>(self);
    if (request->m_bCancelled) return 0;
    request->m_strResponseData.append(data, size * count);
    return size * count;
}

std::size_t SHHttpRequest::writeToFile(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<SHHttpRequest*>(self);
    if (request->m_bCancelled) return 0;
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

}  // namespace SHSupports

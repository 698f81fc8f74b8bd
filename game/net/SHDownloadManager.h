#pragma once
// Downloads URLs into files, one request per URL however many listeners wait for it.
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "game/net/SHHttpRequest.h"

namespace SHSupports {

// Called on a worker thread with the manager locked: pass the result to the GL thread
// (engine::Director::runOnGLThread) and do not call the manager from here.
class SHDownloadManagerDelegate {
public:
    virtual ~SHDownloadManagerDelegate() = default;
    virtual void downloadDidFail(const std::string& url, int tag) = 0;
    virtual void downloadDidFinish(const std::string& url, const std::string& filePath, int tag) = 0;
};

class SHDownloadManager : public SHHttpRequestDelegate {
public:
    // The single instance, never destroyed. Use it from the GL thread.
    static SHDownloadManager* shareManager();

    // Registers listener for an http(s) url and starts the download unless one runs; an empty
    // savePath means the URL's cache file. A running download keeps its first caller's tag.
    void addDownloadURL(SHDownloadManagerDelegate* listener, const std::string& url, const std::string& savePath, int tag);
    // Once these return, the listener is told nothing more about the URL(s); call them before
    // the listener dies. The last listener of a URL cancels its download.
    void cancelDelegateForURL(SHDownloadManagerDelegate* listener, const std::string& url);
    void cancelDelegate(SHDownloadManagerDelegate* listener);

    // True while a download for url runs.
    bool isDownloading(const std::string& url);

    // The time and size limits given to downloads started from now on.
    SHHttpLimits getLimits();
    void setLimits(const SHHttpLimits& limits);

    // At shut-down: forgets every listener without telling it anything, then cancels and
    // joins every worker within budget (see SHHttpRequest::stopAllWorkers). GL thread.
    int shutdown(std::chrono::milliseconds budget);

    void requestDidFinished(SHHttpRequest* request) override;
    void requestDidFailed(SHHttpRequest* request) override;

private:
    void finish(SHHttpRequest* request, bool ok);
    // Drops a request that has been taken out of the tables: no more reports, then cancel.
    static void detach(SHHttpRequest* request);

    std::mutex m_mutex;
    std::map<std::string, SHHttpRequest*> m_pRequests;  // each holds one reference
    std::map<std::string, std::set<SHDownloadManagerDelegate*>> m_mapDelegates;
    SHHttpLimits m_limits;
};

}  // namespace SHSupports

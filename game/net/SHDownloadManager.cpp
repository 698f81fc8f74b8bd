#include "game/net/SHDownloadManager.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "game/net/SHCacheManager.h"

namespace SHSupports {

SHDownloadManager* SHDownloadManager::shareManager() {
    static SHDownloadManager* manager = new SHDownloadManager();
    return manager;
}

void SHDownloadManager::addDownloadURL(SHDownloadManagerDelegate* listener, const std::string& url,
                                       const std::string& savePath, int tag) {
    if (!listener) return;
    const std::string path = savePath.empty() ? SHCacheManager::shareManager()->fullFilePathForURL(url.c_str()) : savePath;
    std::unique_lock lock(m_mutex);
    m_mapDelegates[url].insert(listener);
    if (m_pRequests.count(url)) return;
    // Autoreleased: alive to the end of this frame even if a cancel drops the table's reference.
    SHHttpRequest* request = SHHttpRequest::requestWithURL(url.c_str(), this);
    request->retain();
    m_pRequests[url] = request;
    request->setTag(tag);
    request->setFileSavePath(path);
    request->setLimits(m_limits);
    // Packaged files would report on this thread with the lock held; they are the caller's job.
    if (SHHttpRequest::isLocalNetworkUrl(url)) {
        engine::log("net: bundle URLs are not downloaded: %s", url.c_str());
        m_pRequests.erase(url);
        m_mapDelegates.erase(url);
        request->release();
        return;
    }
    // Unlocked: a worker that cannot be started reports at once, and that report takes m_mutex.
    lock.unlock();
    // A fresh request always starts; should it not, its listeners must not wait for ever.
    if (!request->sendRequest()) requestDidFailed(request);
}

void SHDownloadManager::detach(SHHttpRequest* request) {
    // Outside m_mutex: setDelegate waits for a report in progress, and that report takes m_mutex.
    request->setDelegate(nullptr);
    request->cancelRequest();
    request->release();
}

void SHDownloadManager::cancelDelegateForURL(SHDownloadManagerDelegate* listener, const std::string& url) {
    SHHttpRequest* dropped = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto entry = m_mapDelegates.find(url);
        if (entry == m_mapDelegates.end() || !entry->second.erase(listener) || !entry->second.empty()) return;
        m_mapDelegates.erase(entry);
        if (auto found = m_pRequests.find(url); found != m_pRequests.end()) {
            dropped = found->second;
            m_pRequests.erase(found);
        }
    }
    if (dropped) detach(dropped);
}

void SHDownloadManager::cancelDelegate(SHDownloadManagerDelegate* listener) {
    std::vector<SHHttpRequest*> dropped;
    {
        std::lock_guard lock(m_mutex);
        for (auto entry = m_mapDelegates.begin(); entry != m_mapDelegates.end();) {
            if (entry->second.erase(listener) && entry->second.empty()) {
                if (auto found = m_pRequests.find(entry->first); found != m_pRequests.end()) {
                    dropped.push_back(found->second);
                    m_pRequests.erase(found);
                }
                entry = m_mapDelegates.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (SHHttpRequest* request : dropped) detach(request);
}

bool SHDownloadManager::isDownloading(const std::string& url) {
    std::lock_guard lock(m_mutex);
    return m_pRequests.count(url) != 0;
}

SHHttpLimits SHDownloadManager::getLimits() {
    std::lock_guard lock(m_mutex);
    return m_limits;
}

void SHDownloadManager::setLimits(const SHHttpLimits& limits) {
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

int SHDownloadManager::shutdown(std::chrono::milliseconds budget) {
    std::vector<SHHttpRequest*> dropped;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [url, request] : m_pRequests) dropped.push_back(request);
        m_pRequests.clear();
        m_mapDelegates.clear();
    }
    for (SHHttpRequest* request : dropped) detach(request);
    return SHHttpRequest::stopAllWorkers(budget);
}

void SHDownloadManager::requestDidFinished(SHHttpRequest* request) { finish(request, true); }

void SHDownloadManager::requestDidFailed(SHHttpRequest* request) { finish(request, false); }

void SHDownloadManager::finish(SHHttpRequest* request, bool ok) {
    const std::string& url = request->getRequestURL();
    // Only a whole picture counts: a 204 or 304 brings none, an error page or a cut body is not
    // the file that was asked for. Decoded here, on the worker, so a slow or hostile picture
    // never holds a frame; none of it stays in the cache.
    std::shared_ptr<SHDecodedPicture> picture;
    const bool answered = ok;
    if (ok) {
        engine::Image image;
        if (request->getResponseCode() != 200) {
            engine::log("net: %s answered %ld", url.c_str(), request->getResponseCode());
            ok = false;
        } else if (!image.initWithFile(request->getFileSavePath())) {
            engine::log("net: %s is not a picture", url.c_str());
            ok = false;
        } else {
            picture = std::make_shared<SHDecodedPicture>();
            picture->width = image.getWidth();
            picture->height = image.getHeight();
            picture->rgba = std::move(image.data());
        }
    }
    std::lock_guard lock(m_mutex);
    auto found = m_pRequests.find(url);
    // A request whose listeners all cancelled may finish after a new one for the same URL
    // started; only the URL's current request may report to its listeners.
    if (found == m_pRequests.end() || found->second != request) return;
    if (answered && !ok) std::remove(request->getFileSavePath().c_str());
    if (picture) SHCacheManager::shareManager()->keepDecoded(url, std::move(picture));
    if (auto entry = m_mapDelegates.find(url); entry != m_mapDelegates.end()) {
        for (SHDownloadManagerDelegate* listener : entry->second) {
            if (ok)
                listener->downloadDidFinish(url, request->getFileSavePath(), request->getTag());
            else
                listener->downloadDidFail(url, request->getTag());
        }
        m_mapDelegates.erase(entry);
    }
    m_pRequests.erase(found);
    // This runs on the worker; reference counts belong to the GL thread.
    releaseOnGLThread(request);
}

}  // namespace SHSupports

/*
 * Shows a placeholder picture and replaces it with the one a URL names once that is at hand.
 * setRequestUrl drives everything: packaged and cached pictures finish inside the call, while
 * others wait for a background decode or a download. Download results pass through handOver to the
 * GL thread, and a late result counts only while the sprite lives, m_strRequestUrl is unchanged
 * and m_eLoadState is still kLoading. Leaving the scene cancels a load, and entering it again
 * restarts it.
 */
#include "game/net/SHSpriteWeb.h"

#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "game/net/SHCacheManager.h"
#include "game/net/SHHttpRequest.h"

namespace SHUI {

using SHSupports::SHCacheManager;
using SHSupports::SHDownloadManager;
using SHSupports::SHHttpRequest;

SHSpriteWeb* SHSpriteWeb::create(const char* url, const char* defaultImage, const char* failImage,
                                 SHSpriteWebDelegate* listener, bool autoResize) {
    return engine::makeAutoreleased<SHSpriteWeb>(url, defaultImage, failImage, listener, autoResize);
}

bool SHSpriteWeb::initWithUrl(const char* url, const char* defaultImage, const char* failImage,
                              SHSpriteWebDelegate* listener, bool autoResize) {
    if (!defaultImage || !initWithFile(defaultImage)) return false;
    if (failImage) m_strFailImage = failImage;
    if (listener) m_pDelegate = listener;
    m_bAutoResize = autoResize;
    m_strDefaultImage = defaultImage;
    // Comes last because it may finish or fail within this call, and both outcomes use the fail
    // image, listener and resize flag set above.
    setRequestUrl(url ? url : "");
    return true;
}

SHSpriteWeb::~SHSpriteWeb() {
    // Every URL, not just the current one: a sprite that switched to a packaged picture while
    // loading may still be listed for the old URL. After this the manager never calls us.
    SHDownloadManager::shareManager()->cancelDelegate(this);
}

// A null argument leaves that part as it is. The placeholder goes up before the URL is handled,
// since a cached picture is set inside setRequestUrl and would otherwise be covered.
void SHSpriteWeb::setImage(const char* url, const char* defaultImage) {
    if (defaultImage && m_strDefaultImage != defaultImage) {
        m_strDefaultImage = defaultImage;
        showPicture(m_strDefaultImage);
    }
    if (url) setRequestUrl(url);
}

void SHSpriteWeb::setRequestUrl(const std::string& url) {
    // Repeating the current URL does nothing while it loads or once it is done; after a cancel or
    // a failure it starts again.
    if (m_eLoadState != kCancelled && m_eLoadState != kFailed && url == m_strRequestUrl) return;
    if (SHHttpRequest::isLocalNetworkUrl(url)) {
        // Unlike a remote URL, a packaged one that failed is not tried again.
        if (url == m_strRequestUrl) return;
        if (m_eLoadState == kLoading && !m_strRequestUrl.empty())
            SHDownloadManager::shareManager()->cancelDelegateForURL(this, m_strRequestUrl);
        m_strRequestUrl = url;
        downloadDidFinishUI(0);
        return;
    }
    if (m_eLoadState == kLoading && !m_strRequestUrl.empty())
        SHDownloadManager::shareManager()->cancelDelegateForURL(this, m_strRequestUrl);
    m_strRequestUrl = url;
    if (url.empty()) {
        downloadDidFailUI(0);
        return;
    }
    SHCacheManager* cache = SHCacheManager::shareManager();
    if (cache->hasPictureForURL(url.c_str())) {
        downloadDidFinishUI(0);
        return;
    }
    // Set before the work starts, because the callbacks drop their result in any other state.
    m_eLoadState = kLoading;
    // A file an earlier run downloaded is decoded on a worker too; one that is not a picture
    // is removed and the URL fetched afresh.
    std::weak_ptr<char> alive = m_pAlive;
    const bool decoding = cache->decodeInBackground(url.c_str(), [this, alive, url](bool ok) {
        // The liveness test must come first: the other two read members of this sprite.
        if (alive.expired() || url != m_strRequestUrl || m_eLoadState != kLoading) return;
        if (ok) downloadDidFinishUI(0);
        else SHDownloadManager::shareManager()->addDownloadURL(this, url, "", 0);
    });
    // No decode was started, so the callback will not do this.
    if (!decoding) SHDownloadManager::shareManager()->addDownloadURL(this, url, "", 0);
}

void SHSpriteWeb::handOver(const std::string& url, void (SHSpriteWeb::*fn)(float)) {
    engine::Director* director = engine::Director::peekInstance();
    if (!director) return;
    std::weak_ptr<char> alive = m_pAlive;
    director->runOnGLThread([this, alive, url, fn] {
        // Runs on the GL thread, where the sprite is destroyed too, so the check cannot race.
        if (alive.expired() || url != m_strRequestUrl || m_eLoadState != kLoading) return;
        (this->*fn)(0);
    });
}

void SHSpriteWeb::downloadDidFail(const std::string& url, int) { handOver(url, &SHSpriteWeb::downloadDidFailUI); }

void SHSpriteWeb::downloadDidFinish(const std::string& url, const std::string&, int) {
    handOver(url, &SHSpriteWeb::downloadDidFinishUI);
}

void SHSpriteWeb::downloadDidFinishUI(float) {
    m_eLoadState = kDone;
    engine::Texture2D* texture = nullptr;
    if (SHHttpRequest::isLocalNetworkUrl(m_strRequestUrl)) {
        const std::string file = SHHttpRequest::localNetworkFile(m_strRequestUrl);
        if (!file.empty()) texture = engine::TextureCache::instance().addImage(file);
    } else {
        texture = SHCacheManager::shareManager()->texture2DForURL(m_strRequestUrl.c_str());
    }
    if (!texture) {
        engine::logOnce("net.sprite." + m_strRequestUrl, "net: no picture for %s", m_strRequestUrl.c_str());
        downloadDidFailUI(0);
        return;
    }
    // Keep the rectangle (and so the size) of the placeholder unless asked to resize.
    const engine::Rect rect = getTextureRect();
    setTexture(texture);
    if (m_bAutoResize) {
        const engine::Size size = texture->getContentSize();
        setTextureRect(engine::Rect(0, 0, size.width, size.height));
    } else {
        setTextureRect(rect);
    }
    // Told last, so the listener sees the final texture and rectangle.
    if (m_pDelegate) m_pDelegate->spriteWebDidFinish(this);
}

// Without a fail image the current picture stays.
void SHSpriteWeb::downloadDidFailUI(float) {
    m_eLoadState = kFailed;
    if (!m_strFailImage.empty()) showPicture(m_strFailImage);
    if (m_pDelegate) m_pDelegate->spriteWebDidFail(this);
}

void SHSpriteWeb::showPicture(const std::string& file) {
    if (engine::Texture2D* texture = engine::TextureCache::instance().addImage(file)) setTexture(texture);
}

void SHSpriteWeb::onEnter() {
    engine::Sprite::onEnter();
    // While still loading, the same URL returns early in setRequestUrl, so no second download
    // starts.
    if (m_eLoadState != kDone && !m_strRequestUrl.empty()) setRequestUrl(m_strRequestUrl);
}

void SHSpriteWeb::onExit() {
    if (m_eLoadState == kLoading) {
        // Also makes a result already queued by handOver drop itself when it runs in this state.
        m_eLoadState = kCancelled;
        SHDownloadManager::shareManager()->cancelDelegateForURL(this, m_strRequestUrl);
    }
    engine::Sprite::onExit();
}

}  // namespace SHUI

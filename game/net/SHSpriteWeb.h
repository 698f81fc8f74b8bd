#pragma once
// A sprite showing the picture at a URL: the placeholder first, then the cached copy at once or
// the downloaded one when it arrives; "bundle://name" shows a packaged picture.
#include <memory>
#include <string>

#include "engine/scene/Sprite.h"
#include "game/net/SHDownloadManager.h"

namespace SHUI {

class SHSpriteWeb;

// Called on the GL thread.
class SHSpriteWebDelegate {
public:
    virtual ~SHSpriteWebDelegate() = default;
    virtual void spriteWebDidFail(SHSpriteWeb* sprite) = 0;
    virtual void spriteWebDidFinish(SHSpriteWeb* sprite) = 0;
};

class SHSpriteWeb : public engine::Sprite, public SHSupports::SHDownloadManagerDelegate {
public:
    enum LoadState { kLoading = 0, kFailed = 1, kDone = 2, kCancelled = 3 };

    // Null when the placeholder picture cannot be loaded. failImage and listener may be null.
    static SHSpriteWeb* create(const char* url, const char* defaultImage, const char* failImage,
                               SHSpriteWebDelegate* listener, bool autoResize);
    bool initWithUrl(const char* url, const char* defaultImage, const char* failImage,
                     SHSpriteWebDelegate* listener, bool autoResize);
    using engine::Sprite::init;
    bool init(const char* url, const char* defaultImage, const char* failImage, SHSpriteWebDelegate* listener,
              bool autoResize) {
        return initWithUrl(url, defaultImage, failImage, listener, autoResize);
    }
    ~SHSpriteWeb() override;

    // Worker-thread notifications; they only queue the GL-thread halves below.
    void downloadDidFail(const std::string& url, int tag) override;
    void downloadDidFinish(const std::string& url, const std::string& filePath, int tag) override;

    virtual bool getAutoResize() const { return m_bAutoResize; }
    // When on, the sprite takes the size of the picture that arrives.
    virtual void setAutoResize(bool autoResize) { m_bAutoResize = autoResize; }
    virtual const std::string& getRequestUrl() const { return m_strRequestUrl; }
    // Shows the URL's picture; the same URL again only retries after a failure or a cancel.
    virtual void setRequestUrl(const std::string& url);
    virtual SHSpriteWebDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(SHSpriteWebDelegate* listener) { m_pDelegate = listener; }

    // A new placeholder (shown now) and/or a new URL; either may be null.
    void setImage(const char* url, const char* defaultImage);
    // 0 loading, 1 failed, 2 done or idle, 3 cancelled.
    int getLoadState() const { return m_eLoadState; }

    void downloadDidFinishUI(float dt);
    void downloadDidFailUI(float dt);

    void onEnter() override;
    void onExit() override;

private:
    void showPicture(const std::string& file);
    // Queues fn for the GL thread; it is dropped if this sprite is gone or moved to another URL.
    void handOver(const std::string& url, void (SHSpriteWeb::*fn)(float));

    std::string m_strFailImage;
    std::string m_strDefaultImage;
    int m_eLoadState = kDone;
    bool m_bAutoResize = false;
    std::string m_strRequestUrl;
    SHSpriteWebDelegate* m_pDelegate = nullptr;
    // Expires with the sprite; GL-thread hand-overs check it before touching the sprite.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>(0);
};

}  // namespace SHUI

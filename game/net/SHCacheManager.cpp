/*
 * Keeps one file per URL and turns picture files into textures. One digest of the URL names the
 * file, the waiting pixels and the texture, so the stages find each other without a table of URLs.
 * Pixels decoded on a worker wait in m_decoded under m_decodedMutex until texture2DForURL takes
 * them on the GL thread; when none wait, it decodes the file itself.
 */
#include "game/net/SHCacheManager.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "game/net/SHHttpRequest.h"
#include "game/net/SHMd5.h"

namespace SHSupports {

SHCacheManager* SHCacheManager::shareManager() {
    static SHCacheManager* manager = [] {
        auto* m = new SHCacheManager();
        m->m_strCachePath = engine::FileUtils::instance().getWritablePath();
        return m;
    }();
    return manager;
}

// A null URL is hashed as the empty string, so both share one key and one file.
std::string SHCacheManager::keyForURL(const char* url) { return SHMd5::digestOfString(url ? url : ""); }

std::string SHCacheManager::fullFilePathForURL(const char* url) {
    std::string path = m_strCachePath;
    // "/a/b" and "/a/b/" lead to the same file. An empty directory gets no slash, which would turn
    // the bare, relative key into a path at the file system's root.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + keyForURL(url);
}

bool SHCacheManager::deleteDataForKey(const char* url) { return std::remove(fullFilePathForURL(url).c_str()) == 0; }

bool SHCacheManager::writeDataForKey(const char* url, const char* data, unsigned length) {
    // A cache entry cut short by a killed process would later read as a broken picture.
    return engine::FileUtils::writeFileAtomically(fullFilePathForURL(url), data, length);
}

bool SHCacheManager::writeDataForKey(const char* url, const std::string& data) {
    return writeDataForKey(url, data.data(), unsigned(data.size()));
}

char* SHCacheManager::getDataForKey(const char* url, unsigned long& length) {
    length = 0;
    const std::string path = fullFilePathForURL(url);
    if (!engine::FileUtils::instance().isFileExist(path)) return nullptr;
    auto bytes = engine::FileUtils::instance().getDataFromFile(path);
    // An empty file is reported like a missing one: null, with length still 0 from the top.
    if (!bytes || bytes->empty()) return nullptr;
    char* buffer = new char[bytes->size()];
    std::memcpy(buffer, bytes->data(), bytes->size());
    length = bytes->size();
    return buffer;
}

bool SHCacheManager::getDataForKey(const char* url, std::string& data) {
    const std::string path = fullFilePathForURL(url);
    if (!engine::FileUtils::instance().isFileExist(path)) return false;
    auto bytes = engine::FileUtils::instance().getStringFromFile(path);
    if (!bytes || bytes->empty()) return false;
    data += *bytes;
    return true;
}

bool SHCacheManager::saveImageByUrl(engine::Image* image, const char* url) {
    return image && image->saveToPng(fullFilePathForURL(url), false);
}

engine::Image* SHCacheManager::imageForUrl(const char* url) {
    const std::string path = fullFilePathForURL(url);
    if (!engine::FileUtils::instance().isFileExist(path)) return nullptr;
    auto bytes = engine::FileUtils::instance().getDataFromFile(path);
    engine::Image* image = engine::Image::create();
    if (bytes && !bytes->empty() && image && image->initWithImageData(bytes->data(), bytes->size(), path))
        return image;
    // An error page or a cut-off file would fail again on every later look-up, without a new
    // download ever being tried: drop it, so the next request for the URL fetches it afresh.
    engine::log("net: cached file for %s is not a picture, removed", url ? url : "");
    std::remove(path.c_str());
    return nullptr;
}

engine::Texture2D* SHCacheManager::texture2DForURL(const char* url) {
    const std::string key = keyForURL(url);
    if (engine::Texture2D* cached = engine::TextureCache::instance().textureForKey(key)) return cached;
    // The pixels leave m_decoded here whether or not they become a texture. If they don't, the
    // file is still tried below, and on success later calls are answered by the texture cache.
    if (auto picture = takeDecoded(key)) {
        auto* image = engine::Image::create();
        if (image->initWithRawData(picture->width, picture->height, picture->rgba))
            return engine::TextureCache::instance().addImage(image, key);
    }
    engine::Image* image = imageForUrl(url);
    return image ? engine::TextureCache::instance().addImage(image, key) : nullptr;
}

bool SHCacheManager::hasPictureForURL(const char* url) {
    const std::string key = keyForURL(url);
    if (engine::TextureCache::instance().textureForKey(key)) return true;
    // The lock covers only the look-up in m_decoded. The pixels are counted, not taken, so they
    // stay for texture2DForURL.
    std::lock_guard lock(m_decodedMutex);
    return m_decoded.count(key) != 0;
}

bool SHCacheManager::decodeInBackground(const char* url, std::function<void(bool)> done) {
    const std::string path = fullFilePathForURL(url);
    if (!engine::FileUtils::instance().isFileExist(path)) return false;
    // The path and a copy of the URL are made before the worker starts: m_strCachePath belongs to
    // the GL thread, and the caller's pointer need not outlive this call.
    const std::string name = url ? url : "";
    return SHHttpRequest::runInBackground([this, path, name, done = std::move(done)] {
        engine::Image image;
        const bool ok = image.initWithFile(path);
        if (ok) {
            auto picture = std::make_shared<SHDecodedPicture>();
            picture->width = image.getWidth();
            picture->height = image.getHeight();
            picture->rgba = std::move(image.data());
            // Stored before done is posted, so a done(true) that asks for the texture finds the
            // pixels waiting.
            keepDecoded(name, std::move(picture));
        } else {
            // Would fail again at every look-up without a new download ever being tried.
            engine::log("net: cached file for %s is not a picture, removed", name.c_str());
            std::remove(path.c_str());
        }
        // Without a director there is no GL thread to report to, and done is dropped.
        if (engine::Director* director = engine::Director::peekInstance())
            director->runOnGLThread([done, ok] { done(ok); });
    });
}

void SHCacheManager::keepDecoded(const std::string& url, std::shared_ptr<const SHDecodedPicture> picture) {
    // Hashing reads no member, so it can stay outside the lock.
    const std::string key = keyForURL(url.c_str());
    std::lock_guard lock(m_decodedMutex);
    // A second picture for the same URL replaces the one still waiting.
    m_decoded[key] = std::move(picture);
}

std::shared_ptr<const SHDecodedPicture> SHCacheManager::takeDecoded(const std::string& key) {
    std::lock_guard lock(m_decodedMutex);
    auto found = m_decoded.find(key);
    if (found == m_decoded.end()) return nullptr;
    // Moved out first, because erasing the entry destroys what it holds. The caller then has the
    // map's reference, and the pixels are freed once the last holder lets go.
    auto picture = std::move(found->second);
    m_decoded.erase(found);
    return picture;
}

}  // namespace SHSupports

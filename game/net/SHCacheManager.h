#pragma once
// Files kept per URL in one cache directory, each named by the MD5 hex digest of its URL, so
// no part of a URL ever becomes part of a path. GL thread only, except keepDecoded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class Image;
class Texture2D;
}

namespace SHSupports {

// A downloaded picture decoded where it arrived: only these pixels cross to the GL thread.
struct SHDecodedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class SHCacheManager {
public:
    // The single instance; its directory starts as the engine's writable directory.
    static SHCacheManager* shareManager();

    const std::string& getCachePath() const { return m_strCachePath; }
    // The directory cache files go into; a "/" is put between it and the key when missing.
    void setCachePath(const std::string& path) { m_strCachePath = path; }

    // The cache key of a URL: 32 lowercase hex digits.
    std::string keyForURL(const char* url);
    // Where the URL's file lives (whether or not it exists yet).
    std::string fullFilePathForURL(const char* url);

    // True when the file was there and is gone now.
    bool deleteDataForKey(const char* url);
    // True when every byte reached the file.
    bool writeDataForKey(const char* url, const char* data, unsigned length);
    bool writeDataForKey(const char* url, const std::string& data);
    // The file's bytes in a new[] buffer the caller delete[]s, or null; length is set.
    char* getDataForKey(const char* url, unsigned long& length);
    // Appends the file's bytes; true when at least one byte was read.
    bool getDataForKey(const char* url, std::string& data);

    // Writes the image as an opaque PNG into the URL's file.
    bool saveImageByUrl(engine::Image* image, const char* url);
    // The URL's file decoded (autoreleased), or null when missing, empty or not a picture; a
    // file that is there but does not decode is removed.
    engine::Image* imageForUrl(const char* url);
    // The texture of the URL's picture: from the texture cache (under the key), else from the
    // pixels a download or decodeInBackground left (see keepDecoded), else decoded from the file
    // now, on this thread (a sprite asks decodeInBackground first, so a frame never waits).
    engine::Texture2D* texture2DForURL(const char* url);

    // True when texture2DForURL has the URL's picture without reading a file: in the texture
    // cache, or as pixels a download or decodeInBackground left.
    bool hasPictureForURL(const char* url);
    // Decodes the URL's cached file (one from an earlier run) on a worker, so a frame never
    // waits for it; its pixels then wait for texture2DForURL, and done(true) runs on the GL
    // thread. done(false) when the file is not a picture (it is removed, as imageForUrl does).
    // False, and done never runs, when there is no file or no worker.
    bool decodeInBackground(const char* url, std::function<void(bool)> done);

    // Any thread: holds a downloaded picture's pixels until texture2DForURL makes its texture,
    // so the GL thread never decodes what the network brought.
    void keepDecoded(const std::string& url, std::shared_ptr<const SHDecodedPicture> picture);

private:
    std::shared_ptr<const SHDecodedPicture> takeDecoded(const std::string& key);

    std::string m_strCachePath;
    std::mutex m_decodedMutex;  // guards m_decoded only; the rest is GL-thread state
    std::map<std::string, std::shared_ptr<const SHDecodedPicture>> m_decoded;  // by cache key
};

}  // namespace SHSupports

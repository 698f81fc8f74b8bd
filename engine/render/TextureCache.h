#pragma once
// Textures shared per file. Files are found through FileUtils' search paths. A picture may come
// in denser sets: "2x/name.png" ... "4x/name.png" beside "name.png" under a search path. The
// cache loads the densest set it has up to its density and the texture reports its size in
// points, so nothing else knows which set was used. A picture with words may also have a copy in
// a language's folder inside each set ("ja/name.png", "2x/ja/name.png"): on a device in that
// language the cache takes that copy, at the densest set it has one.
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Image;

class TextureCache {
public:
    static TextureCache& instance();
    static constexpr int kMaxDensity = 4;
    // Pixels per point of the picture set to prefer (1 to 4); the director sets it from the window.
    void setDensity(int density);
    int getDensity() const { return m_density; }
    // The folder of a density's pictures: "" for 1, "2x/" for 2, ...
    static std::string densityFolder(int density);
    // The folder of the device language's copies inside each set: "" for English, "ja/", ...
    static std::string languageFolder();

    // The texture of a picture file, loaded once. Null (logged once) when missing or corrupt.
    Texture2D* addImage(const std::string& file);
    // Registers an image under a key of its own (a picture made at run time).
    Texture2D* addImage(const Image* image, const std::string& key);
    Texture2D* textureForKey(const std::string& key) const;
    // Drops textures that nothing else references.
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Rebuilds every texture alive (cached or not) after the GL context was recreated.
    void reloadAllTextures();
    std::size_t size() const { return m_textures.size(); }

private:
    struct Found {
        std::string path;
        int scale = 1;
    };
    // The densest copy of a picture up to the cache's density; path "" when there is none.
    Found find(const std::string& file, bool reportMissing) const;

    std::unordered_map<std::string, RefPtr<Texture2D>> m_textures;
    int m_density = 1;
};

}  // namespace engine

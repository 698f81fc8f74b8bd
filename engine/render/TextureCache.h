#pragma once
// Textures shared per file. Files are found through FileUtils' search paths.
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Image;

class TextureCache {
public:
    static TextureCache& instance();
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
    std::unordered_map<std::string, RefPtr<Texture2D>> m_textures;
};

}  // namespace engine

#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) return nullptr;  // FileUtils logged it
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second.get();
    Image image;
    if (!image.initWithFile(path)) return nullptr;
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    if (!texture->initWithImage(&image, path)) {
        logOnce("texture:" + path, "texture: cannot upload %s", path.c_str());
        return nullptr;
    }
    m_textures[path] = texture;
    return texture.get();
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    if (!texture->initWithImage(image)) return nullptr;
    m_textures[key] = texture;
    return texture.get();
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    // Keys that are not files (pictures made at run time) must not be reported as missing files.
    if (it == m_textures.end() && FileUtils::instance().isFileExist(key))
        it = m_textures.find(FileUtils::instance().fullPathForFilename(key));
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->referenceCount() == 1) it = m_textures.erase(it);
        else ++it;
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.get() == texture) it = m_textures.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_textures.erase(key) == 0 && FileUtils::instance().isFileExist(key))
        m_textures.erase(FileUtils::instance().fullPathForFilename(key));
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

void TextureCache::reloadAllTextures() {
    for (Texture2D* t : Texture2D::allTextures()) t->invalidate();
    for (Texture2D* t : Texture2D::allTextures()) t->reload();
}

}  // namespace engine

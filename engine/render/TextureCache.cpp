/*
 * Turns picture names into shared textures. A file name is first resolved to a full path and the
 * density it was found at, and that path is the key in m_textures, so different names that resolve
 * to one file share one texture. Pictures made at run time sit in the same map under the caller's
 * key, which is why lookups and removals by key try the key as given before treating it as a file
 * name.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/render/Image.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// Affects later lookups only: textures already loaded stay in the map under the path of their old
// density.
void TextureCache::setDensity(int density) { m_density = std::clamp(density, 1, kMaxDensity); }

std::string TextureCache::densityFolder(int density) {
    return density <= 1 ? std::string() : std::to_string(density) + "x/";
}

std::string TextureCache::languageFolder() {
    const LanguageType language = currentLanguage();
    return language == LanguageType::English ? std::string() : std::string(languageCode(language)) + "/";
}

// At density 3 in Japanese, "a.png" is tried as 3x/ja/a.png, 2x/ja/a.png, ja/a.png, 3x/a.png,
// 2x/a.png and last a.png.
TextureCache::Found TextureCache::find(const std::string& file, bool reportMissing) const {
    FileUtils& files = FileUtils::instance();
    if (!file.empty() && file.front() != '/') {
        // Words in the child's language matter more than the sharpest copy: any density of
        // the language's copy before the others.
        if (const std::string language = languageFolder(); !language.empty())
            for (int d = m_density; d >= 1; --d)
                if (const std::string name = densityFolder(d) + language + file; files.isFileExist(name))
                    return {files.fullPathForFilename(name), d};
        // Stops above 1 because density 1 has no folder: that is the plain name handled below.
        for (int d = m_density; d > 1; --d)
            if (files.isFileExist(densityFolder(d) + file)) return {files.fullPathForFilename(densityFolder(d) + file), d};
    }
    if (!reportMissing && !files.isFileExist(file)) return {};
    return {files.fullPathForFilename(file), 1};
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    Found found = find(file, true);
    const std::string& path = found.path;
    if (path.empty()) return nullptr;  // FileUtils logged it
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second.get();
    Image image;
    if (!image.initWithFile(path)) return nullptr;
    image.premultiplyAlpha();  // in place: the texture need not copy the pixels to do it
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    if (!texture->initWithImage(&image, path, float(found.scale))) {
        // A failed upload is not cached, so each later call tries again; the message is keyed by
        // path to appear once.
        logOnce("texture:" + path, "texture: cannot upload %s", path.c_str());
        return nullptr;
    }
    m_textures[path] = texture;
    return texture.get();
}

// A key already in use wins and the new image is ignored; remove the key first to replace its
// picture.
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
    if (it == m_textures.end())
        if (Found found = find(key, false); !found.path.empty()) it = m_textures.find(found.path);
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference.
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
    if (m_textures.erase(key) != 0) return;
    if (Found found = find(key, false); !found.path.empty()) m_textures.erase(found.path);
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

// All old names are forgotten before any texture is rebuilt, since the new context may hand out
// the same numbers again. Render targets come back blank for their owners to redraw.
void TextureCache::reloadAllTextures() {
    for (Texture2D* t : Texture2D::allTextures()) t->invalidate();
    for (Texture2D* t : Texture2D::allTextures()) t->reload();
}

}  // namespace engine

/*
 * Turns sprite sheet plists into named frames and hands them out by name. Two maps work together:
 * one finds a frame by name, the other remembers which names each plist added, so a sheet is read
 * once and can be dropped as a whole. Loading fills both, and the removal methods that can empty a
 * sheet also update its list, which is what lets it load again.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // A listed sheet counts as success without touching the file again.
    if (m_framesOfSheet.count(plist)) return true;
    std::optional<PlistValue> root = loadPlistDict(plist);
    if (!root) return false;
    const PlistValue& frames = root->dict("frames");
    if (frames.entries().empty()) {
        logOnce("sheet:" + plist, "sprite sheet %s has no frames", plist.c_str());
        return false;
    }
    std::string textureName = root->dict("metadata").string("textureFileName");
    std::string dir;
    // The slash stays in dir, so "ui/hud.plist" gives "ui/" and, without metadata, the texture
    // "ui/hud.png".
    if (auto slash = plist.find_last_of('/'); slash != std::string::npos) dir = plist.substr(0, slash + 1);
    if (textureName.empty()) {
        // No metadata: the texture is the plist's name with ".png".
        textureName = plist.substr(dir.size());
        if (auto dot = textureName.rfind('.'); dot != std::string::npos) textureName.resize(dot);
        textureName += ".png";
    }
    Texture2D* texture = TextureCache::instance().addImage(dir + textureName);
    if (!texture) {
        logOnce("sheet-texture:" + plist, "sprite sheet %s: texture %s missing", plist.c_str(), textureName.c_str());
        return false;
    }
    // The sheet is listed only once its texture has loaded, so a failed call leaves no entry and a
    // later one tries again.
    std::vector<std::string>& names = m_framesOfSheet[plist];
    for (const PlistEntry& entry : frames.entries()) {
        Rect rect;
        if (!parsePlistRect(entry.value.string("frame"), rect) &&
            !parsePlistRect(entry.value.string("textureRect"), rect)) {
            // A bad frame is skipped and the rest of the sheet still loads; the frame's key in the
            // log tag gives each one its own message.
            logOnce("sheet-frame:" + plist + entry.key, "sprite sheet %s: frame %s has no rectangle", plist.c_str(),
                    entry.key.c_str());
            continue;
        }
        // Frame rectangles are in points, like the texture's size, so one list serves every density.
        const Size points = texture->getContentSize();
        // Touching the edge is allowed: x 100 with width 40 fits a texture 140 points wide.
        if (rect.minX() < 0 || rect.minY() < 0 || rect.maxX() > points.width || rect.maxY() > points.height) {
            logOnce("sheet-frame:" + plist + entry.key, "sprite sheet %s: frame %s lies outside its texture",
                    plist.c_str(), entry.key.c_str());
            continue;
        }
        Vec2 offset;
        parsePlistPoint(entry.value.string("offset"), offset);
        Size original = rect.size;
        parsePlistSize(entry.value.string("sourceSize"), original);
        bool rotated = entry.value.boolean("rotated") || entry.value.boolean("textureRotated");
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (!frame) continue;
        frame->setName(entry.key);
        m_frames[entry.key] = frame;
        names.push_back(entry.key);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // A frame keeps its first name even when listed under another one as well.
    if (frame->getName().empty()) frame->setName(name);
    m_frames[name] = frame;
}

// The pointer is borrowed from the cache, and null for an unknown name.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_framesOfSheet.find(plist);
    if (it == m_framesOfSheet.end()) return;
    // This drops the cache's reference only; a frame retained elsewhere lives on.
    for (const std::string& name : it->second) m_frames.erase(name);
    m_framesOfSheet.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of one means that only the cache still holds the frame.
        if (it->second->referenceCount() == 1) it = m_frames.erase(it);
        else ++it;
    }
    // A sheet whose frames are all gone can be loaded again later.
    for (auto it = m_framesOfSheet.begin(); it != m_framesOfSheet.end();) {
        bool any = false;
        for (const std::string& n : it->second) any = any || m_frames.count(n);
        it = any ? std::next(it) : m_framesOfSheet.erase(it);
    }
}

void SpriteFrameCache::removeAllSpriteFrames() {
    m_frames.clear();
    m_framesOfSheet.clear();
}

}  // namespace engine

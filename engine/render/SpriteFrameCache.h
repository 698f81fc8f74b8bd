#pragma once
// Named sprite frames from ".plist" sheets (frame rectangles in one texture).
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Loads every frame of a sheet; the texture is the sheet's textureFileName, next to the
    // plist. A bad sheet is logged once and adds nothing. Loading a sheet twice is free.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when no loaded sheet has the name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops frames that nothing else references.
    void removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    std::size_t size() const { return m_frames.size(); }

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::unordered_map<std::string, std::vector<std::string>> m_framesOfSheet;
};

}  // namespace engine

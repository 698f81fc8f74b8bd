#pragma once
// The car body picture. It keeps a list of objects that belong to this body (the decoration
// station's stickers) so they live exactly as long as the body does; the body never reads it.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"

class ToeSprite : public engine::Sprite {
public:
    // Null (logged once with the file name) when the picture cannot be loaded.
    static ToeSprite* spriteWithFileName(const char* file);

    using engine::Sprite::init;
    bool init(const char* file);
    // Starts the object list empty.
    virtual bool initSprite();

    // Objects kept alive by this body; push a RefPtr to hold one.
    std::vector<engine::RefPtr<engine::Ref>>& getSprites() { return m_pSprites; }

protected:
    std::vector<engine::RefPtr<engine::Ref>> m_pSprites;
};

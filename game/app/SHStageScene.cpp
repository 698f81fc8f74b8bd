/*
 * Purges unused textures once the key handling is set up.
 */
#include "game/app/SHStageScene.h"

#include "engine/render/TextureCache.h"

bool SHStageScene::init() {
    if (!SHKeyPadScence::init()) return false;
    engine::TextureCache::instance().removeUnusedTextures();
    return true;
}

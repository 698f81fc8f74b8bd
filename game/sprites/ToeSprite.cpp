/*
 * Loads the body picture first and empties the object list only after the load has succeeded.
 */
#include "game/sprites/ToeSprite.h"

using namespace engine;

ToeSprite* ToeSprite::spriteWithFileName(const char* file) { return makeAutoreleased<ToeSprite>(file); }

bool ToeSprite::init(const char* file) {
    if (!file || !initWithFile(file)) return false;
    return initSprite();
}

bool ToeSprite::initSprite() {
    m_pSprites.clear();
    return true;
}

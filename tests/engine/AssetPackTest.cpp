// The generated asset pack as the engine meets it: every sheet, particle file and sound loads.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineTest.h"
#include "engine/core/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class AssetPackTest : public testsupport::EngineTest {
protected:
    static std::string pack() { return std::getenv("CARCARE_ASSETS"); }
};

TEST_F(AssetPackTest, EverySheetLoadsWithAllItsFramesInsideTheTexture) {
    for (const char* sheet :
         {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist", "DrawResources/stamp/stamp.plist"}) {
        SCOPED_TRACE(sheet);
        std::optional<PlistValue> root = loadPlistDict(sheet);
        ASSERT_TRUE(root);
        // The expected count comes from reading the sheet directly, apart from the cache that is
        // being tested.
        const std::size_t frames = root->dict("frames").entries().size();
        ASSERT_GT(frames, 0u);
        std::size_t before = SpriteFrameCache::instance().size();
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(sheet));
        // The cache keeps the frames of earlier sheets, so only the growth counts. A frame name
        // already held from another sheet would not add to the size and would fail here as well.
        EXPECT_EQ(SpriteFrameCache::instance().size() - before, frames) << "a frame was refused";
        for (const PlistEntry& e : root->dict("frames").entries())
            EXPECT_NE(Sprite::createWithSpriteFrameName(e.key), nullptr) << e.key;
    }
    EXPECT_NE(SpriteFrameCache::instance().spriteFrameByName("stamp_24.png"), nullptr);
    EXPECT_EQ(logCount("sprite sheet"), 0);
}

TEST_F(AssetPackTest, EveryParticleFileMakesAnEmitterWithItsTexture) {
    for (const char* file : {"oil_particle.plist", "oil2_particle.plist", "penshui.plist", "penshui1.plist",
                             "penwu.plist", "paopao.plist", "pop.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystem* p = ParticleSystem::create(file);
        ASSERT_NE(p, nullptr);
    }
    // An emitter can be created even when its texture is missing, so the log is what reveals that
    // case.
    EXPECT_EQ(logCount("not found"), 0) << "a particle texture is missing";
}

TEST_F(AssetPackTest, EverySoundDecodesInSdlMixer) {
    // The device must be open before anything is loaded, because SDL_mixer converts samples to the
    // device format as it loads them. Closing goes in the opposite order, after the chunks and the
    // music have been freed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    for (const char* name : {"sub_button.wav", "main_button.wav", "jiayou.wav", "cleaner.wav", "fadongxunhan.wav",
                             "engine.wav", "button.mp3", "ranfa.mp3", "shower.mp3"}) {
        Mix_Chunk* chunk = Mix_LoadWAV(FileUtils::instance().fullPathForFilename(name).c_str());
        EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        if (chunk) {
            // alen counts bytes after conversion. At 16 bits and two channels, 1000 bytes are 250
            // sample frames, about 6 ms, so this catches files that decode to almost nothing.
            EXPECT_GT(chunk->alen, 1000u) << name;
            Mix_FreeChunk(chunk);
        }
    }
    Mix_Music* music = Mix_LoadMUS(FileUtils::instance().fullPathForFilename("game.mp3").c_str());
    EXPECT_NE(music, nullptr) << Mix_GetError();
    if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(AssetPackTest, DroppingUnusedTexturesKeepsThoseInUse) {
    RefPtr<Sprite> kept = Sprite::create("bg.png");
    ASSERT_TRUE(kept);
    Sprite::create("down.png");
    // Destroys the second sprite, which nothing but the pool holds, while kept survives through
    // its RefPtr. The cache still has both textures after this, since it keeps a reference of its
    // own until removeUnusedTextures is called.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(TextureCache::instance().size(), 2u);
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().size(), 1u);
    EXPECT_NE(TextureCache::instance().textureForKey("bg.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().addImage("bg.png"), kept->getTexture()) << "shared per file";
}

}  // namespace

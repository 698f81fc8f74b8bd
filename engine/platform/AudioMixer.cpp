#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/IdTable.h"
#include "engine/platform/AudioBackend.h"

namespace engine {
namespace {

constexpr int kChannels = 32;

// Mix_ChannelFinished runs on the audio thread (or inside Mix_HaltChannel): it only counts
// endings per channel. Play number k on a channel has ended once its count reaches k, so an
// old id can never be mistaken for a later play that reuses the channel, and no lock is held
// across a Mix_* call (which takes the audio lock the callback runs under).
std::array<std::atomic<uint64_t>, kChannels> g_finished{};

void onChannelFinished(int channel) {
    if (channel >= 0 && channel < kChannels) g_finished[channel].fetch_add(1, std::memory_order_release);
}

class MixerBackend final : public AudioBackend {
public:
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        m_ownsSubsystem = true;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
        m_open = true;
        Mix_AllocateChannels(kChannels);
        for (int ch = 0; ch < kChannels; ++ch) m_started[ch] = g_finished[ch].load(std::memory_order_acquire);
        Mix_ChannelFinished(onChannelFinished);
        return true;
    }

    ~MixerBackend() override {
        if (m_open) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            Mix_ChannelFinished(nullptr);
            for (auto& [path, chunk] : m_chunks) Mix_FreeChunk(chunk);
            for (auto& [path, music] : m_music) Mix_FreeMusic(music);
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (m_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl_mixer"; }

    bool loadMusic(const std::string& path) override { return music(path) != nullptr; }

    bool playMusic(const std::string& path, bool loop) override {
        Mix_Music* m = music(path);
        if (!m || Mix_PlayMusic(m, loop ? -1 : 0) != 0) return false;
        m_musicActive = true;
        m_musicPaused = false;
        return true;
    }
    void stopMusic() override {
        Mix_HaltMusic();
        m_musicActive = m_musicPaused = false;
    }
    void pauseMusic() override {
        Mix_PauseMusic();
        m_musicPaused = true;
    }
    void resumeMusic() override {
        Mix_ResumeMusic();
        m_musicPaused = false;
    }
    bool musicEnded() override {
        if (m_musicActive && !m_musicPaused && !Mix_PlayingMusic()) m_musicActive = false;
        return !m_musicActive;
    }
    void setMusicVolume(float v) override { Mix_VolumeMusic(static_cast<int>(v * MIX_MAX_VOLUME + 0.5f)); }

    bool loadEffect(const std::string& path) override { return chunk(path) != nullptr; }

    bool playEffect(unsigned id, const std::string& path, bool loop) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return false;
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) {
            logOnce("audio no channel", "audio: no free channel for %s", path.c_str());
            return false;
        }
        m_plays.set(id, {ch, ++m_started[ch]});
        return true;
    }
    void stopEffect(unsigned id) override {
        if (int ch = activeChannel(id); ch >= 0) Mix_HaltChannel(ch);
        m_plays.erase(id);
    }
    void pauseEffect(unsigned id) override {
        if (int ch = activeChannel(id); ch >= 0) Mix_Pause(ch);
    }
    void resumeEffect(unsigned id) override {
        if (int ch = activeChannel(id); ch >= 0) Mix_Resume(ch);
    }
    bool effectActive(unsigned id) override { return activeChannel(id) >= 0; }
    void setEffectsVolume(float v) override { Mix_Volume(-1, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f)); }

    bool effectSamples(const std::string& path, std::vector<int16_t>& samples, int& rate, int& channels) override {
        Mix_Chunk* c = chunk(path);
        Uint16 format = 0;
        if (!c || !Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) return false;
        const auto* s = reinterpret_cast<const int16_t*>(c->abuf);
        samples.assign(s, s + c->alen / 2);
        return true;
    }

    void update(float) override {
        m_plays.eraseIf([this](unsigned, const Play& p) { return ended(p); });
    }

private:
    struct Play {
        int channel;
        uint64_t serial;
    };

    bool ended(const Play& p) const {
        return g_finished[p.channel].load(std::memory_order_acquire) >= p.serial;
    }

    // Only the GL thread starts plays, so a channel found active here can end on its own before
    // the caller acts on it but cannot be taken over by another sound in between.
    int activeChannel(unsigned id) {
        const Play* p = m_plays.find(id);
        if (!p) return -1;
        if (ended(*p)) {
            m_plays.erase(id);
            return -1;
        }
        return p->channel;
    }

    Mix_Chunk* chunk(const std::string& path) {
        auto it = m_chunks.find(path);
        if (it != m_chunks.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) {
            logOnce("mixer chunk " + path, "audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        trimLeadingSilence(c);
        m_chunks[path] = c;
        return c;
    }

    // MP3 decoders hand over the encoder's delay (about 50 ms) as silence before the sound; an
    // effect must start with its action, so what lies below -50 dBFS at the front is cut.
    static void trimLeadingSilence(Mix_Chunk* c) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels <= 0) return;
        auto* s = reinterpret_cast<int16_t*>(c->abuf);
        const size_t count = c->alen / 2;
        const size_t limit = std::min(count, size_t(rate) * size_t(channels) / 5);  // never more than 0.2 s
        constexpr int kSilence = 103;  // 32768 × 10^(-50/20)
        size_t first = 0;
        while (first < limit && std::abs(int(s[first])) <= kSilence) ++first;
        first -= first % size_t(channels);
        if (first == 0 || first >= count) return;
        std::memmove(s, s + first, (count - first) * 2);
        c->alen = Uint32((count - first) * 2);
    }

    Mix_Music* music(const std::string& path) {
        auto it = m_music.find(path);
        if (it != m_music.end()) return it->second;
        Mix_Music* m = Mix_LoadMUS(path.c_str());
        if (!m) {
            logOnce("mixer music " + path, "audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        m_music[path] = m;
        return m;
    }

    bool m_ownsSubsystem = false;
    bool m_open = false;
    bool m_musicActive = false;
    bool m_musicPaused = false;
    std::array<uint64_t, kChannels> m_started{};
    IdTable<Play> m_plays;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<std::string, Mix_Music*> m_music;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudioBackend() {
    auto backend = std::make_unique<MixerBackend>();
    if (!backend->open()) {
        log("audio: no audio device (%s), sound is off", SDL_GetError());
        return nullptr;
    }
    return backend;
}

}  // namespace engine

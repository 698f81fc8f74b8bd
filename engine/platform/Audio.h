#pragma once
// Background music and sound effects. Sounds go through SDL2_mixer; when no audio device opens,
// or CARCARE_AUDIO=silent, a silent backend keeps the same ids and state, so headless runs and
// tests see exactly what a device would play. Every command is traced under "audio".
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/IdTable.h"

namespace engine {

class AudioBackend;

enum class AudioBackendKind { Auto, Mixer, Silent };

class AudioEngine {
public:
    static AudioEngine& instance();

    // Picks the output now (otherwise the first call picks Auto). Stops whatever plays. Tests
    // call start(Silent) for a repeatable clock. False if a Mixer output cannot open (the
    // silent one is used then).
    bool start(AudioBackendKind kind = AudioBackendKind::Auto);
    // "sdl_mixer" or "silent"; starts the output if needed.
    const char* backendName();

    // Decodes and caches a track so the first play does not stall a frame.
    void preloadBackgroundMusic(const std::string& file);
    // Starts a track from the beginning, replacing the current one.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying();
    bool isBackgroundMusicPaused();
    // The file given to playBackgroundMusic() while it plays or is paused; "" when stopped.
    std::string backgroundMusicFile();
    // 0..1 (clamped); applies to the current and later tracks.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // Decodes and caches an effect.
    void preloadEffect(const std::string& file);
    // Plays an effect and returns its id: new for every play, never 0. A missing or broken file
    // still gets an id, but nothing plays (logged once). An earlier play of the same file that
    // still sounds ends first, so a sound started again restarts instead of doubling up.
    unsigned playEffect(const std::string& file, bool loop = false);
    // The files of the looping effects playing or paused now, one entry per play.
    std::vector<std::string> loopingEffects();
    // Stops that play only; an id that has ended is ignored, even if its channel is reused.
    void stopEffect(unsigned id);
    void stopAllEffects();
    // Pauses what plays now; effects started later play normally.
    void pauseAllEffects();
    void resumeAllEffects();
    // Sounding and not paused.
    bool isEffectPlaying(unsigned id);
    bool isEffectPaused(unsigned id);
    // 0..1 (clamped), for all effects.
    void setEffectsVolume(float volume);
    // What a play of the effect hands the output device: interleaved 16-bit samples at `rate`
    // with `channels` channels, after the leading silence is cut. False on the silent output or
    // for a file that does not decode.
    bool effectSamples(const std::string& file, std::vector<int16_t>& samples, int& rate, int& channels);
    float getEffectsVolume() const;

    // The director calls this once per frame: ends finished effects and tracks.
    void update(float dt);
    // Stops everything and closes the device; the next call starts it again. Ids keep counting.
    void shutdown();

private:
    AudioEngine() = default;
    ~AudioEngine();
    AudioBackend& backend();
    void startLocked(AudioBackendKind kind);
    void prune();
    // The full path of a sound file, kept per name (a sound started again looks nothing up);
    // "" when missing. Forgotten when the search paths change.
    const std::string& resolve(const std::string& file);

    struct Effect {
        std::string file;
        bool paused = false;
        bool loop = false;
    };
    enum class MusicState { Stopped, Playing, Paused };

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<AudioBackend> m_backend;
    unsigned m_lastId = 0;
    IdTable<Effect> m_effects;
    std::unordered_map<std::string, std::string> m_paths;
    unsigned m_pathsVersion = 0;
    MusicState m_music = MusicState::Stopped;
    std::string m_musicFile;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

}  // namespace engine

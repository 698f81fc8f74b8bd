#pragma once
// What AudioEngine needs from a sound output. The engine owns ids and play state; a backend
// only makes (or pretends to make) the sound and says when an effect has ended.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // Paths are full paths. Loads are cached per file; false when the file cannot be decoded.
    virtual bool loadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // True once a non-looping track has played to its end.
    virtual bool musicEnded() = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual bool loadEffect(const std::string& path) = 0;
    // Starts effect `id` (chosen by the engine, never reused); false when nothing plays.
    virtual bool playEffect(unsigned id, const std::string& path, bool loop) = 0;
    // Acts on `id` only; an id that has ended is ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    // Still sounding or paused; false once it ended or was stopped.
    virtual bool effectActive(unsigned id) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // The samples a play of the effect hands the output (interleaved 16-bit), with their rate
    // and channel count; false when the backend has none (the silent one).
    virtual bool effectSamples(const std::string& path, std::vector<int16_t>& samples, int& rate, int& channels) {
        return false;
    }

    // Advances time by the frame's delta (the silent backend ends effects this way).
    virtual void update(float dt) = 0;
};

// The SDL2_mixer output; nullptr when no audio device opens.
std::unique_ptr<AudioBackend> makeMixerAudioBackend();
// Plays nothing, but keeps time: effects end after their file's length of update() time.
std::unique_ptr<AudioBackend> makeSilentAudioBackend();

}  // namespace engine

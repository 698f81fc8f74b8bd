/*
 * Keeps the timing of sound without making any. A file's length is worked out from its bytes,
 * playEffect() stores that length as a countdown under the caller's id, and update() runs the
 * countdowns and drops those that reach zero. An effect is active exactly as long as it has an
 * entry in m_plays, so without update() calls nothing ends by itself.
 */
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/IdTable.h"
#include "engine/platform/AudioBackend.h"
#include "engine/platform/SoundLength.h"

namespace engine {
namespace {

class SilentBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }

    bool loadMusic(const std::string& path) override { return length(path).has_value(); }
    bool playMusic(const std::string& path, bool) override { return length(path).has_value(); }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    // Music has no listener to run out on; it plays until stopped.
    bool musicEnded() override { return false; }
    void setMusicVolume(float) override {}

    bool loadEffect(const std::string& path) override { return length(path).has_value(); }
    bool playEffect(unsigned id, const std::string& path, bool loop) override {
        auto len = length(path);
        if (!len) return false;
        m_plays.set(id, {*len, loop, false});
        return true;
    }
    void stopEffect(unsigned id) override { m_plays.erase(id); }
    void pauseEffect(unsigned id) override {
        if (Play* p = m_plays.find(id)) p->paused = true;
    }
    void resumeEffect(unsigned id) override {
        if (Play* p = m_plays.find(id)) p->paused = false;
    }
    bool effectActive(unsigned id) override { return m_plays.find(id) != nullptr; }
    void setEffectsVolume(float) override {}

    void update(float dt) override {
        m_plays.eraseIf([dt](unsigned, Play& p) {
            // A 0.25 s effect with dt = 0.1 goes to 0.15, 0.05 and -0.05, so the third update
            // erases it. Pausing keeps the remaining time, and a looping effect never counts down:
            // it stays until stopEffect().
            if (!p.loop && !p.paused) p.remaining -= dt;
            return !p.loop && p.remaining <= 0;
        });
    }

private:
    struct Play {
        double remaining;
        bool loop;
        bool paused;
    };

    // The file's length in seconds, read once per file; nullopt when it is not a sound.
    std::optional<double> length(const std::string& path) {
        auto it = m_lengths.find(path);
        if (it != m_lengths.end()) return it->second;
        std::optional<double> len;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::vector<uint8_t> bytes;
            uint8_t buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
            std::fclose(f);
            len = soundDuration(bytes);
        }
        // Failures are stored too: a path that could not be opened or measured is not tried again,
        // even if the file turns up later.
        m_lengths[path] = len;
        return len;
    }

    IdTable<Play> m_plays;
    std::map<std::string, std::optional<double>> m_lengths;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudioBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace engine

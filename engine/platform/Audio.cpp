/*
 * Keeps the engine's own record of music and effects on top of a replaceable output backend.
 * Public calls lock m_mutex, and most trace themselves, then reach the output through backend(),
 * which opens one on first need. File names go through resolve(), and prune() brings the record
 * back in line with what the backend has finished. Volumes and the id counter live here rather
 * than in the backend, so they outlast a restart.
 */
#include "engine/platform/Audio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/AudioBackend.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

void traceAudio(const std::string& text) { trace("audio", text); }

// NaN would reach the mixer as an undefined integer volume; it reads as silence instead.
float clampVolume(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }

// %g drops trailing zeros: 0.5 is traced as "0.5" and 1.0 as "1".
std::string volumeText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

// Defined here because destroying the unique_ptr needs the complete AudioBackend type, which the
// header only forward-declares.
AudioEngine::~AudioEngine() = default;

// The caller must hold m_mutex. The old backend goes first and the record of its sounds is cleared
// with it, so ids handed out earlier no longer match anything. m_lastId is left alone, which keeps
// new ids from repeating those.
void AudioEngine::startLocked(AudioBackendKind kind) {
    m_backend.reset();
    m_effects.clear();
    m_music = MusicState::Stopped;
    m_musicFile.clear();
    if (kind == AudioBackendKind::Auto) {
        const char* env = std::getenv("CARCARE_AUDIO");
        // Only the exact value "silent" selects the silent output; an unset variable or other text
        // tries the mixer.
        kind = (env && std::strcmp(env, "silent") == 0) ? AudioBackendKind::Silent : AudioBackendKind::Mixer;
    }
    if (kind == AudioBackendKind::Mixer) m_backend = makeMixerAudioBackend();
    // Reached with no backend either because Silent was asked for or because the mixer could not
    // be made, so m_backend is never null after this.
    if (!m_backend) m_backend = makeSilentAudioBackend();
    // A new backend knows nothing of volumes set earlier, so they are handed over here.
    m_backend->setMusicVolume(m_musicVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

bool AudioEngine::start(AudioBackendKind kind) {
    std::lock_guard lock(m_mutex);
    startLocked(kind);
    traceAudio(std::string("start ") + m_backend->name());
    // Only an explicit Mixer request can fail: if it ended up on the silent backend the result is
    // false. Auto returns true even after the same fallback.
    return kind != AudioBackendKind::Mixer || std::strcmp(m_backend->name(), "silent") != 0;
}

// Needs m_mutex held, as it may create the backend.
AudioBackend& AudioEngine::backend() {
    if (!m_backend) startLocked(AudioBackendKind::Auto);
    return *m_backend;
}

const char* AudioEngine::backendName() {
    std::lock_guard lock(m_mutex);
    return backend().name();
}

// The result refers into m_paths or to kNone, so it holds only until a later call finds changed
// search paths and clears the map.
const std::string& AudioEngine::resolve(const std::string& file) {
    static const std::string kNone;
    FileUtils& files = FileUtils::instance();
    if (m_pathsVersion != files.searchPathsVersion()) {
        m_paths.clear();
        m_pathsVersion = files.searchPathsVersion();
    }
    if (auto it = m_paths.find(file); it != m_paths.end()) return it->second;
    std::string path = files.fullPathForFilename(file);  // logs a missing file once
    if (path.empty()) return kNone;                      // looked for again: it may appear
    return m_paths[file] = std::move(path);
}

// Drops effects and music that the backend reports as finished. Methods that depend on what is
// still sounding call it first, because a sound can end between two update() calls. It also starts
// the output if there is none.
void AudioEngine::prune() {
    AudioBackend& b = backend();
    m_effects.eraseIf([&b](unsigned id, const Effect&) { return !b.effectActive(id); });
    if (m_music != MusicState::Stopped && b.musicEnded()) {
        m_music = MusicState::Stopped;
        m_musicFile.clear();
    }
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    std::lock_guard lock(m_mutex);
    traceAudio("preloadBackgroundMusic " + file);
    std::string path = resolve(file);
    if (!path.empty() && !backend().loadMusic(path))
        logOnce("audio bad " + file, "audio: cannot load sound %s", file.c_str());
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard lock(m_mutex);
    traceAudio("playBackgroundMusic " + file + (loop ? " loop" : ""));
    AudioBackend& b = backend();
    // The old track stops before the new file is looked up, so a missing or unreadable file leaves
    // silence and the Stopped state, not the previous track.
    b.stopMusic();
    m_music = MusicState::Stopped;
    m_musicFile.clear();
    std::string path = resolve(file);
    if (path.empty()) return;
    if (!b.playMusic(path, loop)) {
        logOnce("audio bad " + file, "audio: cannot load sound %s", file.c_str());
        return;
    }
    m_music = MusicState::Playing;
    m_musicFile = file;
}

void AudioEngine::stopBackgroundMusic() {
    std::lock_guard lock(m_mutex);
    traceAudio("stopBackgroundMusic");
    backend().stopMusic();
    m_music = MusicState::Stopped;
    m_musicFile.clear();
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard lock(m_mutex);
    traceAudio("pauseBackgroundMusic");
    // Without this, a track that had already ended would be marked Paused.
    prune();
    if (m_music != MusicState::Playing) return;
    backend().pauseMusic();
    m_music = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard lock(m_mutex);
    traceAudio("resumeBackgroundMusic");
    if (m_music != MusicState::Paused) return;
    backend().resumeMusic();
    m_music = MusicState::Playing;
}

bool AudioEngine::isBackgroundMusicPlaying() {
    std::lock_guard lock(m_mutex);
    prune();
    return m_music == MusicState::Playing;
}

bool AudioEngine::isBackgroundMusicPaused() {
    std::lock_guard lock(m_mutex);
    return m_music == MusicState::Paused;
}

std::string AudioEngine::backgroundMusicFile() {
    std::lock_guard lock(m_mutex);
    prune();
    return m_musicFile;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_musicVolume = clampVolume(volume);
    // The clamped value is traced: a request for 1.5 appears as "1".
    traceAudio("setBackgroundMusicVolume " + volumeText(m_musicVolume));
    backend().setMusicVolume(m_musicVolume);
}

float AudioEngine::getBackgroundMusicVolume() const {
    std::lock_guard lock(m_mutex);
    return m_musicVolume;
}

void AudioEngine::preloadEffect(const std::string& file) {
    std::lock_guard lock(m_mutex);
    traceAudio("preloadEffect " + file);
    std::string path = resolve(file);
    if (!path.empty() && !backend().loadEffect(path))
        logOnce("audio bad " + file, "audio: cannot load sound %s", file.c_str());
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
    std::lock_guard lock(m_mutex);
    // The id is taken before the file is looked up, so a failed play uses up a number too and
    // later ids do not depend on which files load.
    unsigned id = ++m_lastId;
    // With a 32-bit unsigned, 4294967295 plus one wraps to 0, and the second increment gives 1.
    if (id == 0) id = ++m_lastId;  // after wrap-around: 0 means "no sound" to callers
    // Checking first avoids building the string on each play when no sink is set.
    if (traceEnabled()) traceAudio("playEffect " + file + (loop ? " loop" : "") + " -> " + std::to_string(id));
    const std::string& path = resolve(file);
    if (path.empty()) return id;
    AudioBackend& b = backend();
    m_effects.eraseIf([&](unsigned playing, const Effect& e) {
        // Paused plays of the same file are kept, so after resumeAllEffects() they can sound
        // alongside the new one. Plays that have already ended stay in the table until prune()
        // removes them.
        if (e.file != file || e.paused || !b.effectActive(playing)) return false;
        b.stopEffect(playing);
        return true;
    });
    if (!b.playEffect(id, path, loop)) {
        logOnce("audio bad " + file, "audio: cannot load sound %s", file.c_str());
        return id;
    }
    // Recorded only once the backend has accepted the play, so the id of a failed one reads as
    // neither playing nor paused.
    m_effects.set(id, {file, false, loop});
    return id;
}

std::vector<std::string> AudioEngine::loopingEffects() {
    std::lock_guard lock(m_mutex);
    prune();
    std::vector<std::string> files;
    for (const auto& [id, effect] : m_effects)
        if (effect.loop) files.push_back(effect.file);
    return files;
}

void AudioEngine::stopEffect(unsigned id) {
    std::lock_guard lock(m_mutex);
    if (traceEnabled()) traceAudio("stopEffect " + std::to_string(id));
    // The table decides: for an id that was pruned, never played or already stopped, erase() finds
    // nothing and the backend is not called.
    if (m_effects.erase(id)) backend().stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    std::lock_guard lock(m_mutex);
    traceAudio("stopAllEffects");
    AudioBackend& b = backend();
    for (const auto& [id, e] : m_effects) b.stopEffect(id);
    m_effects.clear();
}

void AudioEngine::pauseAllEffects() {
    std::lock_guard lock(m_mutex);
    traceAudio("pauseAllEffects");
    prune();
    for (auto& [id, e] : m_effects) {
        if (e.paused) continue;
        // prune() has gone through backend(), so m_backend is set here.
        m_backend->pauseEffect(id);
        e.paused = true;
    }
}

void AudioEngine::resumeAllEffects() {
    std::lock_guard lock(m_mutex);
    traceAudio("resumeAllEffects");
    prune();
    for (auto& [id, e] : m_effects) {
        // Effects started after the pause are not marked paused and are skipped.
        if (!e.paused) continue;
        m_backend->resumeEffect(id);
        e.paused = false;
    }
}

bool AudioEngine::isEffectPlaying(unsigned id) {
    std::lock_guard lock(m_mutex);
    prune();
    const Effect* e = m_effects.find(id);
    return e && !e->paused;
}

bool AudioEngine::isEffectPaused(unsigned id) {
    std::lock_guard lock(m_mutex);
    prune();
    const Effect* e = m_effects.find(id);
    return e && e->paused;
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_effectsVolume = clampVolume(volume);
    traceAudio("setEffectsVolume " + volumeText(m_effectsVolume));
    backend().setEffectsVolume(m_effectsVolume);
}

bool AudioEngine::effectSamples(const std::string& file, std::vector<int16_t>& samples, int& rate, int& channels) {
    std::lock_guard lock(m_mutex);
    const std::string path = resolve(file);
    return !path.empty() && backend().effectSamples(path, samples, rate, channels);
}

float AudioEngine::getEffectsVolume() const {
    std::lock_guard lock(m_mutex);
    return m_effectsVolume;
}

void AudioEngine::update(float dt) {
    std::lock_guard lock(m_mutex);
    if (!m_backend) return;  // nothing has played yet: do not open a device just to tick
    m_backend->update(dt);
    // Runs after the backend has advanced, so sounds that ended during this step leave the record
    // in the same frame.
    prune();
}

void AudioEngine::shutdown() {
    std::lock_guard lock(m_mutex);
    if (!m_backend) return;
    traceAudio("shutdown");
    // Volumes, resolved paths and m_lastId survive; the next call that needs backend() opens an
    // output again and reapplies the volumes.
    m_backend.reset();
    m_effects.clear();
    m_music = MusicState::Stopped;
    m_musicFile.clear();
}

}  // namespace engine

#include "game/support/SHToolSound.h"

#include "engine/platform/Audio.h"

using engine::AudioEngine;

void SHToolSound::moved(const std::string& file, bool loop) {
    AudioEngine& audio = AudioEngine::instance();
    if (m_nSoundId && file == m_sFile && audio.isEffectPlaying(m_nSoundId)) return;
    if (m_nSoundId && file != m_sFile) audio.stopEffect(m_nSoundId);
    m_sFile = file;
    m_nSoundId = audio.playEffect(file, loop);
}

void SHToolSound::stop() {
    if (!m_nSoundId) return;
    // Stopped only while it sounds, so a finished rub leaves no stray stop in the trace.
    if (AudioEngine::instance().isEffectPlaying(m_nSoundId)) AudioEngine::instance().stopEffect(m_nSoundId);
    m_nSoundId = 0;
}

void playActionSound(const char* file) { AudioEngine::instance().playEffect(file); }

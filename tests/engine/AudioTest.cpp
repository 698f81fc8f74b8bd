/*
 * Checks the sound engine through its singleton and, separately, the reading of a sound's length
 * from its file's bytes. The playing tests write small sound files into a temporary directory,
 * make it the one search path, start a backend, then play, pause and stop by file name and id.
 * What both backends must share runs on each of them; exact timing runs on the silent one, where
 * the seconds passed to update() stand in for real time. The engine and the search paths outlive a
 * test, so TearDown shuts down the first and restores the second.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "engine/PlatformTestSupport.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SoundLength.h"

using engine::AudioBackendKind;
using engine::AudioEngine;
using testsupport::LogRecorder;
using testsupport::TempDir;
using testsupport::wavBytes;

namespace {

std::vector<uint8_t> toBytes(const std::string& s) { return {s.begin(), s.end()}; }

// One MPEG-1 Layer III frame header: 128 kbit/s, 44.1 kHz, no padding: 417 bytes, 1152 samples.
std::string mp3Frames(int frames) {
    std::string frame("\xFF\xFB\x90\x64", 4);
    // 144 * 128000 / 44100 is 417.9, cut to 417 without padding. The next header has to start
    // exactly there, or a reader stepping from frame to frame loses its place.
    frame.append(417 - 4, '\0');
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

TEST(SoundLengthTest, ReadsLengthFromHeaders) {
    std::string wav = wavBytes(1.0, 8000, 1);
    // Puts a chunk between the 12-byte RIFF header and the fmt chunk. Its length of 3 is odd, so a
    // pad byte follows that the length does not count; a reader that forgets it looks for the next
    // chunk one byte early.
    std::string withList = wav.substr(0, 12) + "LIST" + std::string("\x03\0\0\0abc\0", 8) + wav.substr(12);
    // 8000 samples * 2 channels * 2 bytes make 32000 bytes a second, so 16000 bytes after the
    // 44-byte header last 0.5 s, although the header still promises 2 s.
    std::string truncated = wavBytes(2.0, 8000, 2).substr(0, 44 + 16000);  // half a second of data
    // The tag's header takes 10 bytes and its last byte gives the size of the body, 10 more, so
    // the first MP3 frame starts at byte 20.
    std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'x');
    struct Case {
        const char* label;
        std::string bytes;
        std::optional<double> seconds;
    } cases[] = {
        {"mono wav", wav, 1.0},
        {"stereo 44.1k wav", wavBytes(0.25, 44100, 2), 0.25},
        {"chunk before data", withList, 1.0},
        {"truncated data", truncated, 0.5},
        {"not riff", "RIFX....WAVE", std::nullopt},
        {"riff without fmt", std::string("RIFF\0\0\0\0WAVEdata\4\0\0\0abcd", 24), std::nullopt},
        {"mp3 frames", mp3Frames(10), 10 * 1152 / 44100.0},
        {"mp3 after id3 tag", id3 + mp3Frames(4), 4 * 1152 / 44100.0},
        {"garbage", "hello, this is not a sound", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = engine::soundDuration(toBytes(c.bytes));
        // Has to be an ASSERT: it leaves the test when only one side holds a value, so the
        // comparison below never dereferences an empty optional.
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.label;
        if (got) {
            EXPECT_NEAR(*got, *c.seconds, 1e-6) << c.label;
        }
    }
}

// Runs each test once per backend, so an expectation here has to hold both for simulated time and
// for a device playing in real time.
class AudioTest : public ::testing::TestWithParam<AudioBackendKind> {
protected:
    void SetUp() override {
        m_savedPaths = engine::FileUtils::instance().searchPaths();
        m_dir.write("tiny.wav", wavBytes(0.02));
        m_dir.write("short.wav", wavBytes(0.1));
        m_dir.write("long.wav", wavBytes(1.0));
        m_dir.write("broken.wav", "RIFF this is not audio at all");
        engine::FileUtils::instance().setSearchPaths({m_dir.str()});
        // The last argument 0 keeps a driver already chosen in the environment; the dummy one is
        // just the default, so no sound hardware is needed.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A skip in SetUp leaves out the test body, but TearDown still runs and puts the search
        // paths back.
        if (!AudioEngine::instance().start(GetParam())) GTEST_SKIP() << "no SDL audio device";
    }
    void TearDown() override {
        AudioEngine::instance().shutdown();
        engine::FileUtils::instance().setSearchPaths(m_savedPaths);
    }
    bool silent() const { return GetParam() == AudioBackendKind::Silent; }
    // Lets the effect finish: update() time on the silent backend, real time on a device.
    void waitUntilEnded(unsigned id, float seconds) {
        auto& audio = AudioEngine::instance();
        if (silent()) {
            audio.update(seconds);
            return;
        }
        // At most 500 waits of 10 ms, about 5 s, so an effect that never ends fails the caller's
        // check instead of hanging the test.
        for (int i = 0; i < 500 && audio.isEffectPlaying(id); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.update(0.01f);
        }
    }

    // As a member it is destroyed after TearDown, when the engine is shut down and the search
    // paths no longer name it.
    TempDir m_dir;
    std::vector<std::string> m_savedPaths;
};

// Ids have to differ across successful plays, restarts of a file still sounding, and files that
// cannot play, so a caller can keep any id without checking it.
TEST_P(AudioTest, EveryPlayGetsANewNonZeroId) {
    auto& audio = AudioEngine::instance();
    std::set<unsigned> ids;
    const char* files[] = {"short.wav", "long.wav", "missing.wav", "broken.wav"};
    for (int i = 0; i < 40; ++i) {
        unsigned id = audio.playEffect(files[i % 4]);
        EXPECT_NE(id, 0u);
        ids.insert(id);
        // Stops everything at i = 0, 8, 16, 24 and 32: freeing the effects must not make their ids
        // available again.
        if (i % 8 == 0) audio.stopAllEffects();
    }
    EXPECT_EQ(ids.size(), 40u);
}

TEST_P(AudioTest, StoppingAnEndedIdLeavesTheLaterPlayAlone) {
    auto& audio = AudioEngine::instance();
    // Not asked whether the 20 ms sound plays yet: on a device under load it may be over
    // before the question, and what matters is the id once it has ended.
    unsigned first = audio.playEffect("tiny.wav");
    ASSERT_NE(first, 0u);
    // 0.05 s is past the 0.02 s of the file, so one update() ends it on the silent backend.
    waitUntilEnded(first, 0.05f);
    ASSERT_FALSE(audio.isEffectPlaying(first));
    // On a device the later play takes the channel the first one freed.
    unsigned later = audio.playEffect("long.wav", true);
    audio.stopEffect(first);
    EXPECT_TRUE(audio.isEffectPlaying(later));
    audio.stopEffect(later);
    EXPECT_FALSE(audio.isEffectPlaying(later));
}

TEST_P(AudioTest, AnEffectStartedAgainWhileItSoundsRestartsInsteadOfDoublingUp) {
    auto& audio = AudioEngine::instance();
    const unsigned first = audio.playEffect("long.wav");
    const unsigned other = audio.playEffect("short.wav");
    const unsigned again = audio.playEffect("long.wav");
    EXPECT_FALSE(audio.isEffectPlaying(first));
    EXPECT_TRUE(audio.isEffectPlaying(again));
    EXPECT_TRUE(audio.isEffectPlaying(other)) << "another file is left alone";
    audio.stopEffect(first);  // the game may still stop the old id: nothing happens to the new play
    EXPECT_TRUE(audio.isEffectPlaying(again));
}

TEST_P(AudioTest, PauseAndResumeKeepState) {
    auto& audio = AudioEngine::instance();
    // Looping keeps the effect alive however long the device takes between the steps.
    unsigned looping = audio.playEffect("long.wav", true);
    audio.playBackgroundMusic("long.wav", true);
    audio.pauseAllEffects();
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isEffectPlaying(looping));
    EXPECT_TRUE(audio.isEffectPaused(looping));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    EXPECT_EQ(audio.backgroundMusicFile(), "long.wav");
    // Same file as the paused effect. The restart rule must not touch that one: it has to be
    // playing again after the resume below.
    unsigned during = audio.playEffect("long.wav", true);
    EXPECT_TRUE(audio.isEffectPlaying(during));
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isEffectPlaying(looping));
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.backgroundMusicFile(), "");
}

TEST_P(AudioTest, MissingOrBrokenSoundGetsAnIdPlaysNothingAndIsLoggedOnce) {
    LogRecorder logs;
    auto& audio = AudioEngine::instance();
    // One file does not exist, the other exists but cannot be decoded; both must behave alike for
    // the caller.
    for (const char* file : {"missing.wav", "broken.wav"}) {
        unsigned a = audio.playEffect(file);
        unsigned b = audio.playEffect(file);
        EXPECT_NE(a, b);
        EXPECT_FALSE(audio.isEffectPlaying(a));
        EXPECT_FALSE(audio.isEffectPlaying(b));
        audio.stopEffect(a);
    }
    audio.playBackgroundMusic("missing.wav");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Asked for three times, twice as an effect and once as music, yet reported once.
    EXPECT_EQ(logs.count("missing.wav"), 1);
    EXPECT_EQ(logs.count("cannot load sound broken.wav"), 1);
}

// The lambda names the runs, so they end in /Silent and /Mixer instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Backends, AudioTest, ::testing::Values(AudioBackendKind::Silent, AudioBackendKind::Mixer),
                         [](const auto& info) { return info.param == AudioBackendKind::Silent ? "Silent" : "Mixer"; });

class SilentAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedPaths = engine::FileUtils::instance().searchPaths();
        m_dir.write("long.wav", wavBytes(1.0));
        // 100 frames * 1152 samples / 44100 Hz give about 2.61 s.
        m_dir.write("game.mp3", mp3Frames(100));
        engine::FileUtils::instance().setSearchPaths({m_dir.str()});
        AudioEngine::instance().start(AudioBackendKind::Silent);
    }
    void TearDown() override {
        AudioEngine::instance().shutdown();
        engine::FileUtils::instance().setSearchPaths(m_savedPaths);
    }
    TempDir m_dir;
    std::vector<std::string> m_savedPaths;
};

TEST_F(SilentAudioTest, EffectEndsAfterItsLengthOfUpdateTime) {
    auto& audio = AudioEngine::instance();
    double mp3Seconds = 100 * 1152 / 44100.0;
    struct Case {
        const char* file;
        bool loop;
        double length;
    } cases[] = {{"long.wav", false, 1.0}, {"game.mp3", false, mp3Seconds}, {"long.wav", true, 1e9}};
    for (const auto& c : cases) {
        unsigned id = audio.playEffect(c.file, c.loop);
        float elapsed = 0;
        // Stops just short of the end. For 1.0 s the loop makes 58 steps and leaves at 0.967,
        // since the next step would pass 0.98; the 0.05 s below then reach 1.017. The limit of 5 s
        // is for the looping case, whose length of 1e9 would otherwise never be reached.
        while (elapsed + 1 / 60.0f < c.length - 0.02 && elapsed < 5) {
            audio.update(1 / 60.0f);
            elapsed += 1 / 60.0f;
        }
        EXPECT_TRUE(audio.isEffectPlaying(id)) << c.file;
        audio.update(0.05f);
        EXPECT_EQ(audio.isEffectPlaying(id), c.loop) << c.file;
        audio.stopEffect(id);
    }
}

TEST_F(SilentAudioTest, PausedEffectDoesNotUseUpItsTime) {
    auto& audio = AudioEngine::instance();
    unsigned id = audio.playEffect("long.wav");
    // Playing time adds up to 0.5, then 0.95 and finally 1.05 s against a length of 1.0; had the
    // 10 paused seconds counted, the effect would be over at the first check.
    audio.update(0.5f);
    audio.pauseAllEffects();
    audio.update(10.0f);
    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(id));
    audio.update(0.45f);
    EXPECT_TRUE(audio.isEffectPlaying(id));
    audio.update(0.1f);
    EXPECT_FALSE(audio.isEffectPlaying(id));
}

TEST_F(SilentAudioTest, MusicPlaysUntilStopped) {
    auto& audio = AudioEngine::instance();
    audio.playBackgroundMusic("game.mp3", false);
    // Far past the 2.61 s of the file and not looped: on this backend music does not run out as
    // effects do.
    audio.update(60.0f);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.backgroundMusicFile(), "game.mp3");
}

TEST_F(SilentAudioTest, CommandsAreTraced) {
    testsupport::TraceRecorder traces;
    auto& audio = AudioEngine::instance();
    audio.playBackgroundMusic("game.mp3", true);
    audio.setBackgroundMusicVolume(0.2f);
    // Above the range: both the trace and the getter have to show the volume limited to 1.
    audio.setBackgroundMusicVolume(7.0f);
    unsigned id = audio.playEffect("long.wav");
    audio.stopEffect(id);
    audio.pauseBackgroundMusic();
    EXPECT_EQ(traces.count("audio playBackgroundMusic game.mp3 loop"), 1);
    EXPECT_EQ(traces.count("audio setBackgroundMusicVolume 0.2"), 1);
    EXPECT_EQ(traces.count("audio setBackgroundMusicVolume 1"), 1);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(traces.count("audio playEffect long.wav -> " + std::to_string(id)), 1);
    EXPECT_EQ(traces.count("audio stopEffect " + std::to_string(id)), 1);
    EXPECT_EQ(traces.count("audio pauseBackgroundMusic"), 1);
}

}  // namespace

TEST_F(SilentAudioTest, ASoundIsLookedForAgainWhenTheSearchPathsChange) {
    auto& audio = AudioEngine::instance();
    TempDir empty;
    empty.write("other.txt", "x");
    const struct {
        std::string dir;
        // The middle step shows that a sound found before is not played from memory under other
        // paths, the last that a failed search is not remembered either.
        bool plays;
    } steps[] = {{m_dir.str(), true}, {empty.str(), false}, {m_dir.str(), true}};
    for (const auto& s : steps) {
        engine::FileUtils::instance().setSearchPaths({s.dir});
        const unsigned id = audio.playEffect("long.wav");
        EXPECT_EQ(audio.isEffectPlaying(id), s.plays) << s.dir;
        audio.stopEffect(id);
    }
}

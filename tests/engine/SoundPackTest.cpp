// Every sound of the asset pack measured as the mixer gets it: starts at once, never clips, loops
// join without a click, engines are heard on a phone speaker and the music sits under the effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// In units of raw 16-bit samples: 32768 × 0.00316 is about 103.5, so magnitudes up to 103 count as
// silence.
constexpr double kSilence = 32768 * 0.00316;  // -50 dBFS

struct Decoded {
    std::vector<float> mono;  // channels averaged, -1..1
    // Samples as delivered, with the channels interleaved.
    std::vector<int16_t> raw;
    int rate = 0, channels = 0;
};

class SoundPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The search paths belong to a shared instance, so they are saved before being replaced.
        // TearDown() also runs after a skip and puts them back. CARCARE_ASSETS must name the asset
        // directory.
        m_paths = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({std::getenv("CARCARE_ASSETS")});
        if (!AudioEngine::instance().start(AudioBackendKind::Mixer)) GTEST_SKIP() << "no SDL audio device";
    }
    void TearDown() override {
        AudioEngine::instance().shutdown();
        FileUtils::instance().setSearchPaths(m_paths);
    }
    // Looks only at the top level of the directory and matches the extensions in lower case. The
    // order of the result is not defined.
    static std::vector<std::string> soundFiles() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(std::getenv("CARCARE_ASSETS"))) {
            const auto ext = e.path().extension();
            if (ext == ".wav" || ext == ".mp3") out.push_back(e.path().filename().string());
        }
        return out;
    }
    static Decoded decode(const std::string& file) {
        Decoded d;
        EXPECT_TRUE(AudioEngine::instance().effectSamples(file, d.raw, d.rate, d.channels)) << file;
        // With zero channels the loop below would never advance, so a failed decode returns with
        // `mono` empty. The loop also leaves out an incomplete last frame. For a stereo frame of
        // 16384 and 0, the mean is 8192 and the stored value 0.25.
        if (d.channels <= 0) return d;
        for (std::size_t i = 0; i + d.channels <= d.raw.size(); i += d.channels) {
            double sum = 0;
            for (int c = 0; c < d.channels; ++c) sum += d.raw[i + c];
            d.mono.push_back(float(sum / d.channels / 32768));
        }
        return d;
    }
    std::vector<std::string> m_paths;
};

// Energy share below hz: a fourth-order low-pass (two Butterworth biquads) against the whole.
double shareBelow(const std::vector<float>& x, int rate, double hz) {
    const double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / (2 * std::sqrt(0.5)), cw = std::cos(w);
    const double a0 = 1 + alpha, b0 = (1 - cw) / 2 / a0, b1 = (1 - cw) / a0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    std::vector<double> y(x.begin(), x.end());
    // Each pass filters the previous pass's output in place, with its history starting at zero.
    // Two passes of second order make the fourth-order slope.
    for (int stage = 0; stage < 2; ++stage) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            // The order matters: older values shift before they are overwritten, and `v` is
            // replaced last because x1 needs the unfiltered input.
            x2 = x1, x1 = v, y2 = y1, y1 = out, v = out;
        }
    }
    double low = 0, all = 0;
    for (std::size_t i = 0; i < x.size(); ++i) low += y[i] * y[i], all += double(x[i]) * x[i];
    return all > 0 ? low / all : 0;
}

TEST_F(SoundPackTest, EverySoundStartsWithinTenMillisecondsAndNeverClips) {
    const std::vector<std::string> files = soundFiles();
    EXPECT_GE(files.size(), 20u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Decoded d = decode(file);
        // Stops the test before the divisions below, since an undecoded file can have zero
        // channels.
        ASSERT_FALSE(d.mono.empty());
        std::size_t first = 0;
        while (first < d.raw.size() && std::abs(d.raw[first]) <= kSilence) ++first;
        // `first` counts interleaved samples, so it is divided by the channels to get frames. At
        // 44100 Hz in stereo, index 600 is frame 300, or about 6.8 ms.
        EXPECT_LE(double(first / d.channels) / d.rate, 0.010) << "silence before the sound";
        int clipped = 0;
        // Counts samples close to the 16-bit limits in either direction; a single one fails the
        // file.
        for (int16_t s : d.raw) clipped += s >= 32700 || s <= -32700;
        EXPECT_EQ(clipped, 0);
    }
}

TEST_F(SoundPackTest, LoopsJoinWithoutAClick) {
    for (const char* file : {"fadongxunhan.wav", "spray_loop.wav", "pour_loop.wav"}) {
        SCOPED_TRACE(file);
        const Decoded d = decode(file);
        ASSERT_GT(d.mono.size(), 1000u);
        // The jump from the last sample to the first is no bigger than the steps inside the sound.
        std::vector<float> steps;
        for (std::size_t i = 1; i < d.mono.size(); ++i) steps.push_back(std::abs(d.mono[i] - d.mono[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile stands for a normal large step, so a few extreme jumps inside the
        // sound don't raise the limit. With 0.02 here, the seam may jump by 0.031; the added 0.001
        // leaves room for very quiet loops.
        const float p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(d.mono.front() - d.mono.back()), 1.5f * p99 + 1e-3f);
    }
}

TEST_F(SoundPackTest, EnginesSoundAbove200HzWhereAPhoneSpeakerPlays) {
    for (const char* file : {"engine.wav", "fadongxunhan.wav"}) {
        SCOPED_TRACE(file);
        const Decoded d = decode(file);
        // At most 30 % of the energy may lie below 200 Hz, so the greater part remains audible on
        // a small speaker.
        EXPECT_LE(shareBelow(d.mono, d.rate, 200), 0.30);
    }
}

TEST_F(SoundPackTest, MusicAtTheGamesVolumeSitsAboutTwentyDecibelsBelowFullScale) {
    const Decoded d = decode("game.mp3");
    ASSERT_FALSE(d.mono.empty());
    double sum = 0;
    for (float v : d.mono) sum += double(v) * v;
    // A factor of 0.2 lowers the level by about 14 dB, so the file itself must average around -6
    // dBFS, an RMS near 0.5, to land at -20.
    const double dbfs = 20 * std::log10(std::sqrt(sum / d.mono.size()) * 0.2);  // the game plays it at 0.2
    EXPECT_NEAR(dbfs, -20, 3);
}

}  // namespace

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "art.h"

namespace assetgen {

namespace {

constexpr int kRate = 44100;
using Wave = std::vector<float>;

void writeWav(const std::string& name, const Wave& w) {
    std::string path = packRoot() + "/" + name;
    ensureParent(path);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = uint32_t(w.size() * 2);
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVE", 4);
    f.write("fmt ", 4); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    f.write("data", 4); u32(bytes);
    for (float s : w) u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32000))));
}

void writeMp3(const std::string& name, const Wave& w) {
    lame_t l = lame_init();
    lame_set_in_samplerate(l, kRate);
    lame_set_out_samplerate(l, kRate);
    lame_set_num_channels(l, 1);
    lame_set_mode(l, MONO);
    lame_set_brate(l, 96);
    lame_set_quality(l, 5);
    lame_init_params(l);
    std::vector<short> pcm(w.size());
    for (size_t i = 0; i < w.size(); ++i) pcm[i] = short(std::lround(std::clamp(w[i], -1.0f, 1.0f) * 32000));
    std::vector<unsigned char> out(w.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(l, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    int m = lame_encode_flush(l, out.data() + n, int(out.size()) - n);
    lame_close(l);
    std::string path = packRoot() + "/" + name;
    ensureParent(path);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), n + m);
}

struct Noise {
    uint32_t s = 22222;
    float next() { s = s * 1664525u + 1013904223u; return (s >> 8) / float(1 << 23) - 1.0f; }
};

Wave blank(double secs) { return Wave(size_t(secs * kRate), 0.0f); }

// Short fades at both ends so no sound starts or stops with a click.
void fadeEnds(Wave& w, double secs = 0.005) {
    size_t n = std::min(w.size() / 2, size_t(secs * kRate));
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / n;
        w[i] *= g;
        w[w.size() - 1 - i] *= g;
    }
}

Wave click(double f0, double f1, double secs) {
    Wave w = blank(secs);
    double ph = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / w.size();
        ph += 2 * M_PI * (f0 + (f1 - f0) * t) / kRate;
        w[i] = float(0.6 * std::sin(ph) * std::exp(-5 * t));
    }
    fadeEnds(w);
    return w;
}

Wave filteredNoise(double secs, double smooth, double amp, double wobbleHz) {
    Wave w = blank(secs);
    Noise n;
    float y = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        y += float(smooth) * (n.next() - y);
        double t = double(i) / kRate;
        w[i] = float(amp * y * (0.75 + 0.25 * std::sin(2 * M_PI * wobbleHz * t)));
    }
    fadeEnds(w, 0.05);
    return w;
}

// Peak to `peak` of full scale, so no sound clips after decoding.
void normalise(Wave& w, double peak = 0.85) {
    float m = 0;
    for (float v : w) m = std::max(m, std::abs(v));
    if (m <= 0) return;
    for (float& v : w) v = float(v * peak / m);
}

// A purring engine a phone speaker can play: the firing rate is heard through its harmonics
// (220 Hz up to a few kHz), not a bass hum the speaker cannot make.
double engineVoice(double t, double firing, double& ph) {
    ph += 2 * M_PI * firing / kRate;
    double v = 0;
    for (int k = 4; k <= 24; ++k) v += std::sin(k * ph + 0.7 * k) / (k - 2.5);
    return v * (0.6 + 0.4 * std::pow(0.5 + 0.5 * std::sin(ph), 3));
}

// One second of engine running; the firing rate (55 Hz) and its wobble repeat whole cycles in a
// second, so the loop joins cleanly.
Wave engineLoop() {
    Wave w = blank(1.0);
    double ph = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        w[i] = float(engineVoice(t, 55, ph) * (0.85 + 0.15 * std::sin(2 * M_PI * 5 * t)));
    }
    normalise(w, 0.7);
    return w;
}

// Cranking, then catching and settling to the running rate.
Wave engineStart() {
    Wave w = blank(1.2);
    Noise n;
    double ph = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double f = t < 0.5 ? 30 + 25 * std::fmod(t * 6, 1.0) : 55 + 35 * std::exp(-(t - 0.5) * 4);
        double crank = t < 0.5 ? 0.6 + 0.4 * std::sin(2 * M_PI * 6 * t) : 1.0;
        w[i] = float((engineVoice(t, f, ph) * crank + 0.05 * n.next()) * std::min(1.0, t * 8));
    }
    fadeEnds(w, 0.02);
    normalise(w, 0.8);
    return w;
}

// Noise through a band filter (centre hz, width as a fraction), with an envelope.
template <class Env>
Wave bandNoise(double secs, double hz, double q, Env env, uint32_t seed = 7) {
    Wave w = blank(secs);
    Noise n;
    n.s = seed;
    // A two-pole resonator: cheap and enough for a swish.
    const double r = std::exp(-M_PI * hz * q / kRate), c = 2 * r * std::cos(2 * M_PI * hz / kRate);
    double y1 = 0, y2 = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double y = n.next() + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        w[i] = float(y * env(t / secs, t));
    }
    fadeEnds(w);
    normalise(w, 0.6);
    return w;
}

// A pitched blip: sine from f0 to f1 with a quick decay; notes add up to chimes.
void addTone(Wave& w, double at, double secs, double f0, double f1, double amp) {
    size_t a = size_t(at * kRate), n = size_t(secs * kRate);
    double ph = 0;
    for (size_t i = 0; i < n && a + i < w.size(); ++i) {
        double t = double(i) / n;
        ph += 2 * M_PI * (f0 + (f1 - f0) * t) / kRate;
        w[a + i] += float(amp * std::sin(ph) * std::exp(-4 * t) * std::min(1.0, t * 400));
    }
}

Wave tones(double secs, std::initializer_list<std::array<double, 5>> list) {
    Wave w = blank(secs);
    for (auto& t : list) addTone(w, t[0], t[1], t[2], t[3], t[4]);
    fadeEnds(w, 0.003);
    normalise(w, 0.7);
    return w;
}

// A steady loop of noise whose colour repeats whole cycles in its length; ends meet because the
// loop is cross-faded into its own start.
Wave noiseLoop(double secs, double hz, double q, double wobbleHz, uint32_t seed) {
    const double fade = 0.05;
    Wave raw = bandNoise(secs + fade, hz, q, [&](double, double t) { return 0.8 + 0.2 * std::sin(2 * M_PI * wobbleHz * t); }, seed);
    Wave w(raw.begin(), raw.begin() + long(secs * kRate));
    const size_t f = size_t(fade * kRate);
    for (size_t i = 0; i < f; ++i) {
        const float g = float(i) / f;
        w[i] = w[i] * g + raw[w.size() + i] * (1 - g);
    }
    return w;
}

Wave pump() {
    Wave w = blank(2.0);
    Noise n;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double beat = std::fmod(t, 0.25) / 0.25;
        w[i] = float(0.25 * std::sin(2 * M_PI * 90 * t) * std::exp(-beat * 6) + 0.05 * n.next());
    }
    fadeEnds(w, 0.03);
    return w;
}

// A cheerful 32-bar loop in C major: melody, bass and a light beat.
Wave music() {
    const double bpm = 120, beat = 60.0 / bpm;
    const int chords[8][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}};
    const int melody[32] = {12, 14, 16, 12, 16, 17, 19, 16, 21, 19, 17, 16, 14, 12, 14, 16,
                            17, 16, 14, 12, 19, 17, 16, 14, 12, 16, 19, 21, 19, 16, 14, 12};
    const int bars = 16;  // 16 bars × 4 beats × 0.5 s = 32 s
    Wave w = blank(bars * 4 * beat);
    auto note = [&](double start, double len, int semi, double amp, bool square) {
        double f = 261.63 * std::pow(2.0, semi / 12.0);
        size_t a = size_t(start * kRate), n = size_t(len * kRate);
        for (size_t i = 0; i < n && a + i < w.size(); ++i) {
            double t = double(i) / kRate;
            double env = std::min(1.0, t * 200) * std::exp(-t * 3.0) * std::min(1.0, (len - t) * 100);
            double s = std::sin(2 * M_PI * f * t);
            if (square) s = 0.6 * s + 0.25 * std::sin(6 * M_PI * f * t);
            w[a + i] += float(amp * env * s);
        }
    };
    Noise nz;
    for (int bar = 0; bar < bars; ++bar) {
        auto& ch = chords[bar % 8];
        double t0 = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            note(t0 + b * beat, beat * 0.9, ch[0] - 12, 0.18, false);
            for (int k = 0; k < 3; ++k) note(t0 + b * beat + beat / 2, beat * 0.4, ch[k], 0.05, false);
            // Hi-hat tick.
            size_t a = size_t((t0 + b * beat) * kRate);
            for (size_t i = 0; i < 1500 && a + i < w.size(); ++i) w[a + i] += float(0.04 * nz.next() * std::exp(-double(i) / 300));
        }
        for (int k = 0; k < 2; ++k) note(t0 + k * 2 * beat, beat * 1.8, melody[(bar * 2 + k) % 32], 0.16, true);
    }
    // The game plays the music at a fifth of full volume under the effects: the file itself is
    // pressed loud (a soft limiter) so that what is heard lands about -20 dBFS.
    normalise(w, 1.0);
    for (float& v : w) v = float(std::tanh(3.2 * v) / std::tanh(3.2) * 0.9);
    fadeEnds(w, 0.02);
    return w;
}

}  // namespace

void addSoundJobs(Jobs& jobs) {
    jobs.push_back({"game.mp3", [] { writeMp3("game.mp3", music()); }});
    jobs.push_back({"short sounds", [] {
        writeWav("sub_button.wav", click(900, 600, 0.08));
        writeWav("main_button.wav", click(500, 900, 0.12));
        writeMp3("button.mp3", click(700, 1100, 0.1));
        Wave spray = filteredNoise(0.35, 0.6, 0.35, 3);
        writeMp3("ranfa.mp3", spray);
        writeMp3("shower.mp3", filteredNoise(5.0, 0.35, 0.3, 0.7));
        writeWav("jiayou.wav", pump());
        writeWav("cleaner.wav", filteredNoise(3.0, 0.15, 0.35, 12));
        writeWav("fadongxunhan.wav", engineLoop());
        writeWav("engine.wav", engineStart());
    }});
    // One sound per tool, each its own colour: wet squish, soft swish, scratchy scrub, and so on.
    jobs.push_back({"tool sounds", [] {
        writeWav("sponge.wav", bandNoise(0.32, 700, 0.5, [](double x, double t) {
                     return std::sin(M_PI * x) * (0.6 + 0.4 * std::sin(2 * M_PI * 9 * t)); }, 11));
        writeWav("cloth.wav", bandNoise(0.3, 2600, 0.9, [](double x, double) { return std::sin(M_PI * x); }, 12));
        writeWav("brush.wav", bandNoise(0.3, 5200, 0.6, [](double x, double t) {
                     return std::sin(M_PI * x) * (0.5 + 0.5 * (std::sin(2 * M_PI * 22 * t) > 0)); }, 13));
        writeWav("spray_loop.wav", noiseLoop(0.8, 6000, 1.2, 2.5, 14));
        writeWav("suck.wav", tones(0.22, {{0, 0.22, 300, 1400, 0.6}}));
        writeWav("gear.wav", tones(0.25, {{0, 0.08, 2400, 2300, 0.5}, {0.05, 0.2, 1600, 1600, 0.4}}));
        writeWav("pour_loop.wav", [] {
            Wave w = noiseLoop(1.0, 500, 0.4, 4, 15);
            // Glugs: four gulps a second, a whole number in the loop's second.
            for (size_t i = 0; i < w.size(); ++i) w[i] *= float(0.55 + 0.45 * std::sin(2 * M_PI * 4 * double(i) / kRate));
            return w;
        }());
        writeWav("roller.wav", bandNoise(0.35, 300, 0.3, [](double x, double t) {
                     return std::sin(M_PI * x) * (0.7 + 0.3 * std::sin(2 * M_PI * 14 * t)); }, 16));
        writeWav("sticker.wav", tones(0.18, {{0, 0.18, 500, 1500, 0.7}}));
        writeWav("wheel.wav", tones(0.35, {{0, 0.1, 900, 600, 0.6}, {0.12, 0.1, 900, 600, 0.6}, {0.22, 0.13, 1300, 1300, 0.5}}));
        writeWav("yay.wav", tones(0.9, {{0, 0.3, 523, 523, 0.5}, {0.12, 0.3, 659, 659, 0.5}, {0.24, 0.3, 784, 784, 0.5},
                                         {0.36, 0.5, 1047, 1047, 0.6}, {0.5, 0.4, 2093, 2093, 0.2}, {0.62, 0.28, 2637, 2637, 0.2}}));
        // The doodle screen's pens: pencil, highlighter, two-colour pen, chalk, colour pen, stamp, eraser.
        writeWav("pen_pencil.wav", bandNoise(0.25, 4200, 0.8, [](double x, double) { return std::sin(M_PI * x); }, 21));
        writeWav("pen_marker.wav", bandNoise(0.25, 1800, 0.5, [](double x, double) { return std::sin(M_PI * x); }, 22));
        writeWav("pen_twocolor.wav", bandNoise(0.25, 2400, 0.3, [](double x, double t) {
                     return std::sin(M_PI * x) * (0.6 + 0.4 * std::sin(2 * M_PI * 30 * t)); }, 23));
        writeWav("pen_chalk.wav", bandNoise(0.25, 3200, 1.5, [](double x, double t) {
                     return std::sin(M_PI * x) * (0.4 + 0.6 * (std::sin(2 * M_PI * 35 * t) > 0.3)); }, 24));
        writeWav("pen_color.wav", bandNoise(0.25, 1200, 0.4, [](double x, double) { return std::sin(M_PI * x); }, 25));
        writeWav("pen_stamp.wav", tones(0.2, {{0, 0.2, 350, 200, 0.7}, {0, 0.08, 1200, 900, 0.3}}));
        writeWav("pen_eraser.wav", bandNoise(0.25, 900, 1.0, [](double x, double t) {
                     return std::sin(M_PI * x) * (0.7 + 0.3 * std::sin(2 * M_PI * 12 * t)); }, 26));
    }});
}

}  // namespace assetgen

#include <lame/lame.h>

#include <algorithm>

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

// One second of engine hum; every partial completes whole cycles so the loop joins cleanly.
Wave engineLoop() {
    Wave w = blank(1.0);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0.35 * std::sin(2 * M_PI * 40 * t) + 0.2 * std::sin(2 * M_PI * 80 * t + 0.5) +
                   0.1 * std::sin(2 * M_PI * 120 * t + 1.0);
        v *= 0.8 + 0.2 * std::sin(2 * M_PI * 8 * t);
        w[i] = float(v);
    }
    return w;
}

Wave engineStart() {
    Wave w = blank(1.2);
    Noise n;
    double ph = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double f = t < 0.5 ? 20 + 30 * std::fmod(t * 6, 1.0) : 40 + 20 * std::exp(-(t - 0.5) * 4);
        ph += 2 * M_PI * f / kRate;
        w[i] = float((0.5 * std::sin(ph) + 0.25 * std::sin(2 * ph) + 0.05 * n.next()) * std::min(1.0, t * 8));
    }
    fadeEnds(w, 0.05);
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
}

}  // namespace assetgen

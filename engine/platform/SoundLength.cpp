/*
 * Computes how long a sound lasts from its bytes, without decoding any audio. For WAV it divides
 * the size of the data chunk by the byte rate in the format chunk; for MPEG audio it walks from
 * frame header to frame header and adds up their durations. Input that fits neither gives nullopt.
 */
#include "engine/platform/SoundLength.h"

#include <cstring>

namespace engine {
namespace {

// The top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
// overflow int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct MpegFrame {
    size_t length = 0;
    int samples = 0;
    int sampleRate = 0;
};

// Decodes a 4-byte MPEG audio frame header; length 0 when it is not one.
MpegFrame mpegFrame(const uint8_t* h) {
    MpegFrame f;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return f;
    int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    int bitrateIndex = h[2] >> 4;
    int rateIndex = (h[2] >> 2) & 3;
    int padding = (h[2] >> 1) & 1;
    // Reserved values are refused, and so is bitrate index 0, which names no bitrate to derive a
    // length from. This also keeps the table lookups below in range.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return f;

    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};

    bool mpeg1 = version == 3;
    int layerIdx = 3 - layer;  // 0: I, 1: II, 2: III
    int bitrate = kBitrates[mpeg1 ? 0 : 1][layerIdx][bitrateIndex] * 1000;
    int rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    if (layerIdx == 0) {
        f.samples = 384;
        f.length = static_cast<size_t>((12 * bitrate / rate + padding) * 4);
    } else {
        f.samples = (layerIdx == 2 && !mpeg1) ? 576 : 1152;
        // MPEG-1 layer III at 128000 bit/s and 44100 Hz: 1152 / 8 * 128000 / 44100 = 417 bytes
        // after integer division, or 418 with padding.
        f.length = static_cast<size_t>(f.samples / 8 * bitrate / rate + padding);
    }
    f.sampleRate = rate;
    return f;
}

}  // namespace

std::optional<double> wavDuration(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t byteRate = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        uint32_t size = le32(chunk + 4);
        size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            uint16_t channels = le16(b.data() + body + 2);
            byteRate = le32(b.data() + body + 8);
            if (channels == 0 || byteRate == 0) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            // A truncated file plays only what is really there.
            size_t available = b.size() - body;
            size_t bytes = size < available ? size : available;
            return static_cast<double>(bytes) / byteRate;
        }
        // Chunks start at even offsets, so an odd size is followed by one pad byte that the size
        // does not count: 5 bytes of body advance by 6.
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<double> mp3Duration(const std::vector<uint8_t>& b) {
    size_t pos = 0;
    if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
        // The tag size holds 7 bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257. With the 10-byte
        // header the frames start at 267, or 10 later when the footer flag is set.
        size_t tag = (size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) |
                     size_t(b[9] & 0x7F);
        pos = 10 + tag + ((b[5] & 0x10) ? 10 : 0);
    }
    double seconds = 0;
    int frames = 0;
    while (pos + 4 <= b.size()) {
        MpegFrame f = mpegFrame(b.data() + pos);
        // The walk ends at the first thing that is not a whole frame, so a trailing tag or a cut
        // last frame adds no time. What was counted before it still stands.
        if (f.length == 0 || pos + f.length > b.size()) break;
        seconds += static_cast<double>(f.samples) / f.sampleRate;
        ++frames;
        pos += f.length;
    }
    if (frames == 0) return std::nullopt;
    return seconds;
}

std::optional<double> soundDuration(const std::vector<uint8_t>& bytes) {
    // A RIFF file that wavDuration() rejects also fails in mp3Duration(), since its first bytes
    // are neither a tag nor a frame header.
    if (auto d = wavDuration(bytes)) return d;
    return mp3Duration(bytes);
}

}  // namespace engine

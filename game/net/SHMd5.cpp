/*
 * Computes MD5 digests piece by piece. md5_init loads the starting words, md5_append gathers input
 * in a 64-byte buffer and runs processBlock whenever that fills, and md5_finish sends padding and
 * length through md5_append too, so the last block needs no path of its own. digestOfString chains
 * the three on a local state and prints the result as hex. Progress lives in the caller's
 * md5_state_t; the constant sine table is all that calls share.
 */
#include "game/net/SHMd5.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace SHSupports {
namespace {

// T[i] = floor(2^32 * |sin(i + 1)|); a double carries enough bits for every entry.
struct SineTable {
    uint32_t t[64];
    SineTable() {
        for (int i = 0; i < 64; ++i) t[i] = uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
    }
};
const SineTable& sineTable() {
    static const SineTable table;
    return table;
}

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void processBlock(md5_state_t* s, const md5_byte_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    const uint32_t* t = sineTable().t;
    uint32_t a = s->abcd[0], b = s->abcd[1], c = s->abcd[2], d = s->abcd[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        // Sums wrap modulo 2^32, as the algorithm needs. At i = 17 round is 1, so k = 86 % 16 = 6
        // and the shift is kShift[1][1] = 9.
        const uint32_t next = b + rotl(a + f + x[k] + t[i], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    s->abcd[0] += a;
    s->abcd[1] += b;
    s->abcd[2] += c;
    s->abcd[3] += d;
}

}  // namespace

void md5_init(md5_state_t* state) {
    state->count[0] = state->count[1] = 0;
    state->abcd[0] = 0x67452301;
    state->abcd[1] = 0xefcdab89;
    state->abcd[2] = 0x98badcfe;
    state->abcd[3] = 0x10325476;
}

void md5_append(md5_state_t* state, const md5_byte_t* data, std::size_t nbytes) {
    // Bytes already waiting in buf, read before count moves on: after 70 bytes count is 560 bits
    // and used is 6.
    std::size_t used = (state->count[0] >> 3) & 63;
    const uint64_t bits = (uint64_t(state->count[1]) << 32 | state->count[0]) + uint64_t(nbytes) * 8;
    state->count[0] = uint32_t(bits);
    state->count[1] = uint32_t(bits >> 32);
    while (nbytes > 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, nbytes);
        std::memcpy(state->buf + used, data, take);
        used += take;
        data += take;
        nbytes -= take;
        if (used == 64) {
            processBlock(state, state->buf);
            used = 0;
        }
    }
}

void md5_finish(md5_state_t* state, md5_byte_t digest[16]) {
    md5_byte_t length[8];
    // Saved before padding, because md5_append adds the padding to count as well.
    for (int i = 0; i < 8; ++i) length[i] = md5_byte_t(state->count[i / 4] >> (8 * (i % 4)));
    // A 1 bit, zeros up to 56 bytes mod 64, then the original length in bits.
    static const md5_byte_t pad[64] = {0x80};
    const std::size_t used = (state->count[0] >> 3) & 63;
    // With 3 bytes used, 53 are added; with 60 used, 60 more spill into a second block and end at
    // its byte 56. The most is 64, at used = 56, exactly the size of pad.
    md5_append(state, pad, used < 56 ? 56 - used : 120 - used);
    md5_append(state, length, 8);
    for (int i = 0; i < 16; ++i) digest[i] = md5_byte_t(state->abcd[i / 4] >> (8 * (i % 4)));
}

std::string SHMd5::digestOfString(const std::string& text) {
    md5_state_t state;
    md5_init(&state);
    md5_append(&state, reinterpret_cast<const md5_byte_t*>(text.data()), text.size());
    md5_byte_t digest[16];
    md5_finish(&state, digest);
    char hex[33];
    // Each call's terminating zero is overwritten by the next pair; the last lands in hex[32].
    for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    return std::string(hex, 32);
}

}  // namespace SHSupports

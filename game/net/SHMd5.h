#pragma once
// MD5 message digest (RFC 1321). Used only to name cache files after URLs, never for security.
#include <cstdint>
#include <string>

namespace SHSupports {

typedef uint8_t md5_byte_t;

struct md5_state_t {
    uint32_t count[2];  // message length in bits, low word first
    uint32_t abcd[4];   // the running digest
    md5_byte_t buf[64]; // a partial block waiting for more bytes
};

// Starts a new digest; call before md5_append.
void md5_init(md5_state_t* state);
// Feeds nbytes more bytes; may be called any number of times.
void md5_append(md5_state_t* state, const md5_byte_t* data, std::size_t nbytes);
// Pads, writes the 16-byte digest; the state must be initialised again before reuse.
void md5_finish(md5_state_t* state, md5_byte_t digest[16]);

class SHMd5 {
public:
    // The digest of the string's bytes as 32 lowercase hex digits.
    static std::string digestOfString(const std::string& text);
};

}  // namespace SHSupports

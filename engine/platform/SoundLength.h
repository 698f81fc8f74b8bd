#pragma once
// How long a sound file plays, read from its headers without decoding it. The silent audio
// backend ends effects after this long, so headless runs time sounds like a real device.
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Seconds of audio in a RIFF/WAVE file (data bytes / byte rate); nullopt if it is not one.
std::optional<double> wavDuration(const std::vector<uint8_t>& bytes);
// Seconds of audio in an MPEG audio file, counting frames after any ID3v2 tag; nullopt when
// no valid frame is found.
std::optional<double> mp3Duration(const std::vector<uint8_t>& bytes);
// Either of the above, whichever the bytes are.
std::optional<double> soundDuration(const std::vector<uint8_t>& bytes);

}  // namespace engine

#pragma once
// RGBA8 pixels in memory, rows top to bottom, straight (not premultiplied) alpha unless
// isPremultiplied() says otherwise. Decodes PNG and JPEG, encodes PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Image : public Ref {
public:
    static Image* create() { return makeAutoreleased<Image>(); }
    bool init() { return true; }

    // The largest picture a decoder accepts; anything bigger is refused before its pixels are
    // allocated, so a downloaded or damaged file cannot take the device's memory.
    static constexpr uint32_t kMaxDecodeSide = 4096;
    static constexpr std::size_t kMaxDecodeBytes = std::size_t(64) << 20;
    // A whole decode (pixels plus the decoder's own buffers, a progressive JPEG's coefficients
    // included) stays under this; a picture that would need more is refused before it starts.
    static constexpr std::size_t kMaxDecodeMemory = std::size_t(100) << 20;
    // Real JPEGs have about ten scans; each scan walks the whole picture again, so a file of
    // thousands of tiny scans would take seconds. More than this is refused.
    static constexpr int kMaxJpegScans = 300;
    // Whether a width × height RGBA8 picture is within those limits (logs the refusal).
    static bool fitsDecodeLimits(uint32_t width, uint32_t height, const std::string& nameForLog);
    // Whether a decode needing `bytes` in all fits kMaxDecodeMemory (logs the refusal).
    static bool fitsDecodeMemory(std::size_t bytes, const std::string& nameForLog);

    // Decodes a picture file to RGBA8, see initWithImageData. Logs and returns false on a
    // missing file.
    bool initWithFile(const std::string& path);
    // The one decoder entry: the format comes from the first bytes, never from a name. PNG (any
    // bit depth or colour type) and JPEG (baseline or progressive, grey, RGB or CMYK); anything
    // else, and truncated or corrupt data, is logged and refused. Safe on any thread: a picture
    // that arrives from the network is decoded where it arrived.
    bool initWithImageData(const uint8_t* data, std::size_t size, const std::string& nameForLog = "image data");
    // Takes width × height RGBA8 pixels, rows top to bottom.
    bool initWithRawData(int width, int height, std::vector<uint8_t> rgba, bool premultiplied = false);

    // Writes a PNG. With alpha, premultiplied pixels are un-premultiplied first; without alpha
    // every pixel is opaque (a premultiplied picture as composed over black).
    bool saveToPng(const std::string& path, bool withAlpha) const;
    // Encodes to PNG bytes in memory.
    std::vector<uint8_t> encodePng(bool withAlpha) const;

    void flipVertical();
    void premultiplyAlpha();
    void unpremultiplyAlpha();

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool isPremultiplied() const { return m_premultiplied; }
    const std::vector<uint8_t>& getData() const { return m_data; }
    std::vector<uint8_t>& data() { return m_data; }
    // The pixel at (x, y), y counted from the top.
    const uint8_t* pixel(int x, int y) const { return &m_data[(std::size_t(y) * m_width + x) * 4]; }

private:
    bool decodePng(const uint8_t* data, std::size_t size, const std::string& name);
    bool decodeJpeg(const uint8_t* data, std::size_t size, const std::string& name);

    int m_width = 0, m_height = 0;
    bool m_premultiplied = false;
    std::vector<uint8_t> m_data;
};

}  // namespace engine

#pragma once
// RGBA8 pixels in memory, rows top to bottom, straight (not premultiplied) alpha unless
// isPremultiplied() says otherwise. Decodes and encodes PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Image : public Ref {
public:
    static Image* create() { return makeAutoreleased<Image>(); }
    bool init() { return true; }

    // Decodes a PNG file (any bit depth or colour type) to RGBA8. Logs and returns false on a
    // missing, truncated or corrupt file.
    bool initWithFile(const std::string& path);
    bool initWithPngData(const uint8_t* data, std::size_t size, const std::string& nameForLog = "png data");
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
    int m_width = 0, m_height = 0;
    bool m_premultiplied = false;
    std::vector<uint8_t> m_data;
};

}  // namespace engine

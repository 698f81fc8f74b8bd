/*
 * Builds PNG and JPEG files in memory, so that decoders can be fed without files on disk. The
 * one-colour makers go through the engine's PNG encoder or straight to libjpeg. The patterned
 * maker drives libpng directly with a chosen format, and works out the expected pixels in the same
 * loop that packs the samples.
 */
#pragma once
// Picture files made in memory for the decoding and download tests.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace testsupport {

// A w × h picture of one colour as PNG bytes.
inline std::string pngBytes(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    // At alpha 255, straight and premultiplied colours are the same numbers.
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    engine::Image image;
    image.initWithRawData(w, h, rgba);
    std::vector<uint8_t> bytes = image.encodePng(true);
    return std::string(bytes.begin(), bytes.end());
}

// The same as a JPEG (quality 95), grey or colour, baseline or progressive.
inline std::string jpegBytes(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool grey = false,
                             bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as it grows. out and size are final only
    // after jpeg_finish_compress, and the caller frees the memory.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above. It resets the compression settings, so quality and
    // progression have to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x) {
        // A grey picture takes its level from r alone; g and b are ignored.
        if (grey) row.push_back(r);
        else row.insert(row.end(), {r, g, b});
    }
    // Each write advances next_scanline, which ends the loop; the same row serves for the full
    // height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

}  // namespace testsupport

namespace testsupport {

// A PNG of the given colour type, bit depth and interlace, with a pattern that uses every
// level the depth has, and the RGBA8 pixels a decoder must give for it.
struct PngOfKind {
    // Left empty when libpng reports an error while writing.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> rgba;
};

inline PngOfKind pngOfKind(int type, int depth, int interlace, int w, int h) {
    PngOfKind out;
    // The highest level, not their number: 3 for depth 2, and 255 for both 8 and 16.
    const int levels = (1 << std::min(depth, 8)) - 1;
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    const int channels = palette ? 1 : (type == PNG_COLOR_TYPE_GRAY ? 1 : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : type == PNG_COLOR_TYPE_RGB ? 3 : 4);
    // The number of levels is a power of two and 7 is odd, so a row at least that many pixels wide
    // meets each level. At depth 2 the first row's first channel runs 0, 3, 2, 1.
    auto level = [&](int x, int y, int c) { return (x * 7 + y * 3 + c * 5) % (levels + 1); };
    // Palette entries: index i is (i*40, 255-i*20, i*9), the odd ones half transparent.
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (int i = 0; i <= levels; ++i) {
        // The casts wrap, so index 7 has red 280 - 256 = 24. The expected pixels are read from
        // this same table and wrap alike.
        colours.push_back({png_byte(i * 40), png_byte(255 - i * 20), png_byte(i * 9)});
        alphas.push_back(i % 2 ? 128 : 255);
    }
    const int bytesPerSample = depth == 16 ? 2 : 1;
    // Two bytes a sample is room enough for any depth. The zeros matter, because samples below 8
    // bits are ORed in.
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(std::size_t(w) * channels * 2 + 1, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgba[4] = {0, 0, 0, 255};
            for (int c = 0; c < channels; ++c) {
                const int v = level(x, y, c);
                const int sample = x * channels + c;
                if (depth < 8) {
                    const int perByte = 8 / depth;
                    // PNG puts the leftmost sample in the high bits. At depth 2, sample 1 shifts
                    // by (4 - 1 - 1) * 2 = 4, so level 3 becomes 0x30.
                    rows[y][sample / perByte] |= png_byte(v << ((perByte - 1 - sample % perByte) * depth));
                } else {
                    rows[y][sample * bytesPerSample] = png_byte(v);
                    if (depth == 16) rows[y][sample * 2 + 1] = png_byte(v);  // v * 257: high byte v
                }
                // Stretches the level to 0..255: level 1 of depth 2 gives 85, and depths 8 and 16
                // keep v.
                const uint8_t v8 = uint8_t(v * 255 / levels);
                if (palette) {
                    rgba[0] = colours[v].red, rgba[1] = colours[v].green, rgba[2] = colours[v].blue;
                    rgba[3] = alphas[v];
                } else if (type & PNG_COLOR_MASK_COLOR) {
                    rgba[c] = v8;  // c == 3 is alpha
                } else {
                    if (c == 0) rgba[0] = rgba[1] = rgba[2] = v8;
                    else rgba[3] = v8;
                }
            }
            out.rgba.insert(out.rgba.end(), rgba, rgba + 4);
        }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.bytes.clear();
        return out;
    }
    png_set_write_fn(
        png, &out.bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        // The table has exactly 1 << depth entries, the most that indices of this depth can reach.
        // Palette and alphas must be set before png_write_info writes them out.
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes whole rows and makes the interlace passes itself, so each row must stay alive until it
    // returns.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace testsupport

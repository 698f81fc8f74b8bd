/*
 * Decodes PNG and JPEG bytes into 8-bit RGBA rows, converts between straight and premultiplied
 * alpha, and writes pixels back out as PNG. Files are read whole and passed on as memory, where
 * the leading bytes choose the decoder. Both decoders check the size in the header before they
 * allocate, and set the members only after the whole picture has decoded, so a failed call leaves
 * the previous image as it was. libpng and libjpeg report fatal errors by a long jump back to the
 * setjmp in the calling method, which frees the library's structs.
 */
#include "engine/render/Image.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// A read position in memory the caller owns; that memory must outlive the decode.
struct ReadState {
    const uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void readCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // png_error() does not return, so the copy below runs only when enough bytes are left.
    if (state->offset + length > state->size) png_error(png, "truncated");
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

void silentWarning(png_structp, png_const_charp) {}

void writeCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushCallback(png_structp) {}

bool isPng(const uint8_t* data, std::size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }
bool isJpeg(const uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// libjpeg reports fatal errors through error_exit, which must not return: jump back out.
struct JpegError {
    // Must stay the first member: the callbacks cast libjpeg's pointer to mgr back to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool endedEarly = false;
};
void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings are not fatal to libjpeg, but a cut-off file (filled up with grey) is to us.
void jpegMessage(j_common_ptr info, int level) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (level < 0 && error->mgr.msg_code == JWRN_JPEG_EOF) error->endedEarly = true;
}

}  // namespace

bool Image::fitsDecodeLimits(uint32_t width, uint32_t height, const std::string& name) {
    if (width == 0 || height == 0) {
        logOnce("image-bad:" + name, "image: %s has no pixels", name.c_str());
        return false;
    }
    // Widened to 64 bits before multiplying: in 32 bits 65536 × 65536 × 4 would wrap to 0.
    if (width > kMaxDecodeSide || height > kMaxDecodeSide || uint64_t(width) * height * 4 > kMaxDecodeBytes) {
        logOnce("image-large:" + name, "image: %s is %u x %u, larger than the %u x %u allowed", name.c_str(), width,
                height, kMaxDecodeSide, kMaxDecodeSide);
        return false;
    }
    return true;
}

bool Image::initWithFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logOnce("image-missing:" + path, "image: cannot open %s", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return initWithImageData(bytes.data(), bytes.size(), path);
}

// Goes by the first bytes, so a wrong file extension does not matter; name serves only the log.
bool Image::initWithImageData(const uint8_t* data, std::size_t size, const std::string& name) {
    if (data && isPng(data, size)) return decodePng(data, size, name);
    if (data && isJpeg(data, size)) return decodeJpeg(data, size, name);
    logOnce("image-bad:" + name, "image: %s is neither PNG nor JPEG, not decoded", name.c_str());
    return false;
}

bool Image::decodeJpeg(const uint8_t* data, std::size_t size, const std::string& name) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegErrorExit;
    error.mgr.emit_message = jpegMessage;
    // Declared before setjmp so longjmp leaves them in a defined state.
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row;
    // The first pass returns 0 and goes on; a fatal error in any libjpeg call below comes back
    // here with 1.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        logOnce("image-bad:" + name, "image: %s is a corrupt or truncated JPEG", name.c_str());
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The header alone gives the size, so an oversized picture is turned down before its pixels
    // are allocated.
    if (!fitsDecodeLimits(info.image_width, info.image_height, name)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // CMYK (Adobe files store it inverted) is converted by hand; everything else to RGB here.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB. It must be set between
    // reading the header and starting the decompression.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const unsigned w = info.output_width, h = info.output_height, channels = unsigned(info.output_components);
    pixels.resize(std::size_t(w) * h * 4);
    row.resize(std::size_t(w) * channels);
    const bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < h) {
        // Taken before the read, which moves output_scanline on.
        const unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = pixels.data() + std::size_t(y) * w * 4;
        for (unsigned x = 0; x < w; ++x, out += 4) {
            const uint8_t* in = row.data() + std::size_t(x) * channels;
            if (cmyk) {
                int c = in[0], m = in[1], yy = in[2], k = in[3];
                if (inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Ink takes light away, and black scales what is left: c = 51 and k = 51 give 204
                // × 204 / 255 = 163.
                out[0] = uint8_t((255 - c) * (255 - k) / 255);
                out[1] = uint8_t((255 - m) * (255 - k) / 255);
                out[2] = uint8_t((255 - yy) * (255 - k) / 255);
            } else {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            }
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // For a cut-off file libjpeg only warns and fills in the rest, so the decode reaches this
    // point and the flag decides.
    if (error.endedEarly) {
        logOnce("image-bad:" + name, "image: %s is a truncated JPEG", name.c_str());
        return false;
    }
    m_width = int(w);
    m_height = int(h);
    m_premultiplied = false;
    m_data = std::move(pixels);
    return true;
}

bool Image::decodePng(const uint8_t* data, std::size_t size, const std::string& name) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, silentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Declared before setjmp so longjmp leaves them in a defined state.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        logOnce("image-bad:" + name, "image: %s is corrupt or truncated", name.c_str());
        return false;
    }
    ReadState state{data, size, 0};
    png_set_read_fn(png, &state, readCallback);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (!fitsDecodeLimits(w, h, name)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // These steps bring every PNG format to four 8-bit channels, the w × 4 bytes a row that the
    // buffer below is sized for. A 4-bit gray picture without transparency is widened to 8 bits,
    // spread to RGB and given an opaque filler byte.
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // tRNS already became an alpha channel above; the filler is only for pictures with neither.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the requests above, so it has to come after the last of them.
    png_read_update_info(png, info);
    pixels.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data fails as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    m_width = int(w);
    m_height = int(h);
    m_premultiplied = false;
    m_data = std::move(pixels);
    return true;
}

bool Image::initWithRawData(int width, int height, std::vector<uint8_t> rgba, bool premultiplied) {
    // The buffer must match the size exactly, as encodePng() and flipVertical() index it from
    // width and height alone.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * height * 4) return false;
    m_width = width;
    m_height = height;
    m_premultiplied = premultiplied;
    m_data = std::move(rgba);
    return true;
}

// Returns an empty vector when there are no pixels or libpng fails.
std::vector<uint8_t> Image::encodePng(bool withAlpha) const {
    std::vector<uint8_t> out;
    if (m_width <= 0 || m_height <= 0) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, silentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> rowsData(std::size_t(m_width) * m_height * channels);
    for (std::size_t i = 0, n = std::size_t(m_width) * m_height; i < n; ++i) {
        const uint8_t* p = &m_data[i * 4];
        uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
        // Without alpha a premultiplied picture is written as composed over black.
        if (m_premultiplied && withAlpha && a > 0 && a < 255) {
            // Undoes the multiplication, since PNG stores straight alpha: 64 at alpha 128 becomes
            // 127. min() holds a colour that exceeds its alpha at 255.
            r = uint8_t(std::min(255, r * 255 / a));
            g = uint8_t(std::min(255, g * 255 / a));
            b = uint8_t(std::min(255, b * 255 / a));
        }
        uint8_t* q = &rowsData[i * channels];
        q[0] = r; q[1] = g; q[2] = b;
        if (withAlpha) q[3] = a;
    }
    std::vector<png_bytep> rows(m_height);
    for (int y = 0; y < m_height; ++y) rows[y] = rowsData.data() + std::size_t(y) * m_width * channels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // The callback may have added part of a file already; empty is what saveToPng() takes as
        // failure.
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, writeCallback, flushCallback);
    png_set_IHDR(png, info, m_width, m_height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool Image::saveToPng(const std::string& path, bool withAlpha) const {
    std::vector<uint8_t> bytes = encodePng(withAlpha);
    if (bytes.empty()) {
        log("image: nothing to save to %s", path.c_str());
        return false;
    }
    // Written beside and renamed, so a reader never sees half a picture.
    if (!FileUtils::writeFileAtomically(path, bytes.data(), bytes.size())) {
        log("image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

void Image::flipVertical() {
    const std::size_t stride = std::size_t(m_width) * 4;
    std::vector<uint8_t> row(stride);
    // An odd height leaves the middle row in place: 5 rows swap 0 with 4 and 1 with 3.
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = &m_data[y * stride];
        uint8_t* b = &m_data[(m_height - 1 - y) * stride];
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

void Image::premultiplyAlpha() {
    // The flag keeps a second call from darkening the picture again.
    if (m_premultiplied) return;
    for (std::size_t i = 0; i < m_data.size(); i += 4) {
        unsigned a = m_data[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 3 at alpha 128 is 1.5 and becomes 2, where plain division
        // gives 1.
        m_data[i] = uint8_t((m_data[i] * a + 127) / 255);
        m_data[i + 1] = uint8_t((m_data[i + 1] * a + 127) / 255);
        m_data[i + 2] = uint8_t((m_data[i + 2] * a + 127) / 255);
    }
    m_premultiplied = true;
}

void Image::unpremultiplyAlpha() {
    if (!m_premultiplied) return;
    for (std::size_t i = 0; i < m_data.size(); i += 4) {
        unsigned a = m_data[i + 3];
        // Alpha 0 cannot be divided by, so such pixels keep their values.
        if (a == 255 || a == 0) continue;
        // Rounds to nearest and caps at 255. The round trip is not exact: 200 at alpha 128 is
        // stored as 100 and comes back as 199.
        for (int c = 0; c < 3; ++c) m_data[i + c] = uint8_t(std::min(255u, (m_data[i + c] * 255u + a / 2) / a));
    }
    m_premultiplied = false;
}

}  // namespace engine

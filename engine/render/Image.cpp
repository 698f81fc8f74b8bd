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

struct ReadState {
    const uint8_t* data;
    std::size_t size;
    std::size_t offset;
    // Set before the last row: from there on only this many more bytes may be read before the
    // picture's data ends, so a stream that goes on inflating after its rows is cut short.
    std::size_t stopAt = SIZE_MAX;
};

void readCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->offset + length > state->size) png_error(png, "truncated");
    if (state->offset + length > state->stopAt) png_error(png, "more compressed data than its rows");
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
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    const char* why = "is a corrupt or truncated JPEG";
};
void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// libjpeg only warns about damaged data and goes on, padding what is missing with grey; for us
// a damaged picture is refused at once, before the decoder spends more time on it.
void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    switch (error->mgr.msg_code) {
        case JWRN_JPEG_EOF: error->why = "is a truncated JPEG"; break;
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_NOT_SEQUENTIAL: error->why = "is a corrupt JPEG"; break;
        default: return;  // harmless notes (an unknown JFIF version, a bad colour profile)
    }
    std::longjmp(error->jump, 1);
}
// Called before each step of the input; counts scans as they start.
void jpegProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > Image::kMaxJpegScans) {
        reinterpret_cast<JpegError*>(info->err)->why = "is a JPEG of too many scans";
        std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
    }
}

// What libjpeg will hold besides our pixels: with more than one scan, every component's
// coefficients for the whole picture (64 two-byte values a block), plus a few rows of samples.
std::size_t jpegDecoderBytes(const jpeg_decompress_struct& info) {
    int maxH = 1, maxV = 1;
    for (int c = 0; c < info.num_components; ++c) {
        maxH = std::max(maxH, info.comp_info[c].h_samp_factor);
        maxV = std::max(maxV, info.comp_info[c].v_samp_factor);
    }
    const auto ceilDiv = [](uint64_t a, uint64_t b) { return (a + b - 1) / b; };
    uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const uint64_t h = std::max(1, comp.h_samp_factor), v = std::max(1, comp.v_samp_factor);
        const uint64_t across = ceilDiv(ceilDiv(uint64_t(info.image_width) * h, uint64_t(maxH) * DCTSIZE), h) * h;
        const uint64_t down = ceilDiv(ceilDiv(uint64_t(info.image_height) * v, uint64_t(maxV) * DCTSIZE), v) * v;
        if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
            bytes += across * down * DCTSIZE2 * sizeof(JCOEF);
        bytes += across * DCTSIZE * v * 4;  // sample rows for upsampling and colour conversion
    }
    return std::size_t(std::min<uint64_t>(bytes, SIZE_MAX / 2));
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

bool Image::fitsDecodeMemory(std::size_t bytes, const std::string& name) {
    if (bytes < kMaxDecodeMemory) return true;
    logOnce("image-large:" + name, "image: %s would need %zu MB to decode, more than the %zu MB allowed", name.c_str(),
            bytes >> 20, kMaxDecodeMemory >> 20);
    return false;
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
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgress;
    // Declared before setjmp so longjmp leaves them in a defined state.
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        logOnce("image-bad:" + name, "image: %s %s, not decoded", name.c_str(), error.why);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const std::size_t decoderBytes = jpegDecoderBytes(info);
    if (!fitsDecodeLimits(info.image_width, info.image_height, name) ||
        !fitsDecodeMemory(std::size_t(info.image_width) * info.image_height * 4 + decoderBytes, name)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A second fence should the estimate above ever fall short: libjpeg refuses to go beyond.
    info.mem->max_memory_to_use = long(kMaxDecodeMemory - std::size_t(info.image_width) * info.image_height * 4);
    // CMYK (Adobe files store it inverted) is converted by hand; everything else to RGB here.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const unsigned w = info.output_width, h = info.output_height, channels = unsigned(info.output_components);
    pixels.resize(std::size_t(w) * h * 4);
    row.resize(std::size_t(w) * channels);
    const bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < h) {
        const unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = pixels.data() + std::size_t(y) * w * 4;
        for (unsigned x = 0; x < w; ++x, out += 4) {
            const uint8_t* in = row.data() + std::size_t(x) * channels;
            if (cmyk) {
                int c = in[0], m = in[1], yy = in[2], k = in[3];
                if (inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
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
    // libpng keeps two rows of at most 8 bytes a pixel and a 32 KB window besides our pixels.
    if (!fitsDecodeLimits(w, h, name) || !fitsDecodeMemory(std::size_t(w) * h * 4 + std::size_t(w) * 16 + 65536, name)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    pixels.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t(y) * w * 4;
    // libpng inflates whatever follows the last row until the stream ends, and a few megabytes
    // can inflate to gigabytes: past the last row only that row's bytes and a little slack
    // are read.
    const std::size_t lastRowBytes = png_get_rowbytes(png, info) + 1;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            if (pass == passes - 1 && y == h - 1) state.stopAt = state.offset + lastRowBytes * 2 + 65536;
            png_read_row(png, rows[y], nullptr);
        }
    state.stopAt = SIZE_MAX;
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
    // One row converted at a time: a copy of the whole picture would be as large again (8 MB
    // for a 2400 x 1080 screenshot) on top of the pixels and the file.
    std::vector<uint8_t> row(std::size_t(m_width) * channels);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, writeCallback, flushCallback);
    png_set_IHDR(png, info, m_width, m_height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const uint8_t* p = &m_data[(std::size_t(y) * m_width + x) * 4];
            uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
            // Without alpha a premultiplied picture is written as composed over black.
            if (m_premultiplied && withAlpha && a > 0 && a < 255) {
                r = uint8_t(std::min(255, r * 255 / a));
                g = uint8_t(std::min(255, g * 255 / a));
                b = uint8_t(std::min(255, b * 255 / a));
            }
            uint8_t* q = &row[std::size_t(x) * channels];
            q[0] = r; q[1] = g; q[2] = b;
            if (withAlpha) q[3] = a;
        }
        png_write_row(png, row.data());
    }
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

#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TargetCells.h"

namespace engine {
namespace {
// Never destroyed: textures still cached when the process exits outlive static destructors.
std::vector<Texture2D*>& registry() {
    static auto* all = new std::vector<Texture2D*>();
    return *all;
}
}  // namespace

const std::vector<Texture2D*>& Texture2D::allTextures() { return registry(); }

// Counts four bytes a pixel, so a 1024 by 1024 texture adds 4194304. A texture with no GL name
// adds nothing.
std::size_t Texture2D::totalBytes() {
    std::size_t bytes = 0;
    for (const Texture2D* t : registry())
        if (t->m_name) bytes += std::size_t(t->m_pixelsWide) * std::size_t(t->m_pixelsHigh) * 4;
    return bytes;
}

Texture2D::Texture2D() { registry().push_back(this); }

Texture2D::~Texture2D() {
    auto& all = registry();
    all.erase(std::find(all.begin(), all.end(), this));
    if (m_name) {
        // The renderer hears of it before the delete, because GL may give the same number to a
        // later texture. After invalidate() the name is 0 and no GL call is made.
        Renderer::instance().forgetTexture(m_name);
        glDeleteTextures(1, &m_name);
    }
}

int Texture2D::maxSize() {
    static int size = 0;
    if (size > 0) return size;
    GLint reported = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
    if (reported > 0) size = reported;
    // Without a context yet, what every phone the game runs on can hold; asked again later.
    return reported > 0 ? size : 2048;
}

bool Texture2D::upload(const uint8_t* pixels) {
    if (m_pixelsWide > maxSize() || m_pixelsHigh > maxSize()) {
        // GL would refuse it and leave an invalid texture behind, failing every frame it is drawn.
        log("texture: %dx%d is larger than the largest texture (%d), not made", m_pixelsWide, m_pixelsHigh,
            maxSize());
        return false;
    }
    if (!m_name) glGenTextures(1, &m_name);
    Renderer::instance().bindTexture(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_pixelsWide, m_pixelsHigh, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    ENGINE_CHECK_GL("Texture2D::upload");
    return m_name != 0;
}

bool Texture2D::uploadBlank() {
    if (!upload(nullptr)) return false;
    // Cleared band by band: one buffer of zeros as large as the texture would double what
    // making it costs for a moment (10 MB more for a window-sized picture at 2400 x 1080).
    const int rows = std::max(1, std::min(m_pixelsHigh, (256 * 1024) / std::max(1, m_pixelsWide * 4)));
    const std::vector<uint8_t> zeros(std::size_t(m_pixelsWide) * rows * 4, 0);
    for (int y = 0; y < m_pixelsHigh; y += rows)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, m_pixelsWide, std::min(rows, m_pixelsHigh - y), GL_RGBA, GL_UNSIGNED_BYTE,
                        zeros.data());
    ENGINE_CHECK_GL("Texture2D::uploadBlank");
    return true;
}

bool Texture2D::initWithImage(const Image* image, const std::string& sourcePath, float scale) {
    // Written as !(scale > 0) so that a NaN scale is refused too. Nothing has been changed yet
    // when this returns.
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || !(scale > 0)) return false;
    m_pixelsWide = image->getWidth();
    m_pixelsHigh = image->getHeight();
    m_contentSize = Size(float(m_pixelsWide) / scale, float(m_pixelsHigh) / scale);
    m_path = sourcePath;
    const std::vector<uint8_t>& data = image->getData();
    m_opaque = true;
    // Looks at every fourth byte, the alpha, and stops at the first one below 255.
    for (std::size_t i = 3; i < data.size() && m_opaque; i += 4) m_opaque = data[i] == 255;
    // findContent() only appends and may return early, so results from an earlier picture have to
    // go first.
    m_contentRects.clear();
    m_opaqueRects.clear();
    m_solidKnown = false;
    // Runs on the pixels as given: only alpha is examined, and premultiplying does not change
    // alpha.
    if (!m_opaque) findContent(data, scale);
    if (image->isPremultiplied()) {
        if (m_path.empty()) m_keptPixels = image->getData();
        return upload(image->getData().data());
    }
    std::vector<uint8_t> pixels = image->getData();
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        unsigned a = pixels[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds the division to the nearest value: colour 200 at alpha 128 gives
        // (25600 + 127) / 255 = 100. Alpha 0 turns the colour to 0.
        pixels[i] = uint8_t((pixels[i] * a + 127) / 255);
        pixels[i + 1] = uint8_t((pixels[i + 1] * a + 127) / 255);
        pixels[i + 2] = uint8_t((pixels[i + 2] * a + 127) / 255);
    }
    bool ok = upload(pixels.data());
    // Moved only after the upload, which still needs the buffer. The premultiplied form is kept
    // because reload() uploads it as it is.
    if (m_path.empty()) m_keptPixels = std::move(pixels);
    return ok;
}

namespace {
// Rectangles of cells (row runs joined downwards while they match) where flag is set.
std::vector<Rect> cellRects(const std::vector<uint8_t>& flag, int cols, int rows) {
    // A run joins the rectangle above only if both its start and its end match. Rows 110, 110, 100
    // give one rectangle 2 wide and 2 high, then a separate 1 by 1 below it. The results never
    // overlap and together cover each flagged cell.
    std::vector<Rect> out;
    std::vector<int> open;  // per run start: the rectangle that reached the previous row
    std::vector<int> next;
    for (int y = 0; y < rows; ++y) {
        // Reset for each row, so a rectangle that found no match in this row cannot be extended by
        // a later one.
        next.assign(std::size_t(cols), -1);
        for (int x = 0; x < cols;) {
            if (!flag[std::size_t(y) * cols + x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < cols && flag[std::size_t(y) * cols + end]) ++end;
            // In the first row open is still empty and must not be indexed.
            const int above = y > 0 ? open[std::size_t(x)] : -1;
            if (above >= 0 && int(out[std::size_t(above)].maxX()) == end) {
                out[std::size_t(above)].size.height += 1;
                next[std::size_t(x)] = above;
            } else {
                out.emplace_back(float(x), float(y), float(end - x), 1.0f);
                next[std::size_t(x)] = int(out.size()) - 1;
            }
            x = end;
        }
        open.swap(next);
    }
    return out;
}
}  // namespace

// The largest rectangles of cells where flag is set, one after another (each the largest of
// what the ones before left), at most `most`, none under four cells: where a rounded shape (a
// car's body) is opaque, a few large rectangles say far more than its rows do.
std::vector<Rect> Texture2D::largestCellRects(std::vector<uint8_t> flag, int cols, int rows, int most) {
    std::vector<Rect> out;
    std::vector<int> height(std::size_t(cols) + 1, 0), stack;
    stack.reserve(std::size_t(cols) + 1);
    while (int(out.size()) < most) {
        std::fill(height.begin(), height.end(), 0);
        long bestArea = 0;
        int bx = 0, by = 0, bw = 0, bh = 0;
        for (int y = 0; y < rows; ++y) {
            // Heights of set cells ending on this row; the widest span at each height.
            for (int x = 0; x < cols; ++x) height[std::size_t(x)] = flag[std::size_t(y) * cols + x] ? height[std::size_t(x)] + 1 : 0;
            stack.clear();
            for (int x = 0; x <= cols; ++x) {
                const int h = height[std::size_t(x)];  // height[cols] stays 0 and empties the stack
                while (!stack.empty() && height[std::size_t(stack.back())] >= h) {
                    const int top = height[std::size_t(stack.back())];
                    stack.pop_back();
                    const int left = stack.empty() ? 0 : stack.back() + 1;
                    const long area = long(top) * (x - left);
                    if (area > bestArea) bestArea = area, bx = left, bw = x - left, bh = top, by = y - top + 1;
                }
                stack.push_back(x);
            }
        }
        if (bestArea < 4) break;
        out.emplace_back(float(bx), float(by), float(bw), float(bh));
        for (int y = by; y < by + bh; ++y) std::fill_n(flag.begin() + std::ptrdiff_t(y) * cols + bx, bw, uint8_t(0));
    }
    return out;
}

void Texture2D::contentFromCells(const TargetCells& cells, float pixelsPerPoint, Size contentSize,
                                 std::vector<Rect>& out) {
    out.clear();
    if (cells.cols == 0 || pixelsPerPoint <= 0) return;
    const int cols = cells.cols, rows = cells.rows;
    // Blocks of cells on a grid fixed by the texture's size, each its own quad, never joined:
    // the same texels then always meet the same quad, and the picture shows the same pixels
    // however its cells came to be used (joined pieces interpolate a little differently).
    int block = 4;
    while (((cols + block - 1) / block) * ((rows + block - 1) / block) > 128) block *= 2;
    const float toPoints = float(cells.size) / pixelsPerPoint;
    for (int by = 0; by * block < rows; ++by)
        for (int bx = 0; bx * block < cols; ++bx) {
            // A cell more all round: linear sampling reads past what was drawn.
            const int c0 = std::max(0, bx * block - 1), c1 = std::min(cols, (bx + 1) * block + 1);
            const int r0 = std::max(0, by * block - 1), r1 = std::min(rows, (by + 1) * block + 1);
            bool used = false;
            for (int r = r0; r < r1 && !used; ++r)
                used = std::find(cells.used.begin() + std::ptrdiff_t(r) * cols + c0,
                                 cells.used.begin() + std::ptrdiff_t(r) * cols + c1, uint8_t(1)) !=
                       cells.used.begin() + std::ptrdiff_t(r) * cols + c1;
            if (!used) continue;
            const float x = float(bx * block) * toPoints, y = float(by * block) * toPoints;
            out.emplace_back(x, y, std::min(float((bx + 1) * block) * toPoints, contentSize.width) - x,
                             std::min(float((by + 1) * block) * toPoints, contentSize.height) - y);
        }
    if (out.empty()) out.emplace_back(0.0f, 0.0f, 0.0f, 0.0f);  // nothing to draw at all
}

// Cells of about eight points: which hold a pixel that is not fully transparent, and which
// hold only fully opaque ones.
void Texture2D::findContent(const std::vector<uint8_t>& rgba, float scale) {
    // A large picture is drawn in its visible parts; a smaller one (a button, a card in a list)
    // is drawn whole but still hides what lies under its opaque middle.
    const float area = m_contentSize.width * m_contentSize.height;
    const bool large = area >= 96.0f * 96.0f;
    if (area < kLeastCoverPoints * kLeastCoverPoints) return;
    // Finer cells for a small picture: its rounded corners would eat much of it.
    const int cell = std::max(2, int((large ? 8 : 2) * scale + 0.5f));
    std::vector<Rect> content, opaque;
    findCellRects(rgba, m_pixelsWide, m_pixelsHigh, cell, content, opaque);
    const float toPoints = float(cell) / scale;
    auto inPoints = [&](const Rect& r) {
        const float x = r.minX() * toPoints, y = r.minY() * toPoints;
        return Rect(x, y, std::min(r.maxX() * toPoints, m_contentSize.width) - x,
                    std::min(r.maxY() * toPoints, m_contentSize.height) - y);
    };
    if (large)
        for (const Rect& r : content) m_contentRects.push_back(inPoints(r));
    // Largest first: a small picture keeps its three largest.
    const std::size_t most = large ? opaque.size() : std::min<std::size_t>(3, opaque.size());
    for (std::size_t i = 0; i < most; ++i) m_opaqueRects.push_back(inPoints(opaque[i]));
}

void Texture2D::findCellRects(const std::vector<uint8_t>& rgba, int w, int h, int cell, std::vector<Rect>& contentOut,
                               std::vector<Rect>& opaqueOut) {
    contentOut.clear();
    opaqueOut.clear();
    if (w <= 0 || h <= 0 || cell <= 0 || rgba.size() < std::size_t(w) * std::size_t(h) * 4) return;
    const int cols = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
    const std::size_t cells = std::size_t(cols) * std::size_t(rows);
    std::vector<uint8_t> visible(cells, 0), opaque(cells, 1);
    std::vector<uint8_t> rowVisible(static_cast<std::size_t>(cols)), rowOpaque(static_cast<std::size_t>(cols));
    // Each cell looked at one pixel beyond its edges: linear filtering reads the neighbours.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &rgba[std::size_t(y) * w * 4 + 3];
        for (int cx = 0; cx < cols; ++cx) {
            const int x0 = std::max(0, cx * cell - 1), x1 = std::min(w, cx * cell + cell + 1);
            unsigned any = 0, all = 255;
            for (int x = x0; x < x1; ++x) {
                const unsigned a = row[std::size_t(x) * 4];
                any |= a;
                all &= a;
            }
            rowVisible[std::size_t(cx)] = any != 0;
            rowOpaque[std::size_t(cx)] = all == 255;
        }
        const int cy = y / cell;
        const int lo = (y % cell == 0 && cy > 0) ? cy - 1 : cy;
        const int hi = (y % cell == cell - 1 && cy + 1 < rows) ? cy + 1 : cy;
        for (int r = lo; r <= hi; ++r)
            for (int cx = 0; cx < cols; ++cx) {
                visible[std::size_t(r) * cols + cx] |= rowVisible[std::size_t(cx)];
                opaque[std::size_t(r) * cols + cx] &= rowOpaque[std::size_t(cx)];
            }
    }
    std::vector<Rect> content = cellRects(visible, cols, rows);
    if (content.size() > 96) {
        // Too many pieces to be worth it: the box round them still leaves the margins out.
        Rect box = content.front();
        for (const Rect& r : content) {
            const float x0 = std::min(box.minX(), r.minX()), y0 = std::min(box.minY(), r.minY());
            box = Rect(x0, y0, std::max(box.maxX(), r.maxX()) - x0, std::max(box.maxY(), r.maxY()) - y0);
        }
        content.assign(1, box);
    }
    if (content.empty()) content.emplace_back(0.0f, 0.0f, 0.0f, 0.0f);  // nothing to draw at all
    contentOut = std::move(content);
    opaqueOut = largestCellRects(opaque, cols, rows, 8);
}

const Rect& Texture2D::solidRect() {
    if (m_solidKnown) return m_solidRect;
    // Set before the work, so an empty answer or a failed read-back is remembered as well and not
    // tried again.
    m_solidKnown = true;
    m_solidRect = Rect();
    if (m_renderTarget || !m_name) return m_solidRect;
    if (m_opaque) return m_solidRect = Rect(0, 0, m_contentSize.width, m_contentSize.height);
    // Content rectangles exist only if findContent() got past its size check, so its opaque list
    // can be relied on here, even when it is empty.
    if (!m_contentRects.empty()) return m_solidRect = m_opaqueRects.empty() ? Rect() : m_opaqueRects.front();
    const int w = m_pixelsWide, h = m_pixelsHigh;
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    // The texture is read through a temporary framebuffer. The previous binding is put back even
    // on failure, so a render target in use stays bound. Row 0 read is row 0 uploaded, which keeps
    // y pointing down.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fb);
    ENGINE_CHECK_GL("Texture2D::solidRect");
    if (!ok) return m_solidRect;
    // A pixel samples as fully opaque when it and its neighbours are (the edge repeats itself).
    std::vector<uint8_t> solid(std::size_t(w) * h);
    auto alpha = [&](int x, int y) {
        return rgba[(std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * 4 + 3];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned all = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) all &= alpha(x + dx, y + dy);
            solid[std::size_t(y) * w + x] = all == 255;
        }
    auto at = [&](int x, int y) { return solid[std::size_t(y) * w + x] != 0; };
    int x0 = w / 2, x1 = w / 2, y0 = h / 2, y1 = h / 2;  // inclusive
    // The rectangle must contain the middle pixel; if that is not solid the answer stays empty.
    if (!at(x0, y0)) return m_solidRect;
    auto column = [&](int x) {
        for (int y = y0; y <= y1; ++y)
            if (!at(x, y)) return false;
        return true;
    };
    auto row = [&](int y) {
        for (int x = x0; x <= x1; ++x)
            if (!at(x, y)) return false;
        return true;
    };
    // Each pass tries to move every side out by one pixel, testing the new line over the current
    // span, so the rectangle stays solid throughout. A blocked side stays blocked because its span
    // only gets longer; the loop ends once no side moves.
    for (bool grew = true; grew;) {
        grew = false;
        if (x0 > 0 && column(x0 - 1)) --x0, grew = true;
        if (x1 < w - 1 && column(x1 + 1)) ++x1, grew = true;
        if (y0 > 0 && row(y0 - 1)) --y0, grew = true;
        if (y1 < h - 1 && row(y1 + 1)) ++y1, grew = true;
    }
    const float s = getContentScale();
    // The bounds are inclusive, hence the + 1: x0 = 2 and x1 = 5 are 4 pixels, or 2 points at
    // scale 2.
    return m_solidRect = Rect(float(x0) / s, float(y0) / s, float(x1 + 1 - x0) / s, float(y1 + 1 - y0) / s);
}

bool Texture2D::initAsRenderTarget(int pixelsWide, int pixelsHigh, Size contentSize) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_contentSize = contentSize;
    m_renderTarget = true;
    m_opaqueRects.clear();  // blank until drawn into
    return uploadBlank();
}

void Texture2D::setAliasTexParameters() {
    // Stored even without a GL object, so that the next upload() applies it.
    m_linear = false;
    if (!m_name) return;
    Renderer::instance().bindTexture(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    m_linear = true;
    if (!m_name) return;
    Renderer::instance().bindTexture(m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

bool Texture2D::reload() {
    m_name = 0;
    if (m_renderTarget || !m_keptPixels.empty()) return m_keptPixels.empty() ? uploadBlank() : upload(m_keptPixels.data());
    Image image;
    if (!image.initWithFile(m_path) || image.getWidth() != m_pixelsWide || image.getHeight() != m_pixelsHigh) {
        log("texture: cannot reload %s", m_path.c_str());
        uploadBlank();
        return false;
    }
    image.premultiplyAlpha();
    return upload(image.getData().data());
}

}  // namespace engine

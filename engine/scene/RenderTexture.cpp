#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

namespace engine {
namespace {
// Never destroyed: textures still cached when the process exits outlive static destructors.
std::vector<RenderTexture*>& registry() {
    static auto* all = new std::vector<RenderTexture*>();
    return *all;
}

// RGBA rows scaled to another size: a bilinear sample going up, the mean of each pixel's
// footprint going down (a thin stroke at 3 px a point must not vanish between samples at 1).
std::vector<uint8_t> resampled(const std::vector<uint8_t>& in, int sw, int sh, int dw, int dh) {
    std::vector<uint8_t> out(std::size_t(dw) * dh * 4);
    const float fx = float(sw) / dw, fy = float(sh) / dh;
    auto at = [&](int x, int y, int c) { return float(in[(std::size_t(y) * sw + x) * 4 + c]); };
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            if (fx > 1 && fy > 1) {
                const int x0 = int(x * fx), x1 = std::max(x0 + 1, std::min(sw, int(std::ceil((x + 1) * fx))));
                const int y0 = int(y * fy), y1 = std::max(y0 + 1, std::min(sh, int(std::ceil((y + 1) * fy))));
                for (int j = y0; j < y1; ++j)
                    for (int i = x0; i < x1; ++i)
                        for (int c = 0; c < 4; ++c) sum[c] += at(i, j, c);
                for (float& v : sum) v /= float((x1 - x0) * (y1 - y0));
            } else {
                const float sx = std::clamp((x + 0.5f) * fx - 0.5f, 0.f, float(sw - 1));
                const float sy = std::clamp((y + 0.5f) * fy - 0.5f, 0.f, float(sh - 1));
                const int i = int(sx), j = int(sy), i1 = std::min(i + 1, sw - 1), j1 = std::min(j + 1, sh - 1);
                const float u = sx - i, v = sy - j;
                for (int c = 0; c < 4; ++c)
                    sum[c] = (at(i, j, c) * (1 - u) + at(i1, j, c) * u) * (1 - v) + (at(i, j1, c) * (1 - u) + at(i1, j1, c) * u) * v;
            }
            for (int c = 0; c < 4; ++c) out[(std::size_t(y) * dw + x) * 4 + c] = uint8_t(std::lround(std::clamp(sum[c], 0.f, 255.f)));
        }
    return out;
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, float pixelScale) {
    return makeAutoreleased<RenderTexture>(width, height, pixelScale);
}

bool RenderTexture::init(int width, int height, float pixelScale) {
    m_followsDensity = pixelScale == 0;
    if (pixelScale == 0) pixelScale = float(Director::getInstance()->getContentScaleFactor());
    if (width <= 0 || height <= 0 || !(pixelScale > 0)) return false;
    if (!Renderer::instance().isReady()) Renderer::instance().initGL();
    m_width = width;
    m_height = height;
    m_pixelsWide = int(std::lround(width * pixelScale));
    m_pixelsHigh = int(std::lround(height * pixelScale));
    m_texture = new Texture2D();
    m_texture->release();
    if (!m_texture->initAsRenderTarget(m_pixelsWide, m_pixelsHigh, Size(float(width), float(height)))) return false;
    createFramebuffer();
    if (!m_framebuffer) return false;
    // Cells of four points: an eraser is many cells wide, so it skips most of what is empty.
    m_cells.reset(m_pixelsWide, m_pixelsHigh, int(std::lround(4 * pixelScale)));
    m_sprite = Sprite::createWithTexture(m_texture.get());
    m_sprite->setFlipY(true);
    registry().push_back(this);
    return true;
}

RenderTexture::~RenderTexture() {
    auto& all = registry();
    // The search may find nothing, because a failed init never reaches the registry.
    if (auto it = std::find(all.begin(), all.end(), this); it != all.end()) all.erase(it);
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
}

void RenderTexture::createFramebuffer() {
    // The previous binding is put back at the end, so creating or restoring a target doesn't
    // redirect drawing already under way.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("render texture: framebuffer %dx%d incomplete", m_pixelsWide, m_pixelsHigh);
        glDeleteFramebuffers(1, &m_framebuffer);
        // Zero marks failure: init() returns false on it and snapshotAll() skips the object.
        m_framebuffer = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    ENGINE_CHECK_GL("RenderTexture::createFramebuffer");
}

void RenderTexture::setOpaqueRects(const std::vector<Rect>& rects) {
    // The sprite shows the texture flipped: its rows from the bottom are the points' y.
    if (m_texture) m_texture->setKnownOpaqueRects(rects);
}

void RenderTexture::begin() {
    ++m_beginDepth;
    ++m_drawings;
    if (m_texture && !m_texture->opaqueRects().empty()) m_texture->setKnownOpaqueRects({});
    Renderer::instance().pushTarget(m_framebuffer, m_pixelsWide, m_pixelsHigh, Size(float(m_width), float(m_height)),
                                    &m_cells);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    Renderer::instance().clearTarget({r, g, b, a});
    m_used = a > 0 ? Rect(0, 0, float(m_width), float(m_height)) : Rect();
    m_changed = Rect(0, 0, float(m_width), float(m_height));
    m_unkept = m_changed;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, const Rect& region) {
    begin();
    Renderer::instance().pushClip(region);
    Renderer::instance().clearTarget({r, g, b, a});
    const float x0 = std::max(0.f, region.minX()), y0 = std::max(0.f, region.minY());
    const float x1 = std::min(float(m_width), region.maxX()), y1 = std::min(float(m_height), region.maxY());
    if (x1 <= x0 || y1 <= y0) return;
    const Rect cleared(x0, y0, x1 - x0, y1 - y0);
    unite(m_changed, cleared);
    unite(m_unkept, cleared);
    if (a > 0) addUsed(cleared);
    else if (!isBlank() && cleared.minX() <= m_used.minX() && cleared.minY() <= m_used.minY() &&
             cleared.maxX() >= m_used.maxX() && cleared.maxY() >= m_used.maxY())
        m_used = Rect();
}

void RenderTexture::unite(Rect& into, const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    // An empty rectangle is replaced, not merged; otherwise its corner at (0, 0) would stretch the
    // union to the origin.
    if (into.size.width <= 0 || into.size.height <= 0) {
        into = r;
        return;
    }
    const float x0 = std::min(into.minX(), r.minX()), y0 = std::min(into.minY(), r.minY());
    const float x1 = std::max(into.maxX(), r.maxX()), y1 = std::max(into.maxY(), r.maxY());
    into = Rect(x0, y0, x1 - x0, y1 - y0);
}

void RenderTexture::end() {
    if (m_beginDepth == 0) return;  // an unmatched end() would pop someone else's target
    --m_beginDepth;
    addUsed(Renderer::instance().targetDrawnBounds());
    const Rect touched = Renderer::instance().targetTouchedBounds();
    unite(m_changed, touched);
    unite(m_unkept, touched);
    Renderer::instance().popTarget();
}

void RenderTexture::addUsed(const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    // Linear sampling reaches a texel beyond what was drawn; keep whole points.
    const float margin = 1;
    // A span of 10.4 to 20.2 becomes 9 to 22. For something drawn wholly off the target the
    // clamping gives a negative size, which unite() ignores.
    const float x0 = std::max(0.f, std::floor(r.minX() - margin)), y0 = std::max(0.f, std::floor(r.minY() - margin));
    const float x1 = std::min(float(m_width), std::ceil(r.maxX() + margin));
    const float y1 = std::min(float(m_height), std::ceil(r.maxY() + margin));
    unite(m_used, Rect(x0, y0, x1 - x0, y1 - y0));
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

std::vector<uint8_t> RenderTexture::readPixels() const { return readPixels(0, 0, m_pixelsWide, m_pixelsHigh); }

// Coordinates are pixels, not points. The request is cut to the target, so the result can be
// smaller than asked: x = -5 with w = 20 returns columns 0 to 14.
std::vector<uint8_t> RenderTexture::readPixels(int x, int y, int w, int h) const {
    const int x0 = std::clamp(x, 0, m_pixelsWide), y0 = std::clamp(y, 0, m_pixelsHigh);
    const int x1 = std::clamp(x + w, x0, m_pixelsWide), y1 = std::clamp(y + h, y0, m_pixelsHigh);
    Renderer& renderer = Renderer::instance();
    renderer.pushTarget(m_framebuffer, m_pixelsWide, m_pixelsHigh, Size(float(m_width), float(m_height)));
    std::vector<uint8_t> pixels = renderer.readPixels(x0, y0, x1 - x0, y1 - y0);
    renderer.popTarget();
    return pixels;
}

Image* RenderTexture::newImage() const {
    Image* image = Image::create();
    image->initWithRawData(m_pixelsWide, m_pixelsHigh, readPixels(), true);
    // The pixels arrive bottom row first, and the image needs the top row first.
    image->flipVertical();
    return image;
}

bool RenderTexture::saveToFile(const std::string& path, bool withAlpha) const {
    // A path starting with a slash is used as it is; others go under the writable directory.
    std::string full = (!path.empty() && path[0] == '/') ? path : FileUtils::instance().getWritablePath() + path;
    return newImage()->saveToPng(full, withAlpha);
}

void RenderTexture::draw() {
    // Blank: nothing to show, and no pixels to fill for it.
    if (isBlank()) return;
    // The picture draws where a node's own drawing goes: after children below zero. Only the
    // used part: the rest is transparent and would cost its pixels for nothing.
    Rect shown = m_used;
    if (!m_limit.empty()) {
        shown = intersection(shown, m_limitBox);
        if (shown.size.width <= 0 || shown.size.height <= 0) return;
    }
    m_sprite->setDrawRegion(shown);
    // And within it only the cells that hold something (worked out again when they change),
    // lent to the texture for this draw alone: another sprite showing it knows nothing of them.
    std::vector<Rect>& parts = m_shownParts.empty() ? m_content : m_shownParts;
    if (m_shownParts.empty() && m_cells.version != m_contentVersion) {
        Texture2D::contentFromCells(m_cells, getPixelScale(), m_texture->getContentSize(), m_content);
        m_contentVersion = m_cells.version;
        if (!m_limit.empty()) limitContent();
    }
    m_texture->swapContentRects(parts);
    m_sprite->visit();
    m_texture->swapContentRects(parts);
}

Rect RenderTexture::intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

void RenderTexture::setShownLimit(std::vector<Rect> points) {
    m_limit = std::move(points);
    m_limitBox = Rect();
    for (const Rect& r : m_limit) unite(m_limitBox, r);
    m_contentVersion = ~0u;
}

void RenderTexture::limitContent() {
    // Each block to the box of what of the limit it holds: the blocks stay where they were, so
    // the same texels still meet the same quads whatever is drawn later.
    std::size_t kept = 0;
    for (const Rect& block : m_content) {
        Rect part;
        for (const Rect& r : m_limit) unite(part, intersection(block, r));
        if (part.size.width > 0 && part.size.height > 0) m_content[kept++] = part;
    }
    m_content.resize(kept);
    if (m_content.empty()) m_content.emplace_back(0.0f, 0.0f, 0.0f, 0.0f);  // nothing to draw at all
}

void RenderTexture::snapshotAll() {
    for (RenderTexture* rt : registry())
        if (rt->m_framebuffer && !rt->m_redrawnByOwner) rt->m_snapshot = rt->readPixels();
}

void RenderTexture::restoreAll() {
    for (RenderTexture* rt : registry()) {
        rt->m_framebuffer = 0;
        if (!rt->m_texture->getName()) rt->m_texture->reload();
        const std::size_t whole = std::size_t(rt->m_pixelsWide) * rt->m_pixelsHigh * 4;
        // The snapshot taken before the loss is the newest; without one, the copy kept as the
        // pixels changed.
        if (rt->m_snapshot.size() == whole) {
            rt->m_texture->uploadPixels(rt->m_snapshot.data());
            if (!rt->m_kept.empty()) rt->m_kept.swap(rt->m_snapshot);
        } else if (rt->m_kept.size() == whole) {
            rt->m_texture->uploadPixels(rt->m_kept.data());
        }
        rt->m_unkept = Rect();
        ++rt->m_drawings;
        if (rt->m_redrawnByOwner) rt->m_lost = true;
        rt->createFramebuffer();
        // Freed, not only emptied: a window-sized copy per texture would stay until the next loss.
        std::vector<uint8_t>().swap(rt->m_snapshot);
    }
}

void RenderTexture::keepChangedPixels() {
    for (RenderTexture* rt : registry()) {
        const Rect& r = rt->m_unkept;
        if (rt->m_redrawnByOwner) continue;
        if (!rt->m_framebuffer || r.size.width <= 0 || r.size.height <= 0) continue;
        const float scale = rt->getPixelScale();
        const int x0 = std::clamp(int(std::floor(r.minX() * scale)), 0, rt->m_pixelsWide);
        const int y0 = std::clamp(int(std::floor(r.minY() * scale)), 0, rt->m_pixelsHigh);
        const int x1 = std::clamp(int(std::ceil(r.maxX() * scale)), x0, rt->m_pixelsWide);
        const int y1 = std::clamp(int(std::ceil(r.maxY() * scale)), y0, rt->m_pixelsHigh);
        rt->m_unkept = Rect();
        if (x1 == x0 || y1 == y0) continue;
        // What was never drawn is transparent, as a new texture is.
        if (rt->m_kept.empty()) rt->m_kept.assign(std::size_t(rt->m_pixelsWide) * rt->m_pixelsHigh * 4, 0);
        const std::vector<uint8_t> rows = rt->readPixels(x0, y0, x1 - x0, y1 - y0);
        const std::size_t rowBytes = std::size_t(x1 - x0) * 4;
        if (rows.size() != rowBytes * std::size_t(y1 - y0)) continue;
        for (int y = y0; y < y1; ++y)
            std::copy_n(rows.data() + std::size_t(y - y0) * rowBytes, rowBytes,
                        rt->m_kept.data() + (std::size_t(y) * rt->m_pixelsWide + x0) * 4);
    }
}

std::size_t RenderTexture::savedBytes() {
    std::size_t bytes = 0;
    for (const RenderTexture* rt : registry()) bytes += rt->m_snapshot.capacity();
    return bytes;
}

void RenderTexture::followDensity(int density) {
    for (RenderTexture* rt : registry())
        if (rt->m_followsDensity) rt->setPixelScale(float(density));
}

bool RenderTexture::setPixelScale(float pixelScale) {
    if (!(pixelScale > 0) || m_beginDepth > 0) return false;
    const int wide = int(std::lround(m_width * pixelScale)), high = int(std::lround(m_height * pixelScale));
    if (wide == m_pixelsWide && high == m_pixelsHigh) return true;
    std::vector<uint8_t> pixels;
    if (!isBlank()) pixels = resampled(readPixels(), m_pixelsWide, m_pixelsHigh, wide, high);
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    m_pixelsWide = wide;
    m_pixelsHigh = high;
    if (!m_texture->initAsRenderTarget(wide, high, Size(float(m_width), float(m_height)))) return false;
    if (!pixels.empty()) m_texture->uploadPixels(pixels.data());
    createFramebuffer();
    m_cells.reset(wide, high, int(std::lround(4 * pixelScale)));
    // What held pixels before still does, so an eraser does not skip it.
    if (!isBlank())
        m_cells.mark(m_used.minX() * pixelScale, m_used.minY() * pixelScale, m_used.maxX() * pixelScale,
                     m_used.maxY() * pixelScale, true, false);
    m_sprite->setTexture(m_texture.get());
    // A copy kept at the old pixels fits no more: the next keep takes the picture at the new ones.
    if (!m_kept.empty()) {
        std::vector<uint8_t>().swap(m_kept);
        m_unkept = Rect(0, 0, float(m_width), float(m_height));
    }
    return m_framebuffer != 0;
}

std::size_t RenderTexture::liveCount() { return registry().size(); }

}  // namespace engine

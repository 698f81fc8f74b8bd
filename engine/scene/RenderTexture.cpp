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
std::vector<RenderTexture*>& registry() {
    static std::vector<RenderTexture*> all;
    return all;
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, float pixelScale) {
    return makeAutoreleased<RenderTexture>(width, height, pixelScale);
}

bool RenderTexture::init(int width, int height, float pixelScale) {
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
    m_sprite = Sprite::createWithTexture(m_texture.get());
    m_sprite->setFlipY(true);
    registry().push_back(this);
    return true;
}

RenderTexture::~RenderTexture() {
    auto& all = registry();
    if (auto it = std::find(all.begin(), all.end(), this); it != all.end()) all.erase(it);
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
}

void RenderTexture::createFramebuffer() {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("render texture: framebuffer %dx%d incomplete", m_pixelsWide, m_pixelsHigh);
        glDeleteFramebuffers(1, &m_framebuffer);
        m_framebuffer = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    ENGINE_CHECK_GL("RenderTexture::createFramebuffer");
}

void RenderTexture::begin() {
    ++m_beginDepth;
    Renderer::instance().pushTarget(m_framebuffer, m_pixelsWide, m_pixelsHigh, Size(float(m_width), float(m_height)));
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    Renderer::instance().clearTarget({r, g, b, a});
}

void RenderTexture::end() {
    if (m_beginDepth == 0) return;  // an unmatched end() would pop someone else's target
    --m_beginDepth;
    Renderer::instance().popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

std::vector<uint8_t> RenderTexture::readPixels() const {
    Renderer& renderer = Renderer::instance();
    renderer.pushTarget(m_framebuffer, m_pixelsWide, m_pixelsHigh, Size(float(m_width), float(m_height)));
    std::vector<uint8_t> pixels = renderer.readPixels(0, 0, m_pixelsWide, m_pixelsHigh);
    renderer.popTarget();
    return pixels;
}

Image* RenderTexture::newImage() const {
    Image* image = Image::create();
    image->initWithRawData(m_pixelsWide, m_pixelsHigh, readPixels(), true);
    image->flipVertical();
    return image;
}

bool RenderTexture::saveToFile(const std::string& path, bool withAlpha) const {
    std::string full = (!path.empty() && path[0] == '/') ? path : FileUtils::instance().getWritablePath() + path;
    return newImage()->saveToPng(full, withAlpha);
}

void RenderTexture::draw() {
    // The picture draws where a node's own drawing goes: after children below zero.
    m_sprite->visit();
}

void RenderTexture::snapshotAll() {
    for (RenderTexture* rt : registry())
        if (rt->m_framebuffer) rt->m_snapshot = rt->readPixels();
}

void RenderTexture::restoreAll() {
    for (RenderTexture* rt : registry()) {
        rt->m_framebuffer = 0;
        if (!rt->m_texture->getName()) rt->m_texture->reload();
        if (rt->m_snapshot.size() == std::size_t(rt->m_pixelsWide) * rt->m_pixelsHigh * 4)
            rt->m_texture->uploadPixels(rt->m_snapshot.data());
        rt->createFramebuffer();
        rt->m_snapshot.clear();
    }
}

std::size_t RenderTexture::liveCount() { return registry().size(); }

}  // namespace engine

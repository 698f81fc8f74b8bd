#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
// Never destroyed: textures still cached when the process exits outlive static destructors.
std::vector<Texture2D*>& registry() {
    static auto* all = new std::vector<Texture2D*>();
    return *all;
}
}  // namespace

const std::vector<Texture2D*>& Texture2D::allTextures() { return registry(); }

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
        Renderer::instance().forgetTexture(m_name);
        glDeleteTextures(1, &m_name);
    }
}

bool Texture2D::upload(const uint8_t* pixels) {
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

bool Texture2D::initWithImage(const Image* image, const std::string& sourcePath, float scale) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || !(scale > 0)) return false;
    m_pixelsWide = image->getWidth();
    m_pixelsHigh = image->getHeight();
    m_contentSize = Size(float(m_pixelsWide) / scale, float(m_pixelsHigh) / scale);
    m_path = sourcePath;
    const std::vector<uint8_t>& data = image->getData();
    m_opaque = true;
    for (std::size_t i = 3; i < data.size() && m_opaque; i += 4) m_opaque = data[i] == 255;
    if (image->isPremultiplied()) {
        if (m_path.empty()) m_keptPixels = image->getData();
        return upload(image->getData().data());
    }
    std::vector<uint8_t> pixels = image->getData();
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        unsigned a = pixels[i + 3];
        if (a == 255) continue;
        pixels[i] = uint8_t((pixels[i] * a + 127) / 255);
        pixels[i + 1] = uint8_t((pixels[i + 1] * a + 127) / 255);
        pixels[i + 2] = uint8_t((pixels[i + 2] * a + 127) / 255);
    }
    bool ok = upload(pixels.data());
    if (m_path.empty()) m_keptPixels = std::move(pixels);
    return ok;
}

bool Texture2D::initAsRenderTarget(int pixelsWide, int pixelsHigh, Size contentSize) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_contentSize = contentSize;
    m_renderTarget = true;
    std::vector<uint8_t> clear(std::size_t(pixelsWide) * pixelsHigh * 4, 0);
    return upload(clear.data());
}

void Texture2D::setAliasTexParameters() {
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
    if (m_renderTarget || !m_keptPixels.empty()) {
        std::vector<uint8_t> blank;
        const uint8_t* src = m_keptPixels.data();
        if (m_keptPixels.empty()) {
            blank.assign(std::size_t(m_pixelsWide) * m_pixelsHigh * 4, 0);
            src = blank.data();
        }
        return upload(src);
    }
    Image image;
    if (!image.initWithFile(m_path) || image.getWidth() != m_pixelsWide || image.getHeight() != m_pixelsHigh) {
        log("texture: cannot reload %s", m_path.c_str());
        std::vector<uint8_t> blank(std::size_t(m_pixelsWide) * m_pixelsHigh * 4, 0);
        upload(blank.data());
        return false;
    }
    image.premultiplyAlpha();
    return upload(image.getData().data());
}

}  // namespace engine

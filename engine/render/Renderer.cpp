#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec2 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position.x * u_projection.x - 1.0, a_position.y * u_projection.y - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log("renderer: shader compile failed: %s", info);
    }
    return shader;
}

constexpr std::size_t kMaxBatchVertices = 65532;

// Adds the time a GL call takes to a counter.
class GLTimer {
public:
    explicit GLTimer(double& ms) : m_ms(ms), m_start(std::chrono::steady_clock::now()) {}
    ~GLTimer() { m_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    double& m_ms;
    std::chrono::steady_clock::time_point m_start;
};
constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;

// Clips a convex polygon to one side of an axis-aligned line (keep coordinate axis >= edge
// when keepAbove, else <= edge). Returns the new vertex count.
int clipSide(const Vec2* in, int n, Vec2* out, int axis, float edge, bool keepAbove) {
    int m = 0;
    auto inside = [&](const Vec2& p) {
        const float c = axis == 0 ? p.x : p.y;
        return keepAbove ? c >= edge : c <= edge;
    };
    for (int i = 0; i < n; ++i) {
        const Vec2& a = in[i];
        const Vec2& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            const float ca = axis == 0 ? a.x : a.y, cb = axis == 0 ? b.x : b.y;
            const float t = (edge - ca) / (cb - ca);
            out[m++] = a + (b - a) * t;
        }
    }
    return m;
}

float polygonArea(const Vec2* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

}  // namespace

Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

Renderer::Renderer() {
    m_vertices.reserve(4096);
    m_indices.reserve(6144);
}

void Renderer::initGL() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glBindAttribLocation(m_program, kPosition, "a_position");
    glBindAttribLocation(m_program, kTexCoord, "a_texCoord");
    glBindAttribLocation(m_program, kColor, "a_color");
    glLinkProgram(m_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) log("renderer: shader link failed");
    m_uProj = glGetUniformLocation(m_program, "u_projection");
    m_uTex = glGetUniformLocation(m_program, "u_texture");
    glUseProgram(m_program);
    glUniform1i(m_uTex, 0);

    glGenBuffers(kBuffers, m_vbos);
    glGenBuffers(kBuffers, m_ibos);
    m_nextBuffer = 0;
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    m_boundTexture = m_whiteTexture;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    m_blend = {0, 0};
    setBlend(BlendFunc::premultiplied());
    ENGINE_CHECK_GL("Renderer::initGL");
}

void Renderer::invalidateGL() {
    m_program = 0;
    for (int i = 0; i < kBuffers; ++i) m_vbos[i] = m_ibos[i] = 0;
    m_whiteTexture = m_boundTexture = 0;
    m_scissorOn = false;
    m_blend = {0, 0};
    m_vertices.clear();
    m_indices.clear();
}

void Renderer::bindTexture(GLuint name) {
    if (m_boundTexture == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    m_boundTexture = name;
    ++m_stats.textureBinds;
}

void Renderer::forgetTexture(GLuint name) {
    if (m_batchTexture == name && !m_vertices.empty()) flush();
    if (m_boundTexture == name) m_boundTexture = 0;
}

void Renderer::setBlend(BlendFunc blend) {
    if (blend == m_blend) return;
    // Opaque pictures replace what is under them: no blending, so no read of the target.
    const bool off = blend == BlendFunc::disabled(), wasOff = m_blend == BlendFunc::disabled();
    if (off && !wasOff) glDisable(GL_BLEND);
    if (!off) {
        if (wasOff || m_blend == BlendFunc{0, 0}) glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    }
    m_blend = blend;
}

void Renderer::applyTarget(const Target& t) {
    {
        GLTimer timer(m_stats.glMs);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    }
    glViewport(t.viewport[0], t.viewport[1], t.viewport[2], t.viewport[3]);
    m_projW = t.projW;
    m_projH = t.projH;
    applyClip(t);
    if (m_program) glUniform2f(m_uProj, 2.0f / t.projW, 2.0f / t.projH);
}

void Renderer::beginFrame(Size frame, Rect viewport, Size design, Color4F clear) {
    if (!isReady()) initGL();
    m_lastStats = m_stats;
    m_stats = {};
    m_frameSize = frame;
    m_targets.clear();
    m_matrices.assign(1, AffineTransform::identity());
    Target screen{0,
                  {int(std::lround(viewport.origin.x)), int(std::lround(viewport.origin.y)),
                   int(std::lround(viewport.size.width)), int(std::lround(viewport.size.height))},
                  design.width, design.height, {0, 0, frame.width, frame.height}};
    m_targets.push_back(screen);
    applyTarget(screen);
    glViewport(0, 0, int(frame.width), int(frame.height));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    {
        GLTimer timer(m_stats.glMs);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    applyTarget(screen);
}

void Renderer::endFrame() {
    flush();
    ENGINE_CHECK_GL("Renderer::endFrame");
}

void Renderer::pushTarget(GLuint framebuffer, int pw, int ph, Size points) {
    flush();
    if (!isReady()) initGL();
    if (m_targets.empty()) {
        // Drawing into a texture outside a frame (set-up code): give it a screen to return to.
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        m_targets.push_back(
            {GLuint(fbo), {vp[0], vp[1], vp[2], vp[3]}, m_projW, m_projH, {0, 0, float(vp[0] + vp[2]), float(vp[1] + vp[3])}});
    }
    const std::size_t below = m_targets.size() - 1;
    if (m_savedMatrices.size() <= below) m_savedMatrices.resize(below + 1);
    m_savedMatrices[below] = m_matrices;
    Target t{framebuffer, {0, 0, pw, ph}, points.width, points.height, {0, 0, float(pw), float(ph)}};
    m_targets.push_back(t);
    m_matrices.assign(1, AffineTransform::identity());
    applyTarget(t);
}

void Renderer::popTarget() {
    flush();
    if (m_targets.size() < 2) return;
    m_targets.pop_back();
    m_matrices = m_savedMatrices[m_targets.size() - 1];
    applyTarget(m_targets.back());
}

Rect Renderer::targetPixelRect(const Rect& points) const {
    if (m_targets.empty()) return points;
    const Target& t = m_targets.back();
    if (t.projW <= 0 || t.projH <= 0) return points;
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    return Rect(t.viewport[0] + points.origin.x * sx, t.viewport[1] + points.origin.y * sy, points.size.width * sx,
                points.size.height * sy);
}

const Rect& Renderer::targetDrawnBounds() const { return m_targets.empty() ? m_noBounds : m_targets.back().drawn; }
const Rect& Renderer::targetTouchedBounds() const { return m_targets.empty() ? m_noBounds : m_targets.back().touched; }

namespace {
void unite(Rect& into, const Rect& r) {
    if (into.size.width <= 0 || into.size.height <= 0) {
        into = r;
        return;
    }
    const float x0 = std::min(into.minX(), r.minX()), y0 = std::min(into.minY(), r.minY());
    const float x1 = std::max(into.maxX(), r.maxX()), y1 = std::max(into.maxY(), r.maxY());
    into = Rect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

void Renderer::pushClip(const Rect& points) {
    if (m_targets.empty()) return;
    flush();
    Target& t = m_targets.back();
    if (t.savedCount < int(std::size(t.saved))) {
        Target::SavedClip& keep = t.saved[t.savedCount];
        std::copy(t.clip, t.clip + 4, keep.clip);
        keep.clipped = t.clipped;
    }
    ++t.savedCount;
    const Rect px = targetPixelRect(points);
    t.clip[0] = std::max(t.clip[0], std::floor(px.minX() + 0.5f));
    t.clip[1] = std::max(t.clip[1], std::floor(px.minY() + 0.5f));
    t.clip[2] = std::max(t.clip[0], std::min(t.clip[2], std::floor(px.maxX() + 0.5f)));
    t.clip[3] = std::max(t.clip[1], std::min(t.clip[3], std::floor(px.maxY() + 0.5f)));
    t.clipped = true;
    applyClip(t);
}

void Renderer::popClip() {
    if (m_targets.empty() || m_targets.back().savedCount == 0) return;
    flush();
    Target& t = m_targets.back();
    --t.savedCount;
    if (t.savedCount < int(std::size(t.saved))) {
        const Target::SavedClip& keep = t.saved[t.savedCount];
        std::copy(keep.clip, keep.clip + 4, t.clip);
        t.clipped = keep.clipped;
    }
    applyClip(t);
}

void Renderer::applyClip(const Target& t) {
    if (t.clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(t.clip[0]), GLint(t.clip[1]), GLsizei(std::max(0.f, t.clip[2] - t.clip[0])),
                  GLsizei(std::max(0.f, t.clip[3] - t.clip[1])));
        m_scissorOn = true;
    } else if (m_scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        m_scissorOn = false;
    }
}

bool Renderer::accountPolygon(const Vec2* points, int count, BlendFunc blend) {
    if (m_targets.empty()) return true;
    Target& t = m_targets.back();
    if (t.projW <= 0 || t.projH <= 0) return true;
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    const float ox = float(t.viewport[0]), oy = float(t.viewport[1]);
    const float cx0 = t.clip[0], cy0 = t.clip[1], cx1 = t.clip[2], cy1 = t.clip[3];
    Vec2 a[8], b[8];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < count; ++i) {
        a[i] = Vec2(ox + points[i].x * sx, oy + points[i].y * sy);
        minX = std::min(minX, a[i].x);
        maxX = std::max(maxX, a[i].x);
        minY = std::min(minY, a[i].y);
        maxY = std::max(maxY, a[i].y);
    }
    if (maxX <= cx0 || maxY <= cy0 || minX >= cx1 || minY >= cy1) return false;
    float area = 0;
    if (minX >= cx0 && minY >= cy0 && maxX <= cx1 && maxY <= cy1) {
        area = polygonArea(a, count);
    } else {
        int n = clipSide(a, count, b, 0, cx0, true);
        n = clipSide(b, n, a, 0, cx1, false);
        n = clipSide(a, n, b, 1, cy0, true);
        n = clipSide(b, n, a, 1, cy1, false);
        area = n >= 3 ? polygonArea(a, n) : 0;
    }
    m_stats.pixelsFilled += area;
    if (area > 0) {
        // Back in points, clipped to the target.
        const float x0 = std::max(cx0, minX), y0 = std::max(cy0, minY);
        const float x1 = std::min(cx1, maxX), y1 = std::min(cy1, maxY);
        const Rect r((x0 - ox) / sx, (y0 - oy) / sy, (x1 - x0) / sx, (y1 - y0) / sy);
        unite(t.touched, r);
        if (blend.src != GL_ZERO) unite(t.drawn, r);
    }
    return true;
}

void Renderer::clearTarget(Color4F c) {
    flush();
    glClearColor(c.r, c.g, c.b, c.a);
    GLTimer timer(m_stats.glMs);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::reserveBatch(GLuint texture, BlendFunc blend, std::size_t count) {
    if (!texture) texture = m_whiteTexture;
    if (!m_vertices.empty() &&
        (texture != m_batchTexture || !(blend == m_batchBlend) || m_vertices.size() + count > kMaxBatchVertices))
        flush();
    m_batchTexture = texture;
    m_batchBlend = blend;
}

void Renderer::drawQuad(const Vertex v[4], GLuint texture, BlendFunc blend) {
    const Vec2 outline[4] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[3].x, v[3].y}, {v[2].x, v[2].y}};
    if (!accountPolygon(outline, 4, blend)) return;  // wholly outside the target
    reserveBatch(texture, blend, 4);
    const uint16_t base = uint16_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), v, v + 4);
    const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                              uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2)};
    m_indices.insert(m_indices.end(), quad, quad + 6);
}

void Renderer::drawTriangles(const Vertex* vertices, std::size_t count, const uint16_t* indices, std::size_t indexCount,
                             GLuint texture, BlendFunc blend) {
    if (count == 0 || count > kMaxBatchVertices) return;
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        const Vec2 tri[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        accountPolygon(tri, 3, blend);
    }
    reserveBatch(texture, blend, count);
    const uint16_t base = uint16_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + count);
    for (std::size_t i = 0; i < indexCount; ++i) m_indices.push_back(uint16_t(base + indices[i]));
}

void Renderer::flush() {
    if (m_vertices.empty()) return;
    if (!isReady()) initGL();
    glUseProgram(m_program);
    setBlend(m_batchBlend);
    bindTexture(m_batchTexture);
    const int k = m_nextBuffer;
    m_nextBuffer = (m_nextBuffer + 1) % kBuffers;
    glBindBuffer(GL_ARRAY_BUFFER, m_vbos[k]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, r));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibos[k]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(uint16_t)), m_indices.data(),
                 GL_STREAM_DRAW);
    {
        GLTimer timer(m_stats.glMs);
        glDrawElements(GL_TRIANGLES, GLsizei(m_indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    ++m_stats.drawCalls;
    m_vertices.clear();
    m_indices.clear();
    ENGINE_CHECK_GL("Renderer::flush");
}

std::vector<uint8_t> Renderer::readPixels(int x, int y, int w, int h) {
    flush();
    std::vector<uint8_t> out(std::size_t(w) * h * 4);
    if (w <= 0 || h <= 0) return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    ENGINE_CHECK_GL("Renderer::readPixels");
    return out;
}

}  // namespace engine

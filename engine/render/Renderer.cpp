/*
 * Collects textured quads and triangles in CPU memory and sends them to OpenGL in runs that share
 * a texture and a blend function. A draw first goes through accountPolygon(), which measures it
 * against the current target's clip and lets the caller drop it when it lies outside. It then
 * waits in m_commands, its vertices in m_vertices, until flush() removes what later opaque covers
 * hide and issues the draw calls. Queued draws land in whatever target and scissor are set when
 * they are sent, so pushing or popping a target or a clip, and clearing, flush first. Targets may
 * carry a coarse grid of used cells, which lets erasing quads skip blank areas.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

// u_projection holds 2 / size in points, so positions from 0 to that size land on -1 to 1. With a
// target 800 points wide the factor is 0.0025, and x = 600 gives 1.5 - 1 = 0.5. y = 0 is the
// bottom of clip space.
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

// Full float where the GPU has it: texture coordinates of a picture thousands of pixels wide
// (render textures at four pixels a point) need more than mediump's 11 bits, and on Mesa's
// software rasteriser a mediump shader measured some 15 % slower to fill.
#define ENGINE_FRAGMENT_PRECISION \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n"

// Used for runs in which some vertex is not plain white: the texel is multiplied by the
// interpolated vertex colour.
const char* kFragmentShader = ENGINE_FRAGMENT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The pair for runs whose vertices are all opaque white. Multiplying by 1 would change nothing, so
// the colour is neither passed on nor multiplied.
const char* kPlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec2 u_projection;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position.x * u_projection.x - 1.0, a_position.y * u_projection.y - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* kPlainFragmentShader = ENGINE_FRAGMENT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// A failed compile is logged but not signalled to the caller: the shader name comes back either
// way, and the link check in initGL() reports the program too.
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

// Indices are 16 bits wide, so a batch may address vertices 0 to 65535 at most. 65532 is a
// multiple of 4, which makes 16383 whole quads with 65531 as the highest index.
constexpr std::size_t kMaxBatchVertices = 65532;
constexpr std::size_t kMaxQuads = kMaxBatchVertices / 4;
// A queue this large is sent, and handed to the driver at once, before more is queued: the
// GPU (or a software rasteriser's threads) fills it while the next part of the frame is built.
// 512 quads: small enough that a frame of a thousand sprites already overlaps the two (at 8,192
// it was built whole before any was filled), large enough that the stations' frames never
// reach it, so their draw calls stay as they were.
constexpr std::size_t kSubmitVertices = 2048;

// Adds the time a GL call takes to a counter.
class GLTimer {
public:
    // The clock starts at construction and stops when the scope closes, so the braces round a GL
    // call decide what is measured. It is the time the CPU spends in the call, not the time the
    // GPU takes to carry it out.
    explicit GLTimer(double& ms) : m_ms(ms), m_start(std::chrono::steady_clock::now()) {}
    ~GLTimer() { m_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    // A reference, not a copy: the counter has to outlive the timer, and several timers can add to
    // the same one.
    double& m_ms;
    std::chrono::steady_clock::time_point m_start;
};
// Fixed attribute slots shared by both programs, so flush() sets the vertex layout once and can
// switch programs between runs without touching it.
constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;

// The two triangles of the quad whose four vertices start at `base`.
void quadIndices(uint16_t base, uint16_t out[6]) {
    // Base 4 gives 4, 5, 6 and 5, 7, 6. The corners therefore run in a zigzag, 0-1 on one side and
    // 2-3 on the opposite one, not round the outline.
    const uint16_t six[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3),
                             uint16_t(base + 2)};
    std::copy(six, six + 6, out);
}

// Clips a convex polygon to one side of an axis-aligned line (keep coordinate axis >= edge
// when keepAbove, else <= edge). Returns the new vertex count.
int clipSide(const Vec2* in, int n, Vec2* out, int axis, float edge, bool keepAbove) {
    // Walks the sides a-b in order, keeping corners that are inside and adding a point where a
    // side crosses the line. One pass adds at most one corner to a convex polygon, a bound
    // polygonPixels() relies on for its array size. With n = 0 the loop does not run and the
    // result is 0.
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
            // One end is inside and the other is not, so ca and cb differ and the division is
            // sound. With the edge at 10, ca = 4 and cb = 16, t is 0.5.
            const float t = (edge - ca) / (cb - ca);
            out[m++] = a + (b - a) * t;
        }
    }
    return m;
}

// The shoelace sum gives twice the signed area; its sign depends on the winding, so the absolute
// value lets both directions through. The points must follow the outline.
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

// Built at the first call. The constructor reserves memory and makes no GL call, so the object can
// exist before there is a GL context.
Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

Renderer::Renderer() {
    m_vertices.reserve(kSubmitVertices);
    m_indices.reserve(6144);
    m_sendIndices.reserve(6144);
    m_commands.reserve(1024);
    m_covers.reserve(64);
    m_activeCovers.reserve(64);
    m_runs.reserve(64);
    m_pieces.reserve(128);
    m_keptPixels.reserve(16);
}

// Needs a current GL context. beginFrame(), pushTarget() and flush() call it when isReady() says
// no, so the GL objects are made at first use.
void Renderer::initGL() {
    // The row number is the program number that useProgram() takes, so the rows must stay in step
    // with kModulate and kPlain.
    const char* sources[2][2] = {{kVertexShader, kFragmentShader}, {kPlainVertexShader, kPlainFragmentShader}};
    for (int i = 0; i < 2; ++i) {
        GLuint vs = compile(GL_VERTEX_SHADER, sources[i][0]);
        GLuint fs = compile(GL_FRAGMENT_SHADER, sources[i][1]);
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Attribute locations take effect at link time, so these calls have to come before
        // glLinkProgram().
        glBindAttribLocation(program, kPosition, "a_position");
        glBindAttribLocation(program, kTexCoord, "a_texCoord");
        if (i == kModulate) glBindAttribLocation(program, kColor, "a_color");
        glLinkProgram(program);
        // The shaders are still attached, so GL only marks them here and frees them when the
        // program itself is deleted.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) log("renderer: shader link failed");
        m_programs[i] = program;
        m_uProj[i] = glGetUniformLocation(program, "u_projection");
        // glUniform calls act on the program in use, so it must be current before its sampler is
        // pointed at texture unit 0. That setting stays with the program and is not repeated per
        // draw.
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        m_projSet[i] = 0;
    }
    m_currentProgram = -1;  // the next draw says which

    glGenBuffers(kBuffers, m_vbos);
    glGenBuffers(kBuffers, m_ibos);
    m_nextBuffer = 0;
    // The indices of a queue made of quads alone do not depend on what is drawn, so they are
    // uploaded once for the largest batch. The last quad starts at vertex 16382 * 4 = 65528 and
    // still fits in 16 bits.
    std::vector<uint16_t> quads(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) quadIndices(uint16_t(q * 4), &quads[q * 6]);
    glGenBuffers(1, &m_quadIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(uint16_t)), quads.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    // Stays enabled for the plain program as well, which has no a_color and ignores the array;
    // nothing has to be toggled between runs.
    glEnableVertexAttribArray(kColor);

    // Stands in for texture 0: a white texel times the vertex colour is the vertex colour, so
    // untextured shapes go through the same shaders and batches.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    // bind() trusts this field to know what GL has bound, so a direct glBindTexture() must be
    // recorded here.
    m_boundTexture = m_whiteTexture;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // {0, 0} means that GL's blend state is unknown. It keeps setBlend() from returning early and
    // makes it enable blending as well as set the factors.
    m_blend = {0, 0};
    setBlend(BlendFunc::premultiplied());
    ENGINE_CHECK_GL("Renderer::initGL");
}

// Drops the GL names without deleting them, as suits a context that no longer exists, where the
// old names mean nothing. Draws still queued are discarded unsent. The stack of targets is left as
// it is.
void Renderer::invalidateGL() {
    m_programs[0] = m_programs[1] = 0;
    m_currentProgram = -1;
    m_quadIndices = 0;
    for (int i = 0; i < kBuffers; ++i) m_vbos[i] = m_ibos[i] = 0;
    m_whiteTexture = m_boundTexture = 0;
    m_scissorOn = false;
    m_blend = {0, 0};
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_covers.clear();
}

void Renderer::bindTexture(GLuint name) {
    // New pixels for a texture must not reach draws queued before them.
    if (m_boundTexture != name && !m_commands.empty()) flush();
    bind(name);
}

// The bind that flush() uses for its runs. bindTexture() would not do there: the commands are
// still queued at that point, so it would call flush() again from inside.
void Renderer::bind(GLuint name) {
    if (m_boundTexture == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    m_boundTexture = name;
    ++m_stats.textureBinds;
}

// Call it while the texture still exists, because queued draws that use it are sent here. The name
// must then be forgotten: GL may give a deleted name to a new texture, and bind() would take that
// one for already bound.
void Renderer::forgetTexture(GLuint name) {
    if (!m_commands.empty()) flush();
    if (m_boundTexture == name) m_boundTexture = 0;
}

void Renderer::setBlend(BlendFunc blend) {
    if (blend == m_blend) return;
    // Opaque pictures replace what is under them: no blending, so no read of the target.
    const bool off = blend == BlendFunc::disabled(), wasOff = m_blend == BlendFunc::disabled();
    // Coming from the unknown state, wasOff is false, so blending is switched off explicitly.
    if (off && !wasOff) glDisable(GL_BLEND);
    if (!off) {
        // glEnable is needed only when blending was off or its state unknown; between two blending
        // modes changing the factors is enough.
        if (wasOff || m_blend == BlendFunc{0, 0}) glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    }
    m_blend = blend;
}

// Sets framebuffer, viewport, scissor and projection together. pushTarget() and popTarget() flush
// before they come here, since queued draws would otherwise end up in the new framebuffer.
void Renderer::applyTarget(const Target& t) {
    {
        GLTimer timer(m_stats.glMs);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    }
    glViewport(t.viewport[0], t.viewport[1], t.viewport[2], t.viewport[3]);
    m_projW = t.projW;
    m_projH = t.projH;
    applyClip(t);
    ++m_projVersion;  // each program takes the new projection when it is next used
}

void Renderer::useProgram(int which) {
    if (m_currentProgram != which) {
        glUseProgram(m_programs[which]);
        m_currentProgram = which;
    }
    // A uniform belongs to its program, so each one remembers the projection version it last
    // received. The program is made current above, because glUniform2f() writes to the one in use.
    if (m_projSet[which] != m_projVersion) {
        glUniform2f(m_uProj[which], 2.0f / m_projW, 2.0f / m_projH);
        m_projSet[which] = m_projVersion;
    }
}

void Renderer::beginFrame(Size frame, Rect viewport, Size design, Color4F clear) {
    if (!isReady()) initGL();
    // The counters of the frame before are kept here and the running ones start again from zero,
    // so m_lastStats describes a finished frame while m_stats is still growing.
    m_lastStats = m_stats;
    m_stats = {};
    m_frameSize = frame;
    // Whatever targets and matrices were left over are dropped: a frame starts with the screen
    // alone and one identity matrix.
    m_targets.clear();
    m_matrices.assign(1, AffineTransform::identity());
    Target screen{0,
                  {int(std::lround(viewport.origin.x)), int(std::lround(viewport.origin.y)),
                   int(std::lround(viewport.size.width)), int(std::lround(viewport.size.height))},
                  design.width, design.height, {0, 0, frame.width, frame.height}};
    m_targets.push_back(screen);
    // Has to come before the clear: it binds the screen's framebuffer and switches off a scissor
    // left on, which would confine glClear() to its box.
    applyTarget(screen);
    glViewport(0, 0, int(frame.width), int(frame.height));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    {
        GLTimer timer(m_stats.glMs);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Brings back the target's own viewport, which was replaced by the whole frame for the clear.
    applyTarget(screen);
}

void Renderer::endFrame() {
    flush();
    ENGINE_CHECK_GL("Renderer::endFrame");
}

// Rounds up so that a partial cell at the far edge gets a column or row too: 1000 pixels in cells
// of 64 make 16 columns, the last one 40 pixels wide. Every cell starts unused, so the target is
// taken to be blank at this point.
void TargetCells::reset(int pixelsWide, int pixelsHigh, int cellPixels) {
    size = std::max(1, cellPixels);
    width = pixelsWide;
    height = pixelsHigh;
    cols = (pixelsWide + size - 1) / size;
    rows = (pixelsHigh + size - 1) / size;
    used.assign(std::size_t(cols) * std::size_t(rows), 0);
}

// Marking as used should take each cell the box reaches, marking as unused only cells wholly
// inside it. That way an error falls on the side of used, and a cell with something left in it is
// not skipped by a later erase.
void TargetCells::mark(float x0, float y0, float x1, float y1, bool isUsed, bool wholly) {
    if (x1 <= x0 || y1 <= y0 || cols == 0) return;
    int c0, r0, c1, r1;
    if (wholly)
        whollyIn(x0, y0, x1, y1, c0, r0, c1, r1);
    else
        reaching(x0, y0, x1, y1, c0, r0, c1, r1);
    // An empty row range just skips the loop, but a reversed column range would send std::fill
    // past its end.
    if (c1 <= c0) return;
    for (int r = r0; r < r1; ++r)
        std::fill(used.begin() + std::ptrdiff_t(r) * cols + c0, used.begin() + std::ptrdiff_t(r) * cols + c1, uint8_t(isUsed));
}

// Half-open cell ranges, clamped to the grid. With cells of 64, pixels 100 to 130 give floor(1.56)
// = 1 and ceil(2.03) = 3, that is cells 1 and 2.
void TargetCells::reaching(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const {
    const float s = float(size);
    c0 = std::max(0, int(std::floor(x0 / s))), r0 = std::max(0, int(std::floor(y0 / s)));
    c1 = std::min(cols, int(std::ceil(x1 / s))), r1 = std::min(rows, int(std::ceil(y1 / s)));
}

// Rounds inwards: with cells of 64, pixels 100 to 300 give ceil(1.56) = 2 and floor(4.69) = 4,
// that is cells 2 and 3, which span 128 to 256.
void TargetCells::whollyIn(float x0, float y0, float x1, float y1, int& c0, int& r0, int& c1, int& r1) const {
    const float s = float(size);
    c0 = std::max(0, int(std::ceil(x0 / s))), r0 = std::max(0, int(std::ceil(y0 / s)));
    // The last cell may be narrower than the rest. In a target 1000 wide, floor(1000 / 64) = 15
    // would leave out column 15 even though the box covers what exists of it, so reaching the edge
    // counts as whole.
    c1 = x1 >= float(width) ? cols : std::min(cols, int(std::floor(x1 / s)));
    r1 = y1 >= float(height) ? rows : std::min(rows, int(std::floor(y1 / s)));
}

// Must be paired with popTarget(). The cells pointer is stored, not copied, so the grid has to
// live until then; null means the target has no grid.
void Renderer::pushTarget(GLuint framebuffer, int pw, int ph, Size points, TargetCells* cells) {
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
    // Saved by depth, and the slots are not removed on popping, so later pushes at the same depth
    // can reuse their storage. The new target starts from identity, free of the transform in force
    // outside.
    m_savedMatrices[below] = m_matrices;
    Target t{framebuffer, {0, 0, pw, ph}, points.width, points.height, {0, 0, float(pw), float(ph)}};
    t.cells = cells;
    m_targets.push_back(t);
    m_matrices.assign(1, AffineTransform::identity());
    applyTarget(t);
}

void Renderer::popTarget() {
    flush();
    if (m_targets.size() < 2) return;
    m_targets.pop_back();
    // After the pop, size() - 1 is the same index that pushTarget() called `below` when it saved
    // this stack.
    m_matrices = m_savedMatrices[m_targets.size() - 1];
    applyTarget(m_targets.back());
}

Rect Renderer::targetPixelRect(const Rect& points) const {
    if (m_targets.empty()) return points;
    const Target& t = m_targets.back();
    if (t.projW <= 0 || t.projH <= 0) return points;
    // Pixels per point on each axis: a viewport 960 pixels wide showing 480 points gives 2, so x =
    // 100 lands 200 pixels right of the viewport's left edge.
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    return Rect(t.viewport[0] + points.origin.x * sx, t.viewport[1] + points.origin.y * sy, points.size.width * sx,
                points.size.height * sy);
}

// The reference points into m_targets when there is a target, so copy the rectangle before pushing
// or popping one.
const Rect& Renderer::targetDrawnBounds() const { return m_targets.empty() ? m_noBounds : m_targets.back().drawn; }
const Rect& Renderer::targetTouchedBounds() const { return m_targets.empty() ? m_noBounds : m_targets.back().touched; }

namespace {
// An empty `into` is replaced, not extended; otherwise its zero origin would be pulled into every
// union.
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
    // The scissor acts when a draw is sent, so draws queued under the old clip have to go out
    // before it changes.
    flush();
    Target& t = m_targets.back();
    // Levels beyond the fixed array are counted without being stored, which keeps pushes and pops
    // paired.
    if (t.savedCount < int(std::size(t.saved))) {
        Target::SavedClip& keep = t.saved[t.savedCount];
        std::copy(t.clip, t.clip + 4, keep.clip);
        keep.clipped = t.clipped;
    }
    ++t.savedCount;
    const Rect px = targetPixelRect(points);
    // Edges go to the nearest pixel boundary (10.4 to 10, 10.5 to 11), so two clips that share an
    // edge meet without gap or overlap. Each edge is also limited by the clip in force, so nesting
    // can only narrow it.
    t.clip[0] = std::max(t.clip[0], std::floor(px.minX() + 0.5f));
    t.clip[1] = std::max(t.clip[1], std::floor(px.minY() + 0.5f));
    // The far edges are kept from falling below the near ones: a rectangle outside the current
    // clip gives an empty box, not a negative one.
    t.clip[2] = std::max(t.clip[0], std::min(t.clip[2], std::floor(px.maxX() + 0.5f)));
    t.clip[3] = std::max(t.clip[1], std::min(t.clip[3], std::floor(px.maxY() + 0.5f)));
    t.clipped = true;
    applyClip(t);
}

void Renderer::popClip() {
    // A pop without a matching push on this target is ignored.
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
        // glScissor() rejects negative sizes with an error and keeps the old box, hence the lower
        // bound of 0.
        glScissor(GLint(t.clip[0]), GLint(t.clip[1]), GLsizei(std::max(0.f, t.clip[2] - t.clip[0])),
                  GLsizei(std::max(0.f, t.clip[3] - t.clip[1])));
        m_scissorOn = true;
    } else if (m_scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        m_scissorOn = false;
    }
}

// The area in pixels a convex polygon fills inside the clip, used for the fill statistics. The
// callers have made sure that a target exists and that its projection is positive.
float Renderer::polygonPixels(const Vec2* points, int count) const {
    const Target& t = m_targets.back();
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    const float ox = float(t.viewport[0]), oy = float(t.viewport[1]);
    const float cx0 = t.clip[0], cy0 = t.clip[1], cx1 = t.clip[2], cy1 = t.clip[3];
    // Room for a quad at most: four clipping passes can each add a corner, so 4 grows to 8.
    Vec2 a[8], b[8];
    bool inside = true;
    for (int i = 0; i < count; ++i) {
        a[i] = Vec2(ox + points[i].x * sx, oy + points[i].y * sy);
        inside = inside && a[i].x >= cx0 && a[i].x <= cx1 && a[i].y >= cy0 && a[i].y <= cy1;
    }
    // The usual case, nothing sticking out, needs no clipping.
    if (inside) return polygonArea(a, count);
    // The passes hand the polygon back and forth between the two arrays; after the fourth one the
    // result is in `a` again.
    int n = clipSide(a, count, b, 0, cx0, true);
    n = clipSide(b, n, a, 0, cx1, false);
    n = clipSide(a, n, b, 1, cy0, true);
    n = clipSide(b, n, a, 1, cy1, false);
    return n >= 3 ? polygonArea(a, n) : 0;
}

// Returns -1 when the polygon's box lies outside the clip, otherwise the pixels it fills, which
// may be 0. Callers drop a draw only on a negative value. Along the way it grows the target's
// bounds and marks its cells.
float Renderer::accountPolygon(const Vec2* points, int count, BlendFunc blend) {
    if (m_targets.empty()) return 0;
    Target& t = m_targets.back();
    if (t.projW <= 0 || t.projH <= 0) return 0;
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    const float ox = float(t.viewport[0]), oy = float(t.viewport[1]);
    const float cx0 = t.clip[0], cy0 = t.clip[1], cx1 = t.clip[2], cy1 = t.clip[3];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < count; ++i) {
        const float x = ox + points[i].x * sx, y = oy + points[i].y * sy;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (maxX <= cx0 || maxY <= cy0 || minX >= cx1 || minY >= cy1) return -1;
    const float area = polygonPixels(points, count);
    if (area > 0) {
        // Back in points, clipped to the target.
        const float x0 = std::max(cx0, minX), y0 = std::max(cy0, minY);
        const float x1 = std::min(cx1, maxX), y1 = std::min(cy1, maxY);
        const Rect r((x0 - ox) / sx, (y0 - oy) / sy, (x1 - x0) / sx, (y1 - y0) / sy);
        unite(t.touched, r);
        // With a source factor of GL_ZERO the draw adds no colour of its own and can only scale
        // what is there. It counts as touched, not as drawn, and marks no cell as used.
        if (blend.src != GL_ZERO) {
            unite(t.drawn, r);
            // Marks by bounding box, so a slanted shape also marks cells that it does not fill.
            if (t.cells) t.cells->mark(x0, y0, x1, y1, true, false);
        }
    }
    return area;
}

void Renderer::clearTarget(Color4F c) {
    flush();
    if (!m_targets.empty() && m_targets.back().cells) {
        const Target& t = m_targets.back();
        const bool blank = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
        // glClear() obeys the scissor, so only the clip changes. A transparent clear frees the
        // cells wholly inside it; another colour marks each cell it reaches.
        t.cells->mark(t.clip[0], t.clip[1], t.clip[2], t.clip[3], !blank, blank);
    }
    glClearColor(c.r, c.g, c.b, c.a);
    GLTimer timer(m_stats.glMs);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Must run before a command takes its firstVertex, because the flush empties m_vertices. With 2046
// vertices waiting, 4 more would make 2050 and the queue is sent. An empty queue is not sent, so a
// larger triangle list goes in whole, starting at vertex 0.
void Renderer::reserve(std::size_t count) {
    if (m_commands.empty() || m_vertices.size() + count <= kSubmitVertices) return;
    flush();
    GLTimer timer(m_stats.glMs);
    glFlush();
}

namespace {
void boxOf(const Vec2* p, int n, float box[4]) {
    box[0] = box[2] = p[0].x;
    box[1] = box[3] = p[0].y;
    for (int i = 1; i < n; ++i) {
        box[0] = std::min(box[0], p[i].x);
        box[1] = std::min(box[1], p[i].y);
        box[2] = std::max(box[2], p[i].x);
        box[3] = std::max(box[3], p[i].y);
    }
}

// The AND of the four bytes is 255 only if each of them is 255; a single 254 clears a bit.
bool isWhite(const Vertex& v) { return (v.r & v.g & v.b & v.a) == 255; }

// A quad whose sides run along the axes, v[0]-v[1] and v[2]-v[3] horizontal.
bool axisAligned(const Vertex* v) {
    return v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
}
}  // namespace

void Renderer::drawQuad(const Vertex v[4], GLuint texture, BlendFunc blend) {
    // A blank pixel scaled by some factor stays blank, so a quad with a zero source factor may
    // leave out unused cells if the target keeps a grid.
    if (blend.src == GL_ZERO && !m_targets.empty() && m_targets.back().cells && eraseWhereUsed(v, texture, blend)) return;
    queueQuad(v, texture, blend);
}

// An erasing or masking quad only over the cells that hold something: the same pixels change
// in the same way (each part is the whole quad inside a scissor box), the rest is left out.
// False when every cell it reaches is used (then it is queued as it is).
bool Renderer::eraseWhereUsed(const Vertex v[4], GLuint texture, BlendFunc blend) {
    const Target& t = m_targets.back();
    const TargetCells& cells = *t.cells;
    if (t.projW <= 0 || t.projH <= 0 || cells.cols == 0) return false;
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    const float ox = float(t.viewport[0]), oy = float(t.viewport[1]);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        x0 = std::min(x0, ox + v[i].x * sx), x1 = std::max(x1, ox + v[i].x * sx);
        y0 = std::min(y0, oy + v[i].y * sy), y1 = std::max(y1, oy + v[i].y * sy);
    }
    x0 = std::max(x0, t.clip[0]), y0 = std::max(y0, t.clip[1]);
    x1 = std::min(x1, t.clip[2]), y1 = std::min(y1, t.clip[3]);
    if (x1 <= x0 || y1 <= y0) return true;  // nothing of it is inside
    int c0, r0, c1, r1;
    cells.reaching(x0, y0, x1, y1, c0, r0, c1, r1);
    // Per row of cells, the used ones from first to last; rows alike join into one part.
    m_pieces.clear();
    // Stays true while every row is used from its first reached cell to its last; the quad is then
    // queued uncut.
    bool whole = true;
    for (int r = r0; r < r1; ++r) {
        const uint8_t* row = &cells.used[std::size_t(r) * cells.cols];
        // Cells 0 1 0 1 0 give first = 1 and last = 3: the gap in the middle stays in the part,
        // since a row yields one part at most.
        int first = c0, last = c1 - 1;
        while (first < c1 && !row[first]) ++first;
        while (last >= first && !row[last]) --last;
        if (first > last) {
            whole = false;
            continue;
        }
        if (first != c0 || last != c1 - 1) whole = false;
        if (!m_pieces.empty() && m_pieces.back().r1 == r && m_pieces.back().c0 == first && m_pieces.back().c1 == last + 1)
            m_pieces.back().r1 = r + 1;
        else
            m_pieces.push_back({first, last + 1, r, r + 1});
    }
    if (whole) return false;
    // Each part costs a draw call: a few at most, joined where that adds the fewest cells.
    constexpr std::size_t kMostPieces = 4;
    while (m_pieces.size() > kMostPieces) {
        std::size_t best = 0;
        long bestWaste = -1;
        for (std::size_t i = 0; i + 1 < m_pieces.size(); ++i) {
            const Piece &a = m_pieces[i], &b = m_pieces[i + 1];
            // The box round both parts, including blank rows that lie between them. Parts are
            // stored in rising row order, so a.r0 and b.r1 are its ends.
            const long joined = long(std::max(a.c1, b.c1) - std::min(a.c0, b.c0)) * (b.r1 - a.r0);
            // Cells the join would add. A part 2 wide in row 0 and one 2 wide six columns further
            // on in row 1 join to 8 * 2 = 16 cells, a waste of 12. The result cannot be negative,
            // so -1 can mean none found yet.
            const long waste = joined - long(a.c1 - a.c0) * (a.r1 - a.r0) - long(b.c1 - b.c0) * (b.r1 - b.r0);
            if (bestWaste < 0 || waste < bestWaste) bestWaste = waste, best = i;
        }
        Piece& a = m_pieces[best];
        const Piece& b = m_pieces[best + 1];
        a = {std::min(a.c0, b.c0), std::max(a.c1, b.c1), a.r0, b.r1};
        m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(best) + 1);
    }
    // A part costs about what a few thousand pixels do: split only when a good share is left out.
    long kept = 0;
    for (const Piece& p : m_pieces) kept += long(p.c1 - p.c0) * (p.r1 - p.r0);
    // Above three quarters the split is not worth it: 80 of 100 cells gives 320 > 300 and the quad
    // stays whole, 70 gives 280 and it is split.
    if (kept * 4 > long(c1 - c0) * (r1 - r0) * 3) return false;
    // If no cell was used there are no parts, and the quad is dropped altogether. queueQuad() is
    // called directly, because drawQuad() would come back here.
    for (const Piece& p : m_pieces) {
        const float px0 = float(p.c0 * cells.size), px1 = float(std::min(p.c1 * cells.size, cells.width));
        const float py0 = float(p.r0 * cells.size), py1 = float(std::min(p.r1 * cells.size, cells.height));
        // pushClip() takes points and rounds back to whole pixels, so the parts do not overlap.
        // That matters because a pixel drawn twice would be scaled twice.
        pushClip(Rect((px0 - ox) / sx, (py0 - oy) / sy, (px1 - px0) / sx, (py1 - py0) / sy));
        queueQuad(v, texture, blend);
        popClip();
    }
    return true;
}

void Renderer::queueQuad(const Vertex v[4], GLuint texture, BlendFunc blend) {
    // The last two corners are swapped: the vertices run in a zigzag, while the area and clipping
    // code needs them in order round the outline.
    const Vec2 outline[4] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[3].x, v[3].y}, {v[2].x, v[2].y}};
    const float pixels = accountPolygon(outline, 4, blend);
    if (pixels < 0) return;  // wholly outside the target
    reserve(4);
    // A quad stores no indices of its own, only the count of 6; flush() supplies them.
    Command c{uint32_t(m_vertices.size()), 4, 0, 6, texture ? texture : m_whiteTexture, blend, {}, pixels, true, false,
              isWhite(v[0]) && isWhite(v[1]) && isWhite(v[2]) && isWhite(v[3])};
    boxOf(outline, 4, c.box);
    // Without blending every pixel of the quad is replaced.
    if (blend == BlendFunc::disabled() && axisAligned(v))
        m_covers.push_back({{c.box[0], c.box[1], c.box[2], c.box[3]}, m_commands.size()});
    // Comes after the cover is recorded, so that cover's `before` is this quad's own index and the
    // quad cannot hide itself.
    m_commands.push_back(c);
    m_vertices.insert(m_vertices.end(), v, v + 4);
}

void Renderer::drawTriangles(const Vertex* vertices, std::size_t count, const uint16_t* indices, std::size_t indexCount,
                             GLuint texture, BlendFunc blend) {
    // A list over the limit is dropped whole, since its indices would not fit in 16 bits.
    if (count == 0 || count > kMaxBatchVertices || indexCount < 3) return;
    float pixels = 0;
    bool any = false;
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        const Vec2 tri[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        const float p = accountPolygon(tri, 3, blend);
        // One triangle reaching the clip keeps the whole list. The areas are added up, so
        // overlapping triangles count as often as they are filled.
        if (p >= 0) pixels += p, any = true;
    }
    if (!any) return;
    reserve(count);
    Command c{uint32_t(m_vertices.size()), uint32_t(count), uint32_t(m_indices.size()), uint32_t(indexCount),
              texture ? texture : m_whiteTexture, blend, {}, pixels, false, false, true};
    c.box[0] = c.box[1] = 1e30f;
    c.box[2] = c.box[3] = -1e30f;
    for (std::size_t i = 0; i < count; ++i) {
        c.white = c.white && isWhite(vertices[i]);
        c.box[0] = std::min(c.box[0], vertices[i].x);
        c.box[1] = std::min(c.box[1], vertices[i].y);
        c.box[2] = std::max(c.box[2], vertices[i].x);
        c.box[3] = std::max(c.box[3], vertices[i].y);
    }
    m_commands.push_back(c);
    // The caller's indices count from its own first vertex: with 100 vertices queued, index 2
    // becomes 102. reserve() has made sure that the sum fits in 16 bits.
    const uint16_t base = uint16_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + count);
    for (std::size_t i = 0; i < indexCount; ++i) m_indices.push_back(uint16_t(base + indices[i]));
}

// For an area the caller has just made blank: cells wholly inside it become unused. No pixel is
// changed here.
void Renderer::addCleared(const Rect& points) {
    static const std::vector<Rect> none;
    addClearedOutside(points, none);
}

void Renderer::addClearedOutside(const Rect& points, const std::vector<Rect>& keep) {
    if (!targetHasCells() || points.size.width <= 0 || points.size.height <= 0) return;
    const Target& t = m_targets.back();
    TargetCells& cells = *t.cells;
    const Rect px = targetPixelRect(points);
    // Only pixels whose centres lie inside are drawn for sure: a cell counts when all of its are.
    const float x0 = std::max(t.clip[0], std::floor(px.minX() - 0.5f) + 1), y0 = std::max(t.clip[1], std::floor(px.minY() - 0.5f) + 1);
    // A pixel counts when its centre is strictly inside. A left edge at 10.3 gives floor(9.8) + 1
    // = 10, as the centre 10.5 is inside; at 10.6 it gives 11. A right edge at 20.3 gives
    // ceil(19.8) = 20, so pixel 19 is the last.
    const float x1 = std::min(t.clip[2], std::ceil(px.maxX() - 0.5f)), y1 = std::min(t.clip[3], std::ceil(px.maxY() - 0.5f));
    if (keep.empty()) {
        cells.mark(x0, y0, x1, y1, false, true);
        return;
    }
    const float s = float(cells.size);
    int c0, r0, c1, r1;
    cells.whollyIn(x0, y0, x1, y1, c0, r0, c1, r1);
    m_keptPixels.clear();
    // Converted to pixels once, because the list is searched again for each used cell below.
    for (const Rect& k : keep) m_keptPixels.push_back(targetPixelRect(k));
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            uint8_t& used = cells.used[std::size_t(r) * cells.cols + c];
            if (!used) continue;
            bool kept = false;
            for (const Rect& kp : m_keptPixels) {
                // A pixel more round what is kept: its edge pixels sample it too.
                if (kp.minX() - 1 < float(c + 1) * s && kp.maxX() + 1 > float(c) * s && kp.minY() - 1 < float(r + 1) * s &&
                    kp.maxY() + 1 > float(r) * s) {
                    kept = true;
                    break;
                }
            }
            if (!kept) used = 0;
        }
}

// A promise by the caller that opaque pixels will be drawn over this whole area next. Commands
// queued so far may be dropped or cut there; those already sent, and those queued later, are not
// affected.
void Renderer::addCover(const Rect& points) {
    if (points.size.width <= 0 || points.size.height <= 0) return;
    m_covers.push_back({{points.minX(), points.minY(), points.maxX(), points.maxY()}, m_commands.size()});
}

// Cuts a quad back to the part outside a cover that spans it along a whole side. The new
// corners take the texture coordinates and colours they had in the whole quad.
bool Renderer::cutQuad(std::size_t index, const float cover[4]) {
    Command& c = m_commands[index];
    float* box = c.box;
    Vertex* v = &m_vertices[c.firstVertex];
    auto lerp = [](const Vertex& a, const Vertex& b, float t) {
        // The difference is taken in float so that it may be negative: from 200 to 100 at 0.25
        // gives 175.
        auto mix = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (float(q) - float(p)) * t)); };
        return Vertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
                      mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
    };
    // Moves the edge of the quad lying at `from` (along axis) to `to`.
    auto moveEdge = [&](int axis, float from, float to) {
        // New corners are worked out from this copy, since v is overwritten as the loop goes.
        Vertex w[4] = {v[0], v[1], v[2], v[3]};
        // Pairs of corners joined by a side along the axis: (0,1),(2,3) across x; (0,2),(1,3) across y.
        const int pairs[2][2] = {{axis == 0 ? 0 : 0, axis == 0 ? 1 : 2}, {axis == 0 ? 2 : 1, 3}};
        for (const auto& p : pairs) {
            const Vertex &a = w[p[0]], &b = w[p[1]];
            const float ca = axis == 0 ? a.x : a.y, cb = axis == 0 ? b.x : b.y;
            if (ca == cb) continue;
            // An exact float comparison works here because the box was copied from these same
            // vertices, and after a cut both the corner and the box take the identical value `to`.
            const int moving = ca == from ? p[0] : p[1];
            const float t = (to - ca) / (cb - ca);
            Vertex n = lerp(a, b, t);
            // Exactly on the cover's edge, so no pixel between them is left out.
            (axis == 0 ? n.x : n.y) = to;
            v[moving] = n;
        }
    };
    const bool spansX = cover[0] <= box[0] && cover[2] >= box[2];
    const bool spansY = cover[1] <= box[1] && cover[3] >= box[3];
    bool cut = false;
    if (spansX) {
        // With a quad from y = 0 to 100 and a cover from -5 to 40, the part from 40 to 100
        // remains. A cover across the middle would leave two pieces, so neither branch takes it.
        if (cover[1] <= box[1] && cover[3] > box[1]) moveEdge(1, box[1], cover[3]), box[1] = cover[3], cut = true;
        else if (cover[3] >= box[3] && cover[1] < box[3]) moveEdge(1, box[3], cover[1]), box[3] = cover[1], cut = true;
    } else if (spansY) {
        if (cover[0] <= box[0] && cover[2] > box[0]) moveEdge(0, box[0], cover[2]), box[0] = cover[2], cut = true;
        else if (cover[2] >= box[2] && cover[0] < box[2]) moveEdge(0, box[2], cover[0]), box[2] = cover[0], cut = true;
    }
    if (cut) {
        // The statistics should count what is left, so the area is measured again.
        const Vec2 outline[4] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[3].x, v[3].y}, {v[2].x, v[2].y}};
        c.pixels = polygonPixels(outline, 4);
    }
    return cut;
}

void Renderer::hideCovered() {
    // Visible part of the target, in its points: a box reaching outside it counts only inside.
    const Target& t = m_targets.back();
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    const float clip[4] = {(t.clip[0] - t.viewport[0]) / sx, (t.clip[1] - t.viewport[1]) / sy,
                           (t.clip[2] - t.viewport[0]) / sx, (t.clip[3] - t.viewport[1]) / sy};
    constexpr std::size_t kMostCovers = 32;
    m_activeCovers.clear();
    std::size_t next = m_covers.size();
    // From the last command to the first, so that the covers met so far are those that come later
    // in drawing order.
    for (std::size_t i = m_commands.size(); i-- > 0;) {
        // Covers were added in queue order, so `before` does not decrease and one backward pass
        // finds them. A cover with before = 5 applies to commands 0 to 4.
        while (next > 0 && m_covers[next - 1].before > i) {
            // Bounds the work per command. Covers over the limit are left out, which means that
            // more gets drawn than necessary, not less.
            if (m_activeCovers.size() < kMostCovers) m_activeCovers.push_back(&m_covers[next - 1]);
            --next;
        }
        if (m_activeCovers.empty()) continue;
        Command& c = m_commands[i];
        for (const Cover* cover : m_activeCovers) {
            const float* k = cover->box;
            const float x0 = std::max(c.box[0], clip[0]), y0 = std::max(c.box[1], clip[1]);
            const float x1 = std::min(c.box[2], clip[2]), y1 = std::min(c.box[3], clip[3]);
            if (k[0] <= x0 && k[1] <= y0 && k[2] >= x1 && k[3] >= y1) {
                c.hidden = true;
                break;
            }
            // A visible quad may still lose a strip, even if it blends, because the cover replaces
            // those pixels anyway. The cut also shrinks c.box, so the covers that follow are
            // tested against the smaller quad.
            if (c.quad && k[0] < c.box[2] && k[2] > c.box[0] && k[1] < c.box[3] && k[3] > c.box[1] &&
                axisAligned(&m_vertices[c.firstVertex]))
                cutQuad(i, k);
        }
    }
}

void Renderer::flush() {
    // addCover() can leave covers behind with no command queued; they must not reach the next
    // batch.
    if (m_commands.empty()) {
        m_vertices.clear();
        m_indices.clear();
        m_covers.clear();
        return;
    }
    if (!isReady()) initGL();
    if (!m_covers.empty() && !m_targets.empty() && m_targets.back().projW > 0 && m_targets.back().projH > 0)
        hideCovered();
    // A queue of quads alone uses the quad indices made once; hidden quads' vertices are
    // squeezed out. Otherwise the indices are gathered here, leaving out what is hidden.
    bool onlyQuads = true;
    for (const Command& c : m_commands)
        if (!c.hidden && !c.quad) {
            onlyQuads = false;
            break;
        }
    // Neighbours that share texture and blending go in one draw call.
    m_runs.clear();
    m_sendIndices.clear();
    uint32_t vertexWrite = 0;
    for (const Command& c : m_commands) {
        if (c.hidden) continue;
        uint32_t first = 0;
        if (onlyQuads) {
            // Packs the visible quads so that the n-th one starts at vertex 4n, where the fixed
            // indices expect it. A hidden triangle list of 3 vertices in front shifts a quad by
            // less than its own length, so the ranges can overlap and memmove is needed.
            if (vertexWrite != c.firstVertex)
                std::memmove(&m_vertices[vertexWrite], &m_vertices[c.firstVertex], 4 * sizeof(Vertex));
            // Six indices for every four vertices: a quad written at vertex 8 starts at index 12.
            first = vertexWrite / 4 * 6;
            vertexWrite += 4;
        } else {
            first = uint32_t(m_sendIndices.size());
            if (c.quad) {
                uint16_t six[6];
                // In a mixed queue the vertices stay where they are, hidden ones included; they
                // are uploaded, but no index refers to them.
                quadIndices(uint16_t(c.firstVertex), six);
                m_sendIndices.insert(m_sendIndices.end(), six, six + 6);
            } else {
                m_sendIndices.insert(m_sendIndices.end(), m_indices.begin() + c.firstIndex,
                                     m_indices.begin() + c.firstIndex + c.indexCount);
            }
        }
        // Commands are not reordered, since with blending the order shows: textures A, A, B, A
        // make three runs. The indices of a run lie one after another, so a start and a count
        // describe it.
        if (m_runs.empty() || m_runs.back().texture != c.texture || !(m_runs.back().blend == c.blend))
            m_runs.push_back({c.texture, c.blend, first, 0, true});
        m_runs.back().indexCount += c.indexCount;
        // One tinted command is enough to send the whole run through the program that multiplies
        // by the colour.
        m_runs.back().white = m_runs.back().white && c.white;
        m_stats.pixelsFilled += c.pixels;
    }
    if (!m_runs.empty()) {
        const int k = m_nextBuffer;
        // The buffers take turns, so new data does not at once overwrite one the GPU may still be
        // reading from the previous flush.
        m_nextBuffer = (m_nextBuffer + 1) % kBuffers;
        const std::size_t vertexCount = onlyQuads ? vertexWrite : m_vertices.size();
        glBindBuffer(GL_ARRAY_BUFFER, m_vbos[k]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
        // GL ties each pointer to the buffer bound at the time of the call, so the layout is set
        // again after every change of buffer. The last argument is an offset into that buffer, not
        // an address.
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
        // GL_TRUE scales the bytes from 0-255 to 0-1 for the shader.
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, r));
        if (onlyQuads) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
        } else {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibos[k]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_sendIndices.size() * sizeof(uint16_t)),
                         m_sendIndices.data(), GL_STREAM_DRAW);
        }
        for (const Run& run : m_runs) {
            useProgram(run.white ? kPlain : kModulate);
            setBlend(run.blend);
            bind(run.texture);
            GLTimer timer(m_stats.glMs);
            // With an index buffer bound, the last argument is a byte offset: index 12 is at byte
            // 24.
            glDrawElements(GL_TRIANGLES, GLsizei(run.indexCount), GL_UNSIGNED_SHORT,
                           (void*)(std::size_t(run.firstIndex) * sizeof(uint16_t)));
            ++m_stats.drawCalls;
        }
    }
    // These four lists are emptied together, because commands and covers refer to the others by
    // position. This also happens when everything was hidden and nothing was drawn.
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_covers.clear();
    ENGINE_CHECK_GL("Renderer::flush");
}

// Reads from the framebuffer in force, in its pixels, and waits until the GPU has finished
// drawing. The flush first makes queued draws part of the result.
std::vector<uint8_t> Renderer::readPixels(int x, int y, int w, int h) {
    flush();
    std::vector<uint8_t> out(std::size_t(w) * h * 4);
    if (w <= 0 || h <= 0) return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns the bottom row first, whereas Image keeps its top row first, so a caller that
    // fills an Image has to turn the rows round.
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    ENGINE_CHECK_GL("Renderer::readPixels");
    return out;
}

}  // namespace engine

/*
 * Queues textured quads and triangle lists and sends them to OpenGL in as few draw calls as it
 * can. A draw is clipped, measured against the current target, tinted and appended to shared
 * vertex, index and command lists; flush() then applies the recorded covers, joins neighbours into
 * runs and issues the GL calls. Targets form a stack, each with its own projection, clip and
 * bounds. Queued vertices are in the points of the target on top, so a target change has to flush
 * first. Bound texture, program and blending are remembered to skip repeated calls, so GL state
 * changed elsewhere must be reported here.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Coverage.h"
#include "engine/render/SpritePrograms.h"
#include "engine/render/Tint.h"

namespace engine {
namespace {

// Indices are 16 bits, so the highest vertex a batch may name is 65535. 65532 is a multiple of
// four: 16383 whole quads, the last using vertices 65528 to 65531.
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
    // The time is added by the destructor, so the timer measures up to the end of its enclosing
    // scope. The bare braces round some GL calls are there to end the timing early.
    explicit GLTimer(double& ms) : m_ms(ms), m_start(std::chrono::steady_clock::now()) {}
    ~GLTimer() { m_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    // A reference, so the counter has to outlive the timer.
    double& m_ms;
    std::chrono::steady_clock::time_point m_start;
};

// The two triangles of the quad whose four vertices start at `base`.
void quadIndices(uint16_t base, uint16_t out[6]) {
    // Corners come in strip order, with 0 opposite 3, and the triangles share the edge from 1 to
    // 2. Base 4 gives 4, 5, 6 and 5, 7, 6.
    const uint16_t six[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3),
                             uint16_t(base + 2)};
    std::copy(six, six + 6, out);
}

}  // namespace

Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

// Makes no GL call, so the object can exist before there is a context; initGL() creates the GL
// objects on first use.
Renderer::Renderer() {
    m_vertices.reserve(kSubmitVertices);
    m_indices.reserve(6144);
    m_sendIndices.reserve(6144);
    m_commands.reserve(1024);
    m_runs.reserve(64);
    m_parts.reserve(8);
    m_keptPixels.reserve(16);
    m_tints.reserve(8);
}

// Called where isReady() says no: at the start of a frame, when a target is pushed, or in flush().
// It creates the GL objects and sets the state that later calls take as given.
void Renderer::initGL() {
    for (int i = 0; i < 2; ++i) {
        const GLuint program = linkSpriteProgram(i == kModulate);
        m_programs[i] = program;
        m_uProj[i] = glGetUniformLocation(program, "u_projection");
        glUseProgram(program);
        // Uniforms are set on the program in use, hence the glUseProgram() just before. The
        // sampler stays on unit 0, the unit made active below.
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        m_projSet[i] = 0;
    }
    m_currentProgram = -1;  // the next draw says which

    glGenBuffers(kBuffers, m_vbos);
    glGenBuffers(kBuffers, m_ibos);
    m_nextBuffer = 0;
    std::vector<uint16_t> quads(kMaxQuads * 6);
    // The indices of quad q start at vertex 4q, so this one buffer serves any batch whose quads
    // lie packed from vertex 0.
    for (std::size_t q = 0; q < kMaxQuads; ++q) quadIndices(uint16_t(q * 4), &quads[q * 6]);
    glGenBuffers(1, &m_quadIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(uint16_t)), quads.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);

    // Draws without a texture use this single white texel, so they go through the same programs as
    // textured ones and can share the same path in flush().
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
    // {0, 0} stands for a state not known yet: it differs from the blending set next, so
    // setBlend() really issues its calls.
    m_blend = {0, 0};
    setBlend(BlendFunc::premultiplied());
    ENGINE_CHECK_GL("Renderer::initGL");
}

// Forgets the GL names without deleting them, for when the context that owned them is gone. Queued
// draws are dropped too, because their commands hold texture names from that context.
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
    m_occlusion.clear();
}

void Renderer::bindTexture(GLuint name) {
    // New pixels for a texture must not reach draws queued before them.
    if (m_boundTexture != name && !m_commands.empty()) flush();
    bind(name);
}

// Does not flush, unlike bindTexture(): flush() calls this while the queue is still full, and
// would otherwise call itself again.
void Renderer::bind(GLuint name) {
    if (m_boundTexture == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    m_boundTexture = name;
    ++m_stats.textureBinds;
}

// GL may hand out a deleted name again. If the old name stayed in m_boundTexture, bind() would
// take the new texture for bound and skip it. The flush comes first because queued draws may still
// use the texture.
void Renderer::forgetTexture(GLuint name) {
    if (!m_commands.empty()) flush();
    if (m_boundTexture == name) m_boundTexture = 0;
}

void Renderer::setBlend(BlendFunc blend) {
    if (blend == m_blend) return;
    // Opaque pictures replace what is under them: no blending, so no read of the target.
    const bool off = blend == BlendFunc::disabled(), wasOff = m_blend == BlendFunc::disabled();
    if (off && !wasOff) glDisable(GL_BLEND);
    if (!off) {
        // Blending has to be switched on after disabled() and also from the unknown state {0, 0};
        // between two blending modes only the factors change.
        if (wasOff || m_blend == BlendFunc{0, 0}) glEnable(GL_BLEND);
        glBlendFunc(blend.src, blend.dst);
    }
    m_blend = blend;
}

// Does not flush. pushTarget() and popTarget() do so beforehand, since queued draws would
// otherwise land in the new framebuffer under the new projection.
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

// Uniform values belong to a program, so each one records the projection version it last received.
// If the target changes twice while only one program draws, the other uploads once, when a run
// next needs it.
void Renderer::useProgram(int which) {
    if (m_currentProgram != which) {
        glUseProgram(m_programs[which]);
        m_currentProgram = which;
    }
    if (m_projSet[which] != m_projVersion) {
        glUniform2f(m_uProj[which], 2.0f / m_projW, 2.0f / m_projH);
        m_projSet[which] = m_projVersion;
    }
}

// Starts the target, matrix and tint stacks afresh, with the screen as the bottom target. The
// counters of the frame before stay readable in m_lastStats.
void Renderer::beginFrame(Size frame, Rect viewport, Size design, Color4F clear) {
    if (!isReady()) initGL();
    m_lastStats = m_stats;
    m_stats = {};
    m_frameSize = frame;
    m_targets.clear();
    m_matrices.assign(1, AffineTransform::identity());
    m_tints.clear();
    // The design size is stretched over the viewport, while the clip is the whole frame, so
    // drawing may reach into the borders round the viewport.
    Target screen{0,
                  {int(std::lround(viewport.origin.x)), int(std::lround(viewport.origin.y)),
                   int(std::lround(viewport.size.width)), int(std::lround(viewport.size.height))},
                  design.width, design.height, {0, 0, frame.width, frame.height}};
    m_targets.push_back(screen);
    // Comes before the clear because glClear() works on the bound framebuffer and is limited by
    // the scissor box.
    applyTarget(screen);
    glViewport(0, 0, int(frame.width), int(frame.height));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    {
        GLTimer timer(m_stats.glMs);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Puts back the screen's own viewport after the one over the whole frame.
    applyTarget(screen);
}

void Renderer::endFrame() {
    flush();
    ENGINE_CHECK_GL("Renderer::endFrame");
}

// Sends what was queued for the old target, saves its matrices and starts the new one with an
// identity matrix, so drawing there is in its own points. Each call needs its popTarget().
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
    // Matrices are saved at the depth of the target being left. Over the screen alone, below is 0
    // and the stack goes to slot 0; popTarget() is back at one target and reads slot 0. The slots
    // are kept for reuse.
    const std::size_t below = m_targets.size() - 1;
    if (m_savedMatrices.size() <= below) m_savedMatrices.resize(below + 1);
    m_savedMatrices[below] = m_matrices;
    Target t{framebuffer, {0, 0, pw, ph}, points.width, points.height, {0, 0, float(pw), float(ph)}};
    t.cells = cells;
    m_targets.push_back(t);
    m_matrices.assign(1, AffineTransform::identity());
    applyTarget(t);
}

// The flush must precede the pop, as the queued draws belong to the target being left. The bottom
// target is never popped: with fewer than two, this only flushes.
void Renderer::popTarget() {
    flush();
    if (m_targets.size() < 2) return;
    m_targets.pop_back();
    m_matrices = m_savedMatrices[m_targets.size() - 1];
    applyTarget(m_targets.back());
}

// Scales by viewport over projection and adds the viewport's origin. With a viewport 960 wide at x
// 10 and a projection 480 wide, the scale is 2 and point 5 becomes pixel 20. Without a usable
// target the rectangle comes back unchanged.
Rect Renderer::targetPixelRect(const Rect& points) const {
    if (m_targets.empty()) return points;
    const Target& t = m_targets.back();
    if (t.projW <= 0 || t.projH <= 0) return points;
    const float sx = float(t.viewport[2]) / t.projW, sy = float(t.viewport[3]) / t.projH;
    return Rect(t.viewport[0] + points.origin.x * sx, t.viewport[1] + points.origin.y * sy, points.size.width * sx,
                points.size.height * sy);
}

// The reference is to the entry on top of the stack, so read it before a target is pushed or
// popped.
const Rect& Renderer::targetDrawnBounds() const { return m_targets.empty() ? m_noBounds : m_targets.back().drawn; }
const Rect& Renderer::targetTouchedBounds() const { return m_targets.empty() ? m_noBounds : m_targets.back().touched; }

namespace {
// An empty rectangle is replaced, not merged; otherwise one at the origin would stretch the union
// to there. Uniting (0, 0, 10, 10) with (20, 0, 5, 5) gives (0, 0, 25, 10).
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

// Divides by projW and projH, so they must not be zero; accountPolygon() and flush() check them
// before they call this.
PixelSpace Renderer::Target::space() const {
    PixelSpace s;
    s.sx = float(viewport[2]) / projW, s.sy = float(viewport[3]) / projH;
    s.ox = float(viewport[0]), s.oy = float(viewport[1]);
    std::copy(clip, clip + 4, s.clip);
    return s;
}

// Returns -1 when the polygon's bounding box lies outside the clip, otherwise the pixels it fills.
// Zero also stands for "no usable target", so callers drop a draw only on a negative result. The
// points must go round the outline in order. Also widens the target's bounds and marks its cells.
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
    // A box that merely touches the clip's edge counts as outside.
    if (maxX <= cx0 || maxY <= cy0 || minX >= cx1 || minY >= cy1) return -1;
    const float area = t.space().pixelsOf(points, count);
    if (area > 0) {
        // Back in points, clipped to the target.
        const float x0 = std::max(cx0, minX), y0 = std::max(cy0, minY);
        const float x1 = std::min(cx1, maxX), y1 = std::min(cy1, maxY);
        const Rect r((x0 - ox) / sx, (y0 - oy) / sy, (x1 - x0) / sx, (y1 - y0) / sy);
        unite(t.touched, r);
        // With a source factor of GL_ZERO the draw adds nothing of its own and only scales what is
        // there. It widens the touched bounds, but not the drawn bounds, and marks no cells as
        // used.
        if (blend.src != GL_ZERO) {
            unite(t.drawn, r);
            if (t.cells) t.cells->mark(x0, y0, x1, y1, true, false);
        }
    }
    return area;
}

void Renderer::clearTarget(Color4F c) {
    // glClear() cannot be cut to a clip the way a quad's vertices can, so a clip so far kept by
    // cutting has to become a scissor box first.
    if (!m_targets.empty() && m_targets.back().cutting && !m_targets.back().clipped) scissorCuttingClip();
    flush();
    if (!m_targets.empty() && m_targets.back().cells) {
        const Target& t = m_targets.back();
        // Clearing to all zeroes leaves the cells empty; clearing to another colour, even a
        // transparent one with colour in it, marks them as holding something.
        const bool blank = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
        t.cells->mark(t.clip[0], t.clip[1], t.clip[2], t.clip[3], !blank, blank);
    }
    glClearColor(c.r, c.g, c.b, c.a);
    GLTimer timer(m_stats.glMs);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Must run before a caller reads m_vertices.size(), since it may empty the queue. With 2046
// vertices waiting, 4 more make 2050, over 2048, so the queue goes first. A larger batch is
// accepted only into an empty queue, which also keeps vertex numbers within 16 bits.
void Renderer::reserve(std::size_t count) {
    if (m_commands.empty() || m_vertices.size() + count <= kSubmitVertices) return;
    flush();
    GLTimer timer(m_stats.glMs);
    glFlush();
}

namespace {
// Needs at least one point. The result is x0, y0, x1, y1, the order the covers use.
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

// The AND of the four bytes is 255 only when each of them is 255.
bool isWhite(const Vertex& v) { return (v.r & v.g & v.b & v.a) == 255; }

// Replaces dst wherever the source is fully opaque.
bool replacesUnderOpaque(BlendFunc blend) {
    // At source alpha 1 the target's factor is 0 and either source factor is 1, so the source is
    // written unchanged.
    return blend.dst == GL_ONE_MINUS_SRC_ALPHA && (blend.src == GL_ONE || blend.src == GL_SRC_ALPHA);
}

}  // namespace

// Each entry already holds the product of those below it, so drawing looks at the top one alone.
void Renderer::pushTint(Color3B tint) {
    m_tints.push_back(m_tints.empty() ? tint : multiplyTints(m_tints.back(), tint));
}

// Tints vertices already in the queue, so it runs after they are inserted, and m_tints must not be
// empty. Returns whether the draw may keep its white flag: false once the tint has gone into the
// vertex colours.
bool Renderer::tintQueued(std::size_t first, std::size_t count, BlendFunc blend) {
    switch (tintUseFor(blend)) {
        case TintUse::kColour:
            tintVertices(&m_vertices[first], count, m_tints.back());
            return false;
        case TintUse::kNone:
            return true;
        case TintUse::kInexact:
            ++m_stats.untintableDraws;
            return true;
    }
    return true;
}

void Renderer::drawQuad(const Vertex v[4], GLuint texture, BlendFunc blend) {
    // Takes this way only for quads that add nothing of their own, in a target that tracks its
    // cells. True means the quad has been dealt with, in parts or by leaving it out.
    if (blend.src == GL_ZERO && !m_targets.empty() && m_targets.back().cells && eraseWhereUsed(v, texture, blend)) return;
    queueQuad(v, texture, blend);
}

void Renderer::drawPicture(const Vertex* quads, std::size_t quadCount, GLuint texture, BlendFunc blend,
                           const Coverage& coverage) {
    if (windowTintIsZero()) return;
    // Where the picture is fully opaque it hides what was drawn before (a quad drawn without
    // blending says so itself).
    if (coverage.upright && coverage.fullStrength && !(blend == BlendFunc::disabled()) &&
        replacesUnderOpaque(coverage.blend) && coverage.opaque)
        for (const Rect& box : *coverage.opaque) addCover(box);
    // The covers go in before the picture's own quads: a cover hides what is queued ahead of it,
    // so added later it would hide the picture itself.
    for (std::size_t q = 0; q < quadCount; ++q) drawQuad(quads + 4 * q, texture, blend);
    // Cells are marked as cleared only after the quads are queued. Marked earlier, they would look
    // empty to eraseWhereUsed(), which would then leave out the very erasing that empties them.
    if (!coverage.upright || !targetHasCells()) return;
    // A mask leaves nothing where its picture is fully transparent: outside its visible parts.
    if (coverage.blend == BlendFunc::mask() && coverage.content) addClearedOutside(coverage.drawn, *coverage.content);
    // An eraser at full strength leaves nothing where its picture is solid: the target's cells
    // there hold nothing afterwards, so the next strokes over them cost nothing.
    if (coverage.fullStrength && coverage.blend == BlendFunc::erase() && coverage.solid)
        addCleared(coverage.solid(coverage.picture));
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
    // All four corners count, as the quad may be turned; the result is its bounding box in pixels.
    for (int i = 0; i < 4; ++i) {
        x0 = std::min(x0, ox + v[i].x * sx), x1 = std::max(x1, ox + v[i].x * sx);
        y0 = std::min(y0, oy + v[i].y * sy), y1 = std::max(y1, oy + v[i].y * sy);
    }
    x0 = std::max(x0, t.clip[0]), y0 = std::max(y0, t.clip[1]);
    x1 = std::min(x1, t.clip[2]), y1 = std::min(y1, t.clip[3]);
    if (x1 <= x0 || y1 <= y0) return true;  // nothing of it is inside
    // Fills m_parts with the pixel boxes that still need erasing.
    if (!cells.erasingParts(x0, y0, x1, y1, m_parts)) return false;
    for (const Rect& part : m_parts) {
        // The clip is given in points, so the part is converted back. The whole quad is queued
        // each time, which leaves its texture coordinates as they were. It goes to queueQuad(),
        // because drawQuad() would lead back here.
        pushClip(Rect((part.minX() - ox) / sx, (part.minY() - oy) / sy, part.size.width / sx, part.size.height / sy));
        queueQuad(v, texture, blend);
        popClip();
    }
    return true;
}

// Clips, measures and appends one quad. Its index data is not stored: flush() derives it from the
// vertex position.
void Renderer::queueQuad(const Vertex quad[4], GLuint texture, BlendFunc blend) {
    if (windowTintIsZero()) return;
    const Vertex* v = quad;
    Vertex cut[4];
    // While a clip is kept by cutting, a quad that crosses it is trimmed here, which spares a
    // scissor change. If cutToClip() cannot do it, the clip becomes a scissor box.
    if (!m_targets.empty() && m_targets.back().cutting && !m_targets.back().clipped && !needsNoClip(quad, 4)) {
        if (cutToClip(quad, cut)) v = cut;
        else scissorCuttingClip();
    }
    // The last two corners are swapped: vertices are in strip order, and taken as they come the
    // outline would cross itself.
    const Vec2 outline[4] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[3].x, v[3].y}, {v[2].x, v[2].y}};
    const float pixels = accountPolygon(outline, 4, blend);
    if (pixels < 0) return;  // wholly outside the target
    reserve(4);
    DrawCommand c{uint32_t(m_vertices.size()), 4, 0, 6, texture ? texture : m_whiteTexture, blend, {}, pixels, true, false,
              isWhite(v[0]) && isWhite(v[1]) && isWhite(v[2]) && isWhite(v[3])};
    boxOf(outline, 4, c.box);
    // Without blending every pixel of the quad is replaced.
    if (blend == BlendFunc::disabled() && axisAligned(v))
        m_occlusion.add(c.box, m_commands.size());
    m_vertices.insert(m_vertices.end(), v, v + 4);
    // tintQueued() stands left of the && so that it runs for quads that are not white too; the
    // other way round, they would stay untinted.
    if (tintsWindow()) c.white = tintQueued(c.firstVertex, 4, blend) && c.white;
    m_commands.push_back(c);
}

void Renderer::drawTriangles(const Vertex* vertices, std::size_t count, const uint16_t* indices, std::size_t indexCount,
                             GLuint texture, BlendFunc blend) {
    // Batches over the 16-bit limit are dropped whole, not split.
    if (count == 0 || count > kMaxBatchVertices || indexCount < 3 || windowTintIsZero()) return;
    // Triangle lists are not cut to the clip, so one that may cross it needs the scissor box.
    if (!m_targets.empty() && m_targets.back().cutting && !m_targets.back().clipped && !needsNoClip(vertices, count))
        scissorCuttingClip();
    float pixels = 0;
    bool any = false;
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        const Vec2 tri[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        const float p = accountPolygon(tri, 3, blend);
        // Zero counts as present, so the list is dropped only when each of its triangles lies
        // outside.
        if (p >= 0) pixels += p, any = true;
    }
    if (!any) return;
    reserve(count);
    DrawCommand c{uint32_t(m_vertices.size()), uint32_t(count), uint32_t(m_indices.size()), uint32_t(indexCount),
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
    // The caller's indices count from its own first vertex and are shifted by this: with 8
    // vertices queued, index 2 becomes 10. reserve() has made sure that the sum fits.
    const uint16_t base = uint16_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + count);
    if (tintsWindow()) c.white = tintQueued(base, count, blend) && c.white;
    m_commands.push_back(c);
    for (std::size_t i = 0; i < indexCount; ++i) m_indices.push_back(uint16_t(base + indices[i]));
}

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
    // Pixel n has its centre at n + 0.5. A left edge at 10.3 gives 10, as 10.5 is inside; at 10.5
    // it gives 11, so a centre right on the edge does not count. A right edge at 20.7 gives 21,
    // the end after pixel 20.
    const float x1 = std::min(t.clip[2], std::ceil(px.maxX() - 0.5f)), y1 = std::min(t.clip[3], std::ceil(px.maxY() - 0.5f));
    if (keep.empty()) {
        cells.mark(x0, y0, x1, y1, false, true);
        return;
    }
    // What the kept rectangles cover may still hold something, so only cells outside them are
    // cleared.
    m_keptPixels.clear();
    for (const Rect& k : keep) m_keptPixels.push_back(targetPixelRect(k));
    cells.clearOutside(x0, y0, x1, y1, m_keptPixels);
}

// Records that the next draws will paint over this rectangle. The current queue length goes with
// it, so the cover applies to what is queued up to now and not to what follows.
void Renderer::addCover(const Rect& points) {
    if (points.size.width <= 0 || points.size.height <= 0 || m_targets.empty()) return;
    // Only inside the clip: what it keeps out of a picture hides nothing under it.
    float clip[4];
    m_targets.back().space().visiblePoints(clip);
    const float box[4] = {std::max(points.minX(), clip[0]), std::max(points.minY(), clip[1]),
                          std::min(points.maxX(), clip[2]), std::min(points.maxY(), clip[3])};
    if (box[2] <= box[0] || box[3] <= box[1]) return;
    m_occlusion.add(box, m_commands.size());
}

// Sends the queue in its order and empties it. Covers come first, since they can hide draws, cut
// quads and add vertices; only then can the index source, the runs and the upload size be settled.
void Renderer::flush() {
    if (m_commands.empty()) {
        m_vertices.clear();
        m_indices.clear();
        // Covers count positions in the present queue, so they must not survive into the next one.
        m_occlusion.clear();
        return;
    }
    if (!isReady()) initGL();
    if (!m_occlusion.empty() && !m_targets.empty() && m_targets.back().projW > 0 && m_targets.back().projH > 0)
        m_occlusion.apply(m_commands, m_vertices, m_targets.back().space());
    // A queue of quads alone uses the quad indices made once; hidden quads' vertices are
    // squeezed out. Otherwise the indices are gathered here, leaving out what is hidden.
    bool onlyQuads = true;
    // A quad cut into several pieces has more than four vertices and so needs gathered indices;
    // one trimmed to a single piece still fits the ready-made ones.
    for (const DrawCommand& c : m_commands)
        if (!c.hidden && (!c.quad || c.vertexCount != 4)) {
            onlyQuads = false;
            break;
        }
    // Neighbours that share texture and blending go in one draw call.
    m_runs.clear();
    m_sendIndices.clear();
    uint32_t vertexWrite = 0;
    for (const DrawCommand& c : m_commands) {
        if (c.hidden) continue;
        uint32_t first = 0;
        if (onlyQuads) {
            // Moves visible quads down over the gaps so they match the ready-made indices. With
            // the second of three quads hidden, the third moves from vertex 8 to 4 and its indices
            // start at 6. The write position never passes the read position, so no unsent quad is
            // overwritten.
            if (vertexWrite != c.firstVertex)
                std::memmove(&m_vertices[vertexWrite], &m_vertices[c.firstVertex], 4 * sizeof(Vertex));
            first = vertexWrite / 4 * 6;
            vertexWrite += 4;
        } else {
            // Gathered indices name vertices where they already lie, so nothing is moved and the
            // whole vertex list is uploaded.
            first = uint32_t(m_sendIndices.size());
            if (c.quad) {
                // A quad the covers cut comes in pieces, four vertices each.
                for (uint32_t q = 0; q < c.vertexCount; q += 4) {
                    uint16_t six[6];
                    quadIndices(uint16_t(c.firstVertex + q), six);
                    m_sendIndices.insert(m_sendIndices.end(), six, six + 6);
                }
            } else {
                m_sendIndices.insert(m_sendIndices.end(), m_indices.begin() + c.firstIndex,
                                     m_indices.begin() + c.firstIndex + c.indexCount);
            }
        }
        // Only neighbours are joined, because overlapping draws must keep their order. Hidden
        // draws take no indices, so a run stays one unbroken range and grows by its count alone.
        if (m_runs.empty() || m_runs.back().texture != c.texture || !(m_runs.back().blend == c.blend))
            m_runs.push_back({c.texture, c.blend, first, 0, true});
        m_runs.back().indexCount += c.indexCount;
        // One draw that is not white puts the whole run on the modulating program.
        m_runs.back().white = m_runs.back().white && c.white;
        m_stats.pixelsFilled += c.pixels;
        if (m_drawLog) m_drawLog->push_back({c.texture, c.pixels, int(m_targets.size()) - 1});
    }
    if (!m_runs.empty()) {
        // Buffers are used in turn, so new data does not go straight into the one the GPU may
        // still be reading for the last flush.
        const int k = m_nextBuffer;
        m_nextBuffer = (m_nextBuffer + 1) % kBuffers;
        const std::size_t vertexCount = onlyQuads ? vertexWrite : m_vertices.size();
        glBindBuffer(GL_ARRAY_BUFFER, m_vbos[k]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
        // An attribute pointer refers to the buffer bound when it is set, so the three are set
        // again after each change of buffer.
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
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
            // The offset is in bytes: a run that starts at index 6 begins at byte 12.
            glDrawElements(GL_TRIANGLES, GLsizei(run.indexCount), GL_UNSIGNED_SHORT,
                           (void*)(std::size_t(run.firstIndex) * sizeof(uint16_t)));
            ++m_stats.drawCalls;
        }
    }
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_occlusion.clear();
    ENGINE_CHECK_GL("Renderer::flush");
}

bool Renderer::copyTargetTo(GLuint texture, int w, int h) {
    flush();
    if (!texture || w <= 0 || h <= 0) return false;
    // Bound after the flush, which binds the textures of its own runs.
    bind(texture);
    // Old errors are drained first, so the result below tells of this copy alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A texture takes from a framebuffer only the channels it has: a window without alpha
    // gives an RGB picture.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    {
        GLTimer timer(m_stats.glMs);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, alphaBits > 0 ? GL_RGBA : GL_RGB, 0, 0, w, h, 0);
    }
    return glGetError() == GL_NO_ERROR;
}

// Flushes first, so what is queued is in the picture. Returns four bytes a pixel, with rows from
// the bottom up as GL gives them; the buffer starts as zeroes, which remain if the read fails.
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

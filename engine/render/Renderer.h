#pragma once
// The sprite batcher and GL state. Nodes hand it vertices already transformed into the
// current target's point space; consecutive draws that share texture and blend function go
// to the GPU in one draw call.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/DrawQueue.h"
#include "engine/render/GL.h"
#include "engine/render/Occlusion.h"
#include "engine/render/TargetCells.h"

namespace engine {

struct Coverage;

class Renderer {
public:
    static Renderer& instance();

    // Creates shaders and buffers in the current GL context. Safe to call again after a loss.
    void initGL();
    bool isReady() const { return m_programs[kModulate] != 0; }
    // The context is gone: forget every GL name without calling GL.
    void invalidateGL();

    // The screen: viewport in frame pixels (lower-left origin), projection over the design size.
    void beginFrame(Size framePixels, Rect viewport, Size designSize, Color4F clear = {0, 0, 0, 1});
    void endFrame();

    // Render targets (render textures). The matrix stack restarts at identity inside, so a
    // node visited there uses its own node-to-parent transform only. With cells, the renderer
    // keeps them up to date and leaves erasing out where they say nothing is.
    void pushTarget(GLuint framebuffer, int pixelsWide, int pixelsHigh, Size pointsSize, TargetCells* cells = nullptr);
    void popTarget();
    int targetDepth() const { return int(m_targets.size()); }
    void clearTarget(Color4F color);
    // Framebuffer pixels of the current target covered by a rectangle of its point space (scissor boxes).
    Rect targetPixelRect(const Rect& points) const;

    // Tint: multiplies the colour of what is drawn to the window (never into a render texture
    // while it is the target) until popTint, on top of the tint already set; white leaves it.
    // Under a tint of zero nothing reaches the window: for where it is black already (the
    // middle of a fade), while what is drawn into pictures still is.
    void pushTint(Color3B tint);
    void popTint() { if (!m_tints.empty()) m_tints.pop_back(); }
    Color3B currentTint() const { return m_tints.empty() ? colors::white : m_tints.back(); }

    // Model-view stack (2D affine).
    const AffineTransform& currentTransform() const { return m_matrices.back(); }
    void pushTransform(const AffineTransform& m) { m_matrices.push_back(m); }
    void popTransform() { m_matrices.pop_back(); }

    // Queues one quad: v[0] bottom-left, v[1] bottom-right, v[2] top-left, v[3] top-right.
    // A quad drawn without blending hides what was queued under it before.
    void drawQuad(const Vertex v[4], GLuint texture, BlendFunc blend);
    // Queues triangles; texture 0 draws flat colour.
    void drawTriangles(const Vertex* vertices, std::size_t count, const uint16_t* indices, std::size_t indexCount,
                       GLuint texture, BlendFunc blend);
    // Queues a picture's quads (four vertices each, as drawQuad's) with what the picture leaves
    // in the target: the renderer leaves out what it hides and keeps the target's cells right.
    void drawPicture(const Vertex* quads, std::size_t quadCount, GLuint texture, BlendFunc blend,
                     const Coverage& coverage);
    // The current target keeps cells (see TargetCells).
    bool targetHasCells() const { return !m_targets.empty() && m_targets.back().cells; }
    // Sends everything queued (the queue is also sent when the target, the clip or a
    // texture's pixels change).
    void flush();

    // Binds a texture on unit 0, skipping redundant binds (textures use it while uploading).
    void bindTexture(GLuint name);
    void forgetTexture(GLuint name);
    // Copies the lower-left w × h pixels of the current target into a texture made that size
    // (what is queued is sent first): a picture of what is drawn so far. Where the target keeps
    // no alpha the texture is opaque. False when GL refuses.
    bool copyTargetTo(GLuint texture, int pixelsWide, int pixelsHigh);
    // Reads the current target: RGBA8, rows bottom to top.
    std::vector<uint8_t> readPixels(int x, int y, int w, int h);

    // Per-frame counters for tests, benchmarks and the frame statistics. Pixels are the areas
    // of the queued quads and triangles in their target's pixels, clipped to the target.
    struct FrameStats {
        unsigned drawCalls = 0;
        unsigned textureBinds = 0;
        double pixelsFilled = 0;
        // Time spent inside the GL calls that make a driver do the work it queued (draws,
        // clears, target switches): a software rasteriser fills pixels there.
        double glMs = 0;
        // Draws to the window under a tint whose blending reads the window's colour so that no
        // tint of theirs darkens them exactly (Tint.h): whoever tints falls back to a dark layer.
        unsigned untintableDraws = 0;
    };
    const FrameStats& lastFrameStats() const { return m_lastStats; }
    const FrameStats& thisFrameStats() const { return m_stats; }
    unsigned drawCallsLastFrame() const { return m_lastStats.drawCalls; }
    unsigned drawCallsThisFrame() const { return m_stats.drawCalls; }
    // One draw as sent: its texture, the pixels it filled and the target it went to (0 the
    // screen, 1 a render texture pushed on it, ...). Kept only while a log is set.
    struct SentDraw {
        GLuint texture;
        float pixels;
        int target;
    };
    // Keeps every draw sent from now on in `log` (null stops): tools that ask where a frame's
    // pixels go.
    void setDrawLog(std::vector<SentDraw>* log) { m_drawLog = log; }
    // Window pixels of the last frame begun (overdraw is pixelsFilled over this).
    double framePixels() const { return double(m_frameSize.width) * double(m_frameSize.height); }

    // Bounds, in the current target's points, of what was drawn into it since it was pushed
    // (erasing and masking draws excluded: they add nothing). Empty when nothing was drawn.
    const Rect& targetDrawnBounds() const;
    // The same including erasing and masking: every point whose pixels may have changed.
    const Rect& targetTouchedBounds() const;
    // Keeps drawing (and clearing) of the current target inside a rectangle of its points
    // (scissor box, to the nearest pixel, within any clip already set) until popClip() or the
    // target is popped; quads outside it are dropped and count no pixels.
    void pushClip(const Rect& points);
    // The same without sending what is queued: upright quads of one colour are cut to the
    // rectangle as they come, so a picture inside it (a scrolled list) still hides what was
    // drawn under it before. Anything else drawn inside sends the queue and takes a scissor box.
    void pushCutClip(const Rect& points);
    void popClip();

private:
    Renderer();
    struct Target {
        GLuint framebuffer;
        int viewport[4];
        float projW, projH;
        float clip[4] = {0, 0, 0, 0};  // x0, y0, x1, y1: the target's pixels a quad can cover
        bool clipped = false;          // a scissor box keeps drawing inside clip
        bool cutting = false;          // quads are cut to clip as they are queued (no scissor box)
        Rect drawn{}, touched{};
        struct SavedClip {
            float clip[4];
            bool clipped, cutting;
        };
        SavedClip saved[8] = {};  // clips pushed on this target (deeper ones are not undone)
        int savedCount = 0;
        TargetCells* cells = nullptr;
        PixelSpace space() const;
    };
    // What is drawn next replaces every pixel of a rectangle (current target's points): what
    // queued before lies wholly under it is not drawn, and quads reaching under it along a
    // whole side are cut back to its edge.
    void addCover(const Rect& points);
    // The draw just queued leaves every pixel of a rectangle (current target's points) fully
    // transparent: its cells hold nothing now (within the clip).
    void addCleared(const Rect& points);
    // The same for the part of `points` outside every rectangle of `keep`.
    void addClearedOutside(const Rect& points, const std::vector<Rect>& keep);
    void queueQuad(const Vertex v[4], GLuint texture, BlendFunc blend);
    // The tint applies now (drawing to the window under one) / is zero there.
    bool tintsWindow() const { return m_targets.size() == 1 && !m_tints.empty() && !(m_tints.back() == colors::white); }
    bool windowTintIsZero() const { return tintsWindow() && m_tints.back() == colors::black; }
    // Tints the vertices just queued for a draw with this blending; false when their colour changed.
    bool tintQueued(std::size_t first, std::size_t count, BlendFunc blend);
    bool eraseWhereUsed(const Vertex v[4], GLuint texture, BlendFunc blend);
    void applyClip(const Target& t);
    void saveClip(Target& t);
    // Inside a cutting clip: the queue goes out and a scissor box takes over from here.
    void scissorCuttingClip();
    // Vertices (current target's points) that need no clipping by the current clip: wholly
    // inside it, or wholly outside (left out when queued).
    bool needsNoClip(const Vertex* v, std::size_t count) const;
    // Cuts a quad to a cutting clip; false when it cannot be (not upright, or shaded across).
    bool cutToClip(const Vertex in[4], Vertex out[4]) const;
    // The pixels of the current target a polygon in its points covers (clipped), growing the
    // target's drawn bounds; negative when it lies wholly outside.
    float accountPolygon(const Vec2* points, int count, BlendFunc blend);
    void applyTarget(const Target& t);
    void setBlend(BlendFunc blend);
    void bind(GLuint name);
    void reserve(std::size_t vertices);
    void useProgram(int which);

    struct Run {
        GLuint texture;
        BlendFunc blend;
        uint32_t firstIndex, indexCount;
        bool white;
    };
    // What is queued: draws in order, each with its box (current target's points) and pixels.
    std::vector<DrawCommand> m_commands;
    Occlusion m_occlusion;
    std::vector<Run> m_runs;
    std::vector<Rect> m_parts;       // an erasing quad's parts over used cells, in target pixels
    std::vector<Rect> m_keptPixels;  // addClearedOutside's kept rectangles in target pixels

    // Two programs: texture times vertex colour, and the texture alone (for runs drawn in
    // opaque white, most sprites: a software rasteriser fills those faster).
    static constexpr int kModulate = 0, kPlain = 1;
    GLuint m_programs[2] = {};
    GLint m_uProj[2] = {-1, -1};
    unsigned m_projSet[2] = {0, 0};  // which projection each program was last given
    unsigned m_projVersion = 1;
    int m_currentProgram = -1;
    // Indices of consecutive quads, made once: a queue of quads uploads only its vertices.
    GLuint m_quadIndices = 0;
    // A few vertex buffers in turn: refilling the one a queued draw still reads would make the
    // driver wait for that draw.
    static constexpr int kBuffers = 4;
    GLuint m_vbos[kBuffers] = {}, m_ibos[kBuffers] = {};
    int m_nextBuffer = 0;
    GLuint m_whiteTexture = 0;
    GLuint m_boundTexture = 0;
    BlendFunc m_blend{0, 0};

    std::vector<Target> m_targets;
    std::vector<AffineTransform> m_matrices{AffineTransform::identity()};
    std::vector<Color3B> m_tints;  // each the product of those under it
    // The matrix stack of each target below the current one; kept between frames, so pushing
    // a target allocates nothing once it has been done.
    std::vector<std::vector<AffineTransform>> m_savedMatrices;
    float m_projW = 1, m_projH = 1;

    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;      // drawTriangles' indices, already offset
    std::vector<uint16_t> m_sendIndices;  // a mixed queue's indices as sent
    FrameStats m_stats, m_lastStats;
    std::vector<SentDraw>* m_drawLog = nullptr;
    Size m_frameSize;
    Rect m_noBounds;
    bool m_scissorOn = false;
};

}  // namespace engine

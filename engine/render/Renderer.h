#pragma once
// The sprite batcher and GL state. Nodes hand it vertices already transformed into the
// current target's point space; consecutive draws that share texture and blend function go
// to the GPU in one draw call.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/GL.h"

namespace engine {

struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;  // premultiplied colour
};

class Renderer {
public:
    static Renderer& instance();

    // Creates shaders and buffers in the current GL context. Safe to call again after a loss.
    void initGL();
    bool isReady() const { return m_program != 0; }
    // The context is gone: forget every GL name without calling GL.
    void invalidateGL();

    // The screen: viewport in frame pixels (lower-left origin), projection over the design size.
    void beginFrame(Size framePixels, Rect viewport, Size designSize, Color4F clear = {0, 0, 0, 1});
    void endFrame();

    // Render targets (render textures). The matrix stack restarts at identity inside, so a
    // node visited there uses its own node-to-parent transform only.
    void pushTarget(GLuint framebuffer, int pixelsWide, int pixelsHigh, Size pointsSize);
    void popTarget();
    int targetDepth() const { return int(m_targets.size()); }
    void clearTarget(Color4F color);
    // Framebuffer pixels of the current target covered by a rectangle of its point space (scissor boxes).
    Rect targetPixelRect(const Rect& points) const;

    // Model-view stack (2D affine).
    const AffineTransform& currentTransform() const { return m_matrices.back(); }
    void pushTransform(const AffineTransform& m) { m_matrices.push_back(m); }
    void popTransform() { m_matrices.pop_back(); }

    // Queues one quad: v[0] bottom-left, v[1] bottom-right, v[2] top-left, v[3] top-right.
    void drawQuad(const Vertex v[4], GLuint texture, BlendFunc blend);
    // Queues triangles; texture 0 draws flat colour.
    void drawTriangles(const Vertex* vertices, std::size_t count, const uint16_t* indices, std::size_t indexCount,
                       GLuint texture, BlendFunc blend);
    void flush();

    // Binds a texture on unit 0, skipping redundant binds (textures use it while uploading).
    void bindTexture(GLuint name);
    void forgetTexture(GLuint name);
    // Reads the current target: RGBA8, rows bottom to top.
    std::vector<uint8_t> readPixels(int x, int y, int w, int h);

    // Per-frame counters for tests and benchmarks.
    unsigned drawCallsLastFrame() const { return m_drawCallsLastFrame; }
    unsigned drawCallsThisFrame() const { return m_drawCalls; }

private:
    Renderer();
    struct Target {
        GLuint framebuffer;
        int viewport[4];
        float projW, projH;
        std::vector<AffineTransform> matrices;
    };
    void applyTarget(const Target& t);
    void setBlend(BlendFunc blend);
    void reserveBatch(GLuint texture, BlendFunc blend, std::size_t vertices);

    GLuint m_program = 0;
    GLint m_uProj = -1, m_uTex = -1;
    GLuint m_vbo = 0, m_ibo = 0;
    GLuint m_whiteTexture = 0;
    GLuint m_boundTexture = 0;
    BlendFunc m_blend{0, 0};

    std::vector<Target> m_targets;
    std::vector<AffineTransform> m_matrices{AffineTransform::identity()};
    float m_projW = 1, m_projH = 1;

    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    GLuint m_batchTexture = 0;
    BlendFunc m_batchBlend;
    unsigned m_drawCalls = 0, m_drawCallsLastFrame = 0;
};

}  // namespace engine

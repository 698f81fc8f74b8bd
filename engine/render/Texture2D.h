#pragma once
// A GL texture with premultiplied alpha. It remembers where its pixels came from (a file, a
// copy in memory, or a render target) so it can be rebuilt after the GL context is lost.
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // Uploads the image (premultiplying a copy when needed). sourcePath, when given, is re-read
    // after a context loss; otherwise the pixels are kept in memory for that. scale is the
    // image's pixels per point: a 3x picture of 300 pixels is 100 points wide.
    bool initWithImage(const Image* image, const std::string& sourcePath = "", float scale = 1);
    // An empty RGBA texture for a render target; its owner restores its contents.
    bool initAsRenderTarget(int pixelsWide, int pixelsHigh, Size contentSize);

    GLuint getName() const { return m_name; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    // Size in points (pixels / content scale).
    Size getContentSize() const { return m_contentSize; }
    // Pixels per point.
    float getContentScale() const { return m_contentSize.width > 0 ? m_pixelsWide / m_contentSize.width : 1; }
    const std::string& getPath() const { return m_path; }
    bool isRenderTarget() const { return m_renderTarget; }
    // Every pixel fully opaque (pictures only): it can be drawn without blending.
    bool isOpaque() const { return m_opaque; }
    // For a picture with transparent parts (texture points, y down): rectangles outside which
    // every pixel samples as fully transparent (large pictures only), and rectangles inside
    // which every pixel samples as fully opaque (the largest few; also for smaller pictures, a
    // card in a list). Both empty when not known.
    const std::vector<Rect>& contentRects() const { return m_contentRects; }
    const std::vector<Rect>& opaqueRects() const { return m_opaqueRects; }
    // Pictures smaller than this square (points) are not looked at: too small to hide enough.
    static constexpr float kLeastCoverPoints = 40;
    // A render target's owner says where it is fully opaque now (the same points); its
    // RenderTexture forgets them when it is next drawn into.
    void setKnownOpaqueRects(const std::vector<Rect>& rects) {
        if (m_renderTarget) m_opaqueRects = rects;
    }
    // A render target's content rectangles from its cells (TargetCells): the blocks of a fixed
    // grid that reach a used cell or its neighbour (linear sampling reads past what was drawn).
    static void contentFromCells(const struct TargetCells& cells, float pixelsPerPoint, Size contentSize,
                                 std::vector<Rect>& out);
    // For RGBA rows of w x h pixels, looked at in cells of `cell` pixels: rectangles outside
    // which every pixel is fully transparent, and the largest few inside which every pixel is
    // fully opaque, in cells (rows in the order given), as contentRects() and opaqueRects() are
    // found (the last cells may reach past the edge).
    static void findCellRects(const std::vector<uint8_t>& rgba, int w, int h, int cell, std::vector<Rect>& content,
                               std::vector<Rect>& opaque);
    // The largest rectangles of cells where flag (cols x rows, row by row) is set, one after
    // another (each the largest of what the ones before left), at most `most`, none under four
    // cells; in cells. Where a rounded shape is opaque, a few large ones say more than its rows.
    static std::vector<Rect> largestCellRects(std::vector<uint8_t> flag, int cols, int rows, int most);
    // Swaps in a render target's content rectangles while its owner draws it (and back after).
    void swapContentRects(std::vector<Rect>& rects) {
        if (m_renderTarget) m_contentRects.swap(rects);
    }
    // A rectangle (texture points, y down) inside which every pixel samples as fully opaque:
    // the picture's whole when opaque, the largest opaque rectangle of a large picture, and for
    // a small one the largest that grows from its middle (a brush's solid core). Empty when
    // there is none. Small pictures are read back from GL on first use.
    const Rect& solidRect();
    // Nearest-neighbour sampling (crisp pixels) or linear (smooth, the default).
    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    // Replaces all pixels (premultiplied RGBA, rows as GL stores them).
    bool uploadPixels(const uint8_t* premultipliedRgba) { return upload(premultipliedRgba); }
    // The GL object is gone (context loss): forget it without calling GL.
    void invalidate() { m_name = 0; }
    // Recreates the GL object from the remembered source. Returns false if the file is gone.
    bool reload();

    // The largest width or height, in pixels, a texture may have on this GL (asked once).
    static int maxSize();

    // Every texture alive, for reload after a context loss.
    static const std::vector<Texture2D*>& allTextures();
    // The GL memory of every texture alive (RGBA8), in bytes.
    static std::size_t totalBytes();

private:
    bool upload(const uint8_t* premultipliedRgba);
    // Transparent pixels, without a copy of the whole texture to upload.
    bool uploadBlank();
    void findContent(const std::vector<uint8_t>& rgba, float scale);

    GLuint m_name = 0;
    int m_pixelsWide = 0, m_pixelsHigh = 0;
    Size m_contentSize;
    std::string m_path;
    std::vector<uint8_t> m_keptPixels;  // only for textures without a file
    bool m_renderTarget = false;
    bool m_linear = true;
    bool m_opaque = false;
    std::vector<Rect> m_contentRects, m_opaqueRects;
    Rect m_solidRect;
    bool m_solidKnown = false;
};

}  // namespace engine

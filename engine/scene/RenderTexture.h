#pragma once
// An offscreen picture to draw into (a framebuffer object). Between begin() and end() a node's
// visit() uses its own node-to-parent transform only, so point (x, y) of its parent's space
// lands on point (x, y) of the texture. On screen a w × h render texture covers
// (−w/2 … w/2, −h/2 … h/2) around its position.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Image;

class RenderTexture : public Node {
public:
    // width × height points at pixelScale pixels a point; 0 takes the director's density, so
    // paint is as sharp as the screen.
    static RenderTexture* create(int width, int height, float pixelScale = 0);
    using Node::init;
    bool init(int width, int height, float pixelScale);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Clears only a rectangle of the texture's points and keeps everything drawn until end()
    // inside it: the rest of the picture stays as it was (a re-bake of what changed).
    void beginWithClear(float r, float g, float b, float a, const Rect& region);
    void end();
    // Clears to the colour now (outside begin/end).
    void clear(float r, float g, float b, float a);

    // The sprite that shows the texture (flipped, since GL rows run bottom to top).
    Sprite* getSprite() const { return m_sprite.get(); }
    Texture2D* getTexture() const { return m_texture.get(); }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    float getPixelScale() const { return float(m_pixelsWide) / float(m_width); }

    // A copy of the contents, rows top to bottom, premultiplied alpha (autoreleased).
    Image* newImage() const;
    // Raw RGBA8 rows bottom to top, premultiplied: what tests and benchmarks read.
    std::vector<uint8_t> readPixels() const;
    // The same for a rectangle of the texture's pixels (clamped to the texture).
    std::vector<uint8_t> readPixels(int x, int y, int w, int h) const;
    // Writes a PNG; a relative path goes into the writable directory.
    bool saveToFile(const std::string& path, bool withAlpha = false) const;

    // Context loss: keep every render texture's pixels in memory, then rebuild and refill them.
    static void snapshotAll();
    static void restoreAll();
    // Where a context can be lost with no warning to snapshot first (a browser's WebGL): copies
    // the pixels each render texture changed since the last call into memory, where restoreAll
    // finds them. Reads back only what changed; call it at quiet moments (a stroke's end).
    static void keepChangedPixels();
    // Memory the copies kept for a context loss hold now (none once restored), in bytes.
    static std::size_t savedBytes();
    static std::size_t liveCount();
    // For a picture its owner can draw again (a baked backdrop): no copy of it is kept for a
    // context loss (snapshotAll and keepChangedPixels skip it); after restoreAll it comes back
    // blank and wasLost() says so until the owner calls setRedrawn().
    void setRedrawnByOwner(bool on) { m_redrawnByOwner = on; }
    bool wasLost() const { return m_lost; }
    void setRedrawn() { m_lost = false; }
    // A new window density: every render texture made at the director's density is made again
    // at `density` from what it held (resampled, so earlier work may look soft; what is drawn
    // next is sharp). Those made at a fixed scale keep it.
    static void followDensity(int density);
    // Makes the texture again at pixelScale pixels a point, its picture resampled into it.
    // The texture and sprite objects stay the same, so whoever shows them goes on showing them.
    bool setPixelScale(float pixelScale);

    // The part that can hold pixels, in the texture's points (origin bottom-left): what was
    // drawn since the last clear to transparent. Empty means blank; only this part is drawn.
    const Rect& getUsedRect() const { return m_used; }
    // The owner knows nothing drawn into the texture ever leaves pixels outside these rectangles
    // of its points (a layer masked to a shape): only they are shown, each block of cells cut
    // back to the part of them it holds. Empty: no limit.
    void setShownLimit(std::vector<Rect> points);
    bool isBlank() const { return m_used.size.width <= 0 || m_used.size.height <= 0; }
    // Every point changed (drawn, erased or cleared) since resetChangedRect(), texture points.
    const Rect& getChangedRect() const { return m_changed; }
    void resetChangedRect() { m_changed = Rect(); }
    // Counts a rectangle as changed without drawing (work that is still to be redone there).
    void markChanged(const Rect& r) { unite(m_changed, r); }
    // Grows each time the picture is drawn into or cleared: whoever keeps a copy of how it
    // looked knows it may look otherwise now.
    unsigned drawingCount() const { return m_drawings; }

    // Where the owner knows every pixel is fully opaque now (the texture's points, origin
    // bottom-left, inside its pixels' grid): shown at full opacity the picture hides what was
    // drawn under it there. Forgotten when anything is next drawn into it or it is resized.
    void setOpaqueRects(const std::vector<Rect>& rects);

    // Where the owner knows the picture can hold pixels, however it was drawn (its points,
    // origin bottom-left; rectangles that do not overlap): only they are shown, in those pieces,
    // instead of its used cells. Empty: the cells again.
    void setShownParts(const std::vector<Rect>& parts) { m_shownParts = parts; }

    void draw() override;

private:
    void addUsed(const Rect& r);
    static Rect intersection(const Rect& a, const Rect& b);
    // Cuts the content blocks back to the shown limit.
    void limitContent();
    static void unite(Rect& into, const Rect& r);
    void createFramebuffer();

    int m_width = 0, m_height = 0;
    int m_pixelsWide = 0, m_pixelsHigh = 0;
    GLuint m_framebuffer = 0;
    RefPtr<Texture2D> m_texture;
    RefPtr<Sprite> m_sprite;
    std::vector<uint8_t> m_snapshot;
    // The copy keepChangedPixels keeps (rows bottom to top), and what changed since it was made.
    std::vector<uint8_t> m_kept;
    Rect m_unkept;
    int m_beginDepth = 0;
    unsigned m_drawings = 0;
    bool m_followsDensity = false;
    bool m_redrawnByOwner = false;
    bool m_lost = false;
    Rect m_used;
    std::vector<Rect> m_limit;
    Rect m_limitBox;
    Rect m_changed;
    // What may hold pixels, cell by cell: erasing skips the rest.
    TargetCells m_cells;
    // The cells' parts that hold something, in the texture's points, as of m_contentVersion.
    std::vector<Rect> m_content;
    unsigned m_contentVersion = ~0u;
    std::vector<Rect> m_shownParts;
};

}  // namespace engine

/*
 * Works out the strip's place from the frame size given on each call and paints it with scissored
 * clears, so there is no geometry to keep and nothing to refresh after a resize.
 */
#include "hosts/desktop/BannerStrip.h"

#include <algorithm>

#include "engine/render/GL.h"

engine::Rect BannerStrip::rect(int frameWidth, int frameHeight) const {
    // Both sides scale with the width, which keeps the shape: a frame 960 wide gets a strip 640 ×
    // 100 at x 160, whatever its height.
    const float w = frameWidth * (320.0f / 480.0f);
    const float h = frameWidth * (50.0f / 480.0f);
    const float x = (frameWidth - w) * 0.5f;
    const float y = m_atBottom ? 0.0f : frameHeight - h;
    return engine::Rect(x, y, w, h);
}

void BannerStrip::draw(int frameWidth, int frameHeight) const {
    if (!isShown()) return;
    const engine::Rect r = rect(frameWidth, frameHeight);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    // glClear fills the whole target unless the scissor test limits it, so the test must be on for
    // both fills.
    glEnable(GL_SCISSOR_TEST);
    auto fill = [](float x, float y, float w, float h, float red, float green, float blue) {
        glScissor(GLint(x), GLint(y), GLsizei(w), GLsizei(h));
        glClearColor(red, green, blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // At least one pixel, so a tiny frame still shows an edge; a strip 100 high gets 6. The second
    // fill leaves just this rim of the first.
    const float border = std::max(1.0f, r.size.height * 0.06f);
    fill(r.origin.x, r.origin.y, r.size.width, r.size.height, 0.25f, 0.25f, 0.3f);
    fill(r.origin.x + border, r.origin.y + border, r.size.width - 2 * border, r.size.height - 2 * border, 0.98f,
         0.85f, 0.3f);
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

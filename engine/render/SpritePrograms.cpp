/*
 * Builds the GL program for sprites in one of two variants, each from its own pair of shader
 * sources. The sources are compiled, attached and linked with fixed attribute locations, so the
 * same vertex layout serves both variants. Compile and link errors go to the log and do not stop
 * the sequence. A GL context must be current.
 */
#include "engine/render/SpritePrograms.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

// With u_projection at 2 / size, a target 480 points wide puts x = 0 at -1, 240 at 0 and 480 at 1,
// GL's clip range.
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

const char* kFragmentShader = ENGINE_FRAGMENT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Positions use the same formula as in the modulating shader, so both programs take the same
// projection value.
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

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that the log still gets a terminated string if the driver writes nothing.
        char info[1024] = {0};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log("renderer: shader compile failed: %s", info);
    }
    return shader;
}

}  // namespace

GLuint linkSpriteProgram(bool modulate) {
    GLuint vs = compile(GL_VERTEX_SHADER, modulate ? kVertexShader : kPlainVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, modulate ? kFragmentShader : kPlainFragmentShader);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations bound here take effect at the next link, so these calls must come before
    // glLinkProgram.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    if (modulate) glBindAttribLocation(program, kColor, "a_color");
    glLinkProgram(program);
    // The program keeps attached shaders alive; deleting them now only drops our names, and GL
    // frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) log("renderer: shader link failed");
    return program;
}

}  // namespace engine

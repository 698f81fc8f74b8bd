/*
 * Reports pending GL errors and looks up extension names in the current context's space-separated
 * list.
 */
#include "engine/render/GL.h"

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void checkGLError(const char* where) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) log("GL error 0x%04x at %s", e, where);
}

bool glHasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name || !*name) return false;
    const std::size_t len = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)); p += len) {
        // The match must be a whole word, since one extension's name can be the beginning of
        // another's; otherwise the search goes on.
        bool startOk = p == all || p[-1] == ' ';
        bool endOk = p[len] == ' ' || p[len] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

}  // namespace engine

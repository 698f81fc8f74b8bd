#pragma once
// OpenGL ES 2.0 and a debug-build error check around GL calls.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace engine {

// Logs any pending GL error with the place it was found; compiled out of release builds.
void checkGLError(const char* where);

// True when the current context lists the extension (e.g. "GL_IMG_texture_compression_pvrtc").
bool glHasExtension(const char* name);
// The PVRTC texture-compression query the game uses to decide whether pictures can be saved.
inline bool supportsPVRTC() { return glHasExtension("GL_IMG_texture_compression_pvrtc"); }

}  // namespace engine

#if defined(ENGINE_GL_CHECK)
#define ENGINE_CHECK_GL(where) ::engine::checkGLError(where)
#else
#define ENGINE_CHECK_GL(where) ((void)0)
#endif

#pragma once
// OpenGL entry points. Linux's libGL exports the 3.3 core ones directly, so no loader keeps a table of
// function pointers; the browser build draws with WebGL2, which Emscripten offers as OpenGL ES 3.0.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

#pragma once
// OpenGL 3.3 core entry points. Linux's libGL exports them directly, so no loader keeps a table of
// function pointers; a browser build includes <GLES3/gl3.h> here instead.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

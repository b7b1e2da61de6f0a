// The OpenGL 3.3 core entry points, called directly (libOpenGL through glvnd, so the same code
// runs inside Qt's GLX context and under EGL). Include this rather than any other GL header.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

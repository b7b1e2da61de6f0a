/*
 * Turns Direct3D 9 conventions into the GL state and values that give the same picture.
 * SetUpDepthRange has to run first on the current context, because its answer tells DepthRemapGlsl
 * what the vertex shader must add. The cull, swizzle and colour mask setters change GL state that
 * lasts until it is set again, so they too need a current context. The rectangle, row and colour
 * conversions are plain arithmetic and need none.
 */
#include "platform/d3d9/gl/d3d_gl_differences.h"

#include <algorithm>
#include <cstring>

namespace qrx::gl {

namespace {

// Core profiles dropped the single extension string, so names are fetched by index and compared
// whole.
bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (ext != nullptr && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

}  // namespace

DepthRange SetUpDepthRange(bool allowClipControl) {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Clip control is core from 4.5, so the extension need not be listed there; 4.4 must list it.
  const bool core45 = major > 4 || (major == 4 && minor >= 5);
  if (allowClipControl && (core45 || HasExtension("GL_ARB_clip_control"))) {
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    return DepthRange::kClipControl;
  }
  return DepthRange::kShaderRemap;
}

const char* DepthRemapGlsl(DepthRange range) {
  // With w = 1, z of 0, 0.5 and 1 becomes -1, 0 and 1.
  return range == DepthRange::kShaderRemap ? "gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;"
                                           : "";
}

void ApplyCullMode(DWORD d3dCull) {
  switch (d3dCull) {
    case D3DCULL_NONE:
      glDisable(GL_CULL_FACE);
      return;
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      return;
    case D3DCULL_CCW:
    // Unknown values, 0 included, act as Direct3D's default.
    default:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      return;
  }
}

void UploadMatrix4(GLint location, const D3DMATRIX& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}

void UploadMatrix3(GLint location, const float (&m)[3][3]) {
  glUniformMatrix3fv(location, 1, GL_FALSE, &m[0][0]);
}

GlRect FromTopLeft(LONG left, LONG top, LONG right, LONG bottom, int targetHeight) {
  // In a target 600 high, top 10 and bottom 110 give y = 490 and height 100. Reversed edges give
  // size 0, since GL rejects negative sizes.
  return GlRect{left, targetHeight - bottom, std::max<LONG>(0, right - left),
                std::max<LONG>(0, bottom - top)};
}

void SetTexelSwizzle(GLuint texture, D3DFORMAT format) {
  // The texture stays bound to the active unit afterwards.
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A,
                  format == D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA);
}

void FlipRowsInPlace(BYTE* bits, int pitch, int rows) {
  for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    // Swaps whole rows, padding included, so pitch must be positive and the last row full length.
    // Of 5 rows, 0 and 4 swap, then 1 and 3; row 2 stays.
    std::swap_ranges(bits + static_cast<std::ptrdiff_t>(top) * pitch,
                     bits + static_cast<std::ptrdiff_t>(top) * pitch + pitch,
                     bits + static_cast<std::ptrdiff_t>(bottom) * pitch);
  }
}

// The mask also limits glClear, so a clear that must write alpha needs the other one first.
void ApplyDrawColorMask() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); }
void ApplyClearColorMask() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }

ColorF FromD3DColor(D3DCOLOR color) {
  constexpr float k = 1.0f / 255.0f;
  return ColorF{static_cast<float>((color >> 16) & 0xFF) * k,
                static_cast<float>((color >> 8) & 0xFF) * k, static_cast<float>(color & 0xFF) * k,
                static_cast<float>((color >> 24) & 0xFF) * k};
}

}  // namespace qrx::gl

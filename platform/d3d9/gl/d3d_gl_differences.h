// Every place where Direct3D 9 and OpenGL disagree, handled once here, each with its reason:
// depth range, winding, matrix layout, viewport origin, pixel centres, texel byte order and rows,
// back-buffer alpha. (Faults of particular drivers: driver_workarounds.h.) Depends on gl_api.h and
// the device types.
#pragma once

#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/gl/gl_api.h"

namespace qrx::gl {

// ---- Depth range -------------------------------------------------------------------------------
// Direct3D clips to 0 <= z <= w, OpenGL by default to -w <= z <= w. Where the context offers
// glClipControl we switch GL to D3D's range and keep the matrices (better depth precision);
// otherwise the vertex shader remaps z' = 2z - w, which is the same as appending
// [1 0 0 0 | 0 1 0 0 | 0 0 2 0 | 0 0 -1 1] to the projection.
enum class DepthRange { kClipControl, kShaderRemap };

// Chooses and applies the method on the current context. allowClipControl false forces the
// shader remap (so that both paths can be tested on one machine).
DepthRange SetUpDepthRange(bool allowClipControl);

// The GLSL statement that finishes gl_Position for the chosen method ("" for clip control).
const char* DepthRemapGlsl(DepthRange range);

// ---- Winding -----------------------------------------------------------------------------------
// Direct3D culls by the on-screen winding, counter-clockwise by default; its front faces are
// clockwise. We render without a y flip (clip control keeps GL_LOWER_LEFT), so on-screen
// clockwise is GL_CW in window coordinates and D3DCULL_CCW becomes front face GL_CW with
// back faces culled.
void ApplyCullMode(DWORD d3dCull);

// ---- Matrix layout -----------------------------------------------------------------------------
// D3D stores row-vector matrices row by row (p' = p x M); read column-major, the same 16 floats
// are the transposed matrix, which is exactly GL's column-vector form (p' = M * p). So matrices
// go up unchanged with transpose = GL_FALSE, and the shader multiplies matrix * vector.
void UploadMatrix4(GLint location, const D3DMATRIX& m);
// A 3x3 row-vector matrix stored row by row, uploaded the same way.
void UploadMatrix3(GLint location, const float (&m)[3][3]);

// ---- Viewport origin ---------------------------------------------------------------------------
// D3D rectangles count y downwards from the top-left corner; GL windows and framebuffers count
// y upwards from the bottom-left. A top-left rectangle becomes this bottom-left one.
struct GlRect {
  GLint x, y;
  GLsizei width, height;
};
GlRect FromTopLeft(LONG left, LONG top, LONG right, LONG bottom, int targetHeight);

// ---- Pixel centres -----------------------------------------------------------------------------
// D3D9 puts pixel centres on integer coordinates, GL on half-integers. We deliberately do not
// emulate D3D9's half-pixel shift: a quad that exactly covers the viewport with uv 0..1 then
// samples texel centres, so a captured picture shows 1:1 and sharp (D3D9 would sample texel
// corners there and blur by half a pixel). Nothing in the renderer offsets positions.
constexpr bool kEmulateHalfPixelOffset = false;

// ---- Texel byte order and rows -----------------------------------------------------------------
// A8R8G8B8 / X8R8G8B8 are the bytes B, G, R, A in memory: GL_BGRA + GL_UNSIGNED_BYTE. For X8
// the fourth byte is undefined, so the texture reads alpha as one (swizzle).
// Locked D3D surfaces store the top row first and v = 0 addresses the first stored row in both
// APIs, so textures upload unchanged. Framebuffer read-backs come bottom row first in GL and are
// flipped to D3D's top-row-first order.
void SetTexelSwizzle(GLuint texture, D3DFORMAT format);
void FlipRowsInPlace(BYTE* bits, int pitch, int rows);

// ---- Back-buffer alpha -------------------------------------------------------------------------
// A windowed D3D9 back buffer has the desktop's format, X8R8G8B8: its alpha never reaches the
// screen and reads as one. A GL framebuffer may carry real alpha that an X11 compositor uses to
// make the window translucent. So Clear writes alpha 1 and draws never write alpha.
void ApplyDrawColorMask();
void ApplyClearColorMask();

// ---- Colours -----------------------------------------------------------------------------------
// D3DCOLOR is 0xAARRGGBB; each channel divided by 255.
struct ColorF {
  float r, g, b, a;
};
ColorF FromD3DColor(D3DCOLOR color);

}  // namespace qrx::gl

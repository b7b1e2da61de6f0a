// Direct3D 9 state values translated to their OpenGL equivalents (the parts where the two APIs
// agree in meaning and differ only in spelling). Depends on gl_api.h and the device types.
#pragma once

#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/gl/gl_api.h"

namespace qrx::gl {

GLenum CompareFunc(DWORD d3dCmp);      // unknown values: GL_LEQUAL, D3D's default
GLenum BlendFactor(DWORD d3dBlend);    // unknown values: GL_ONE
GLenum AddressMode(DWORD d3dAddress);  // unknown values: GL_REPEAT (D3D's WRAP)
GLenum MagFilter(DWORD d3dMag);
// GL folds the mip filter into the min filter; with MIPFILTER NONE it must not name mipmaps,
// or a single-level texture would be incomplete.
GLenum MinFilter(DWORD d3dMin, DWORD d3dMip);

// A primitive type and count as a GL mode and vertex count; false for an unknown type.
bool PrimitiveToGl(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum* mode, UINT* vertexCount);

// Vertex layout of a flexible vertex format: byte offsets, -1 when absent.
struct FvfLayout {
  int normal = -1;
  int diffuse = -1;
  int tex = -1;
  UINT stride = 0;
};
// False for formats the device does not draw (it needs D3DFVF_XYZ; NORMAL, DIFFUSE and TEX1 are
// optional; nothing else is allowed).
bool LayoutOf(DWORD fvf, FvfLayout* layout);

}  // namespace qrx::gl

/*
 * Translates Direct3D 9 enum values, primitive counts and vertex formats into what GL calls need.
 * The functions keep no state and make no GL calls. The enum translations fall back to a default
 * for unknown values, while PrimitiveToGl and LayoutOf return false for input they cannot express.
 */
#include "platform/d3d9/gl/gl_state_map.h"

namespace qrx::gl {

GLenum CompareFunc(DWORD d3dCmp) {
  switch (d3dCmp) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    case D3DCMP_ALWAYS:
      return GL_ALWAYS;
    case D3DCMP_LESSEQUAL:
    default:
      return GL_LEQUAL;
  }
}

GLenum BlendFactor(DWORD d3dBlend) {
  switch (d3dBlend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_ONE:
    default:
      return GL_ONE;
  }
}

GLenum AddressMode(DWORD d3dAddress) {
  switch (d3dAddress) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_WRAP:
    default:
      return GL_REPEAT;
  }
}

GLenum MagFilter(DWORD d3dMag) { return d3dMag == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; }

// In GL's names the first word filters within a level and the last one between levels: linear min
// with point mip is GL_LINEAR_MIPMAP_NEAREST.
GLenum MinFilter(DWORD d3dMin, DWORD d3dMip) {
  const bool linear = d3dMin == D3DTEXF_LINEAR;
  switch (d3dMip) {
    case D3DTEXF_POINT:
      return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
      return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    case D3DTEXF_NONE:
    default:
      return linear ? GL_LINEAR : GL_NEAREST;
  }
}

// Counts in 64 bits so that the range check sees the true total: 0x80000000 lines need 0x100000000
// vertices, which would wrap to 0 in a UINT.
bool PrimitiveToGl(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum* mode, UINT* vertexCount) {
  const unsigned long long n = primitiveCount;
  unsigned long long count = 0;
  switch (type) {
    case D3DPT_POINTLIST:
      *mode = GL_POINTS;
      count = n;
      break;
    case D3DPT_LINELIST:
      *mode = GL_LINES;
      count = 2 * n;
      break;
    case D3DPT_LINESTRIP:
      *mode = GL_LINE_STRIP;
      count = n + 1;
      break;
    case D3DPT_TRIANGLELIST:
      *mode = GL_TRIANGLES;
      count = 3 * n;
      break;
    case D3DPT_TRIANGLESTRIP:
      *mode = GL_TRIANGLE_STRIP;
      count = n + 2;
      break;
    case D3DPT_TRIANGLEFAN:
      *mode = GL_TRIANGLE_FAN;
      count = n + 2;
      break;
    default:
      return false;
  }
  // Zero primitives must be refused here, since a strip's n + 2 would still give 2 vertices. *mode
  // has already been written by now, so callers may use it only on true.
  if (primitiveCount == 0 || count > 0xFFFFFFFFull) return false;
  *vertexCount = static_cast<UINT>(count);
  return true;
}

bool LayoutOf(DWORD fvf, FvfLayout* layout) {
  constexpr DWORD kKnown = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  // The second test also refuses blend-weight formats such as D3DFVF_XYZB1, which contain the
  // D3DFVF_XYZ bit.
  if ((fvf & D3DFVF_XYZ) == 0 || (fvf & ~kKnown) != 0) return false;
  FvfLayout l;
  // Position is three floats at offset 0; the rest follow in the order FVF fixes. XYZ, NORMAL and
  // TEX1 put the normal at 12 and tex at 24, with a stride of 32.
  UINT offset = 12;
  if (fvf & D3DFVF_NORMAL) {
    l.normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    l.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_TEX1) {
    l.tex = static_cast<int>(offset);
    offset += 8;
  }
  l.stride = offset;
  *layout = l;
  return true;
}

}  // namespace qrx::gl

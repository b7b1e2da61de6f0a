// Direct3D values as OpenGL ones: primitive counts (with the overflow a huge count could cause)
// and the vertex layouts of flexible vertex formats.
#include <gtest/gtest.h>

#include "platform/d3d9/gl/gl_state_map.h"

namespace qrx::gl {
namespace {

// Feeds Direct3D primitive types, vertex format flags and filters to the mapping functions and
// compares the answers with OpenGL values worked out by hand. The primitive and layout functions
// return false for what they refuse and fill their output parameters on success, so the tests
// assert the return value before reading the outputs.
TEST(PrimitiveToGl, CountsVerticesPerPrimitiveType) {
  struct Row {
    D3DPRIMITIVETYPE type;
    UINT primitives;
    GLenum mode;
    UINT vertices;
  };
  const Row rows[] = {
      {D3DPT_TRIANGLELIST, 4, GL_TRIANGLES, 12},  {D3DPT_TRIANGLESTRIP, 2, GL_TRIANGLE_STRIP, 4},
      {D3DPT_TRIANGLEFAN, 3, GL_TRIANGLE_FAN, 5}, {D3DPT_LINELIST, 2, GL_LINES, 4},
      {D3DPT_LINESTRIP, 2, GL_LINE_STRIP, 3},     {D3DPT_POINTLIST, 7, GL_POINTS, 7},
  };
  for (const Row& r : rows) {
    // Reset for each row, so a result left from the row before cannot pass for this one.
    GLenum mode = 0;
    UINT count = 0;
    ASSERT_TRUE(PrimitiveToGl(r.type, r.primitives, &mode, &count)) << r.type;
    EXPECT_EQ(mode, r.mode) << r.type;
    EXPECT_EQ(count, r.vertices) << r.type;
  }
}

TEST(PrimitiveToGl, RefusesEmptyUnknownAndOverflowingDraws) {
  GLenum mode = 0;
  UINT count = 0;
  EXPECT_FALSE(PrimitiveToGl(D3DPT_TRIANGLELIST, 0, &mode, &count));
  EXPECT_FALSE(PrimitiveToGl(static_cast<D3DPRIMITIVETYPE>(0), 1, &mode, &count));
  // Three times 0x60000000 is 0x120000000, which wraps to 0x20000000 in 32 bits and would look
  // like a valid count. In the strip below, 0xFFFFFFFF + 2 wraps to 1.
  EXPECT_FALSE(PrimitiveToGl(D3DPT_TRIANGLELIST, 0x60000000u, &mode, &count)) << "3n > 2^32";
  EXPECT_FALSE(PrimitiveToGl(D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu, &mode, &count)) << "n + 2 > 2^32";
}

TEST(LayoutOf, PlacesOptionalFieldsInFvfOrder) {
  struct Row {
    DWORD fvf;
    int normal, diffuse, tex;
    UINT stride;
  };
  // An offset of -1 marks an absent field. For 0x152 the position takes bytes 0 to 11, the normal
  // starts at 12, the diffuse colour at 24 and the texture coordinates at 28, which makes a stride
  // of 36.
  const Row rows[] = {
      {0x002, -1, -1, -1, 12}, {0x012, 12, -1, -1, 24}, {0x112, 12, -1, 24, 32},
      {0x042, -1, 12, -1, 16}, {0x152, 12, 24, 28, 36}, {0x102, -1, -1, 12, 20},
  };
  for (const Row& r : rows) {
    FvfLayout l;
    ASSERT_TRUE(LayoutOf(r.fvf, &l)) << std::hex << r.fvf;
    EXPECT_EQ(l.normal, r.normal) << std::hex << r.fvf;
    EXPECT_EQ(l.diffuse, r.diffuse) << std::hex << r.fvf;
    EXPECT_EQ(l.tex, r.tex) << std::hex << r.fvf;
    EXPECT_EQ(l.stride, r.stride) << std::hex << r.fvf;
  }
}

TEST(LayoutOf, RefusesFormatsTheDeviceDoesNotDraw) {
  FvfLayout l;
  // The first two values carry no position at all: 0x000 is empty and 0x010 is a normal alone.
  for (DWORD fvf : {0x000u, 0x010u, 0x004u /* XYZRHW */, 0x006u /* XYZB1 */, 0x082u /* SPECULAR */,
                    0x202u /* TEX2 */}) {
    EXPECT_FALSE(LayoutOf(fvf, &l)) << std::hex << fvf;
  }
}

TEST(MinFilter, NamesMipmapsOnlyWithAMipFilter) {
  EXPECT_EQ(MinFilter(D3DTEXF_LINEAR, D3DTEXF_NONE), static_cast<GLenum>(GL_LINEAR));
  EXPECT_EQ(MinFilter(D3DTEXF_POINT, D3DTEXF_NONE), static_cast<GLenum>(GL_NEAREST));
  EXPECT_EQ(MinFilter(D3DTEXF_LINEAR, D3DTEXF_POINT),
            static_cast<GLenum>(GL_LINEAR_MIPMAP_NEAREST));
  EXPECT_EQ(MagFilter(D3DTEXF_POINT), static_cast<GLenum>(GL_NEAREST));
}

}  // namespace
}  // namespace qrx::gl

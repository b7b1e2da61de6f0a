// Where a frame differs from the one before: a box's bounds on the screen through a draw's
// transforms (rounded out, the whole viewport where nothing can be bounded) and the damaged
// region's rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/d3d9/gl/gl_damage.h"
#include "platform/d3dx9/d3dx9math.h"

namespace qrx::gl {
namespace {

VertexBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  VertexBox b;
  b.min[0] = x0, b.min[1] = y0, b.min[2] = z0;
  b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
  b.finite = true;
  return b;
}

TEST(ScreenBounds, ABoxInFrontOfTheEyeIsBoundedAndRoundedOut) {
  constexpr int kW = 200, kH = 100;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // A perspective camera at the origin looking down +z, 90 degrees wide and high.
  D3DXMATRIX perspective;
  D3DXMatrixPerspectiveFovLH(&perspective, 1.5707964f, 1.0f, 1.0f, 100.0f);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    VertexBox box;
    const D3DXMATRIX* m;
    PixelRect expected;
  } cases[] = {
      // Clip x -0.5..0.5 is pixels 50..150; y -0.5..0 is 25..50, one pixel more each side.
      {"clip coordinates", Box(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 0.5f), &identity, {49, 24, 151, 51}},
      {"a fraction of a pixel rounds out", Box(0.001f, 0.001f, 0, 0.011f, 0.011f, 0), &identity,
       {99, 49, 103, 52}},
      {"kept within the viewport", Box(-3, -3, 0, 0, 0, 0), &identity, {0, 0, 101, 51}},
      {"off the viewport: nowhere", Box(2, 2, 0, 3, 3, 0), &identity, {}},
      // At z 10 the view is 20 wide: x 0..5 is the quarter right of the centre.
      {"through a perspective", Box(0, 0, 10, 5, 5, 10), &perspective, {99, 49, 151, 76}},
      {"a corner behind the eye", Box(0, 0, -1, 5, 5, 10), &perspective, {0, 0, kW, kH}},
      {"a corner on the eye plane", Box(0, 0, 0, 5, 5, 10), &perspective, {0, 0, kW, kH}},
      {"not finite", VertexBox{}, &identity, {0, 0, kW, kH}},
      {"infinitely far", Box(0, 0, 10, inf, 5, 10), &perspective, {0, 0, kW, kH}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRect r = ScreenBounds(c.box, *c.m, kW, kH);
    EXPECT_EQ(r.x0, c.expected.x0);
    EXPECT_EQ(r.y0, c.expected.y0);
    EXPECT_EQ(r.x1, c.expected.x1);
    EXPECT_EQ(r.y1, c.expected.y1);
  }
}

TEST(ScreenBounds, APointOfNotANumberMakesTheBoxUnbounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float points[] = {0, 0, 0, 1, nan, 1, 2, 2, 2};
  EXPECT_FALSE(BoxOfPositions(reinterpret_cast<const unsigned char*>(points), 3, 12).finite);
  const VertexBox box = BoxOfPositions(reinterpret_cast<const unsigned char*>(points), 1, 24);
  EXPECT_TRUE(box.finite);  // the point of not a number is not read
  const float wide[] = {1, -2, 3, 0, 9, 9, -1, 4, 0, 0, 9, 9};
  const VertexBox w = BoxOfPositions(reinterpret_cast<const unsigned char*>(wide), 2, 24);
  EXPECT_EQ(w.min[0], -1);
  EXPECT_EQ(w.min[1], -2);
  EXPECT_EQ(w.min[2], 0);
  EXPECT_EQ(w.max[0], 1);
  EXPECT_EQ(w.max[1], 4);
  EXPECT_EQ(w.max[2], 3);
}

TEST(DamageRegion, RectanglesThatMeetJoinAndTheCheapestPairMergesPastTheLimit) {
  const struct {
    const char* name;
    int limit;
    std::vector<PixelRect> added;
    std::vector<PixelRect> expected;  // in any order
  } cases[] = {
      {"apart", 4, {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
      {"overlapping join", 4, {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
      {"a union that meets a third joins it too", 4,
       {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 0, 35, 5}}, {{0, 0, 40, 10}}},
      {"one rectangle: the bounding box", 1, {{0, 0, 10, 10}, {50, 50, 60, 60}},
       {{0, 0, 60, 60}}},
      {"past the limit the nearest two merge", 2,
       {{0, 0, 10, 10}, {12, 0, 22, 10}, {100, 100, 110, 110}},
       {{0, 0, 22, 10}, {100, 100, 110, 110}}},
      {"empty rectangles add nothing", 4, {{5, 5, 5, 9}, {0, 0, 0, 0}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DamageRegion region(c.limit);
    for (const PixelRect& r : c.added) region.Add(r);
    ASSERT_EQ(region.Count(), static_cast<int>(c.expected.size()));
    for (const PixelRect& e : c.expected) {
      bool found = false;
      for (int i = 0; i < region.Count(); ++i) found |= region[i] == e;
      EXPECT_TRUE(found) << e.x0 << "," << e.y0 << "-" << e.x1 << "," << e.y1;
    }
    for (int i = 0; i < region.Count(); ++i)
      for (int j = i + 1; j < region.Count(); ++j) EXPECT_FALSE(Intersects(region[i], region[j]));
  }
}

}  // namespace
}  // namespace qrx::gl

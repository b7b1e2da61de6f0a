// The generator's geometry: outlines keep the solid on their left, triangulations fill exactly
// the shape, and extruded or swept solids are closed with every face turned outward.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "extrude.h"
#include "outline.h"
#include "parts.h"
#include "triangulate.h"
#include "winding_area.h"

namespace logogen {
namespace {

Contour Square(double x0, double y0, double size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// Outer 10x10 square with a 2x2 hole, both given clockwise on purpose.
Shape FrameShape() {
  Shape s;
  Contour outer = Square(0, 0, 10), hole = Square(4, 4, 2);
  std::reverse(outer.begin(), outer.end());
  std::reverse(hole.begin(), hole.end());
  s.contours = {outer, hole};
  NormalizeShape(s);
  return s;
}

// Positive for a closed mesh whose faces all point outward (right-hand rule).
double SignedVolume(const Mesh& m) {
  double v = 0;
  for (const Face& f : m.faces) {
    v += Dot(m.vertices[f.a], Cross(m.vertices[f.b], m.vertices[f.c])) / 6;
  }
  return v;
}

// Edges, by position, that have no partner running the other way: holes or T-junctions.
int OpenEdges(const Mesh& m) {
  using Key = std::tuple<long, long, long>;
  auto key = [&](uint32_t i) {
    const Vec3 p = m.vertices[i];
    return Key{std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (const Face& f : m.faces) {
    const uint32_t c[3] = {f.a, f.b, f.c};
    for (int k = 0; k < 3; ++k) ++edges[{key(c[k]), key(c[(k + 1) % 3])}];
  }
  int open = 0;
  for (const auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    if (back == edges.end() || back->second != n) ++open;
  }
  return open;
}

TEST(Outline, NormalizingTurnsOuterContoursCounterClockwiseAndHolesClockwise) {
  const Shape s = FrameShape();
  ASSERT_EQ(s.contours.size(), 2u);
  EXPECT_NEAR(SignedArea(s.contours[0]), 100, 1e-9);
  EXPECT_NEAR(SignedArea(s.contours[1]), -4, 1e-9);
}

TEST(Outline, NormalizingDropsRepeatedPointsAndDegenerateContours) {
  Shape s;
  s.contours = {{{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{5, 5}, {6, 6}, {7, 7}}};
  NormalizeShape(s);
  ASSERT_EQ(s.contours.size(), 1u) << "the straight three-point contour has no area";
  EXPECT_EQ(s.contours[0].size(), 4u);
}

TEST(Outline, MiterMovesBothEdgesOfACornerByTheOffset) {
  // A right-angle corner of a counter-clockwise square: the miter is (1, -1), so that moving
  // by d shifts the bottom edge down by d and the right edge right by d.
  const Vec2 m = Miter({0, 0}, {1, 0}, {1, 1});
  EXPECT_NEAR(m.x, 1, 1e-12);
  EXPECT_NEAR(m.y, -1, 1e-12);
}

TEST(Outline, ArcSegmentsAreTheFewestThatKeepTheChordErrorAndTurnSmoothly) {
  struct Case {
    double radius, angle, error;
  };
  // Rings, a stud, a hub's half-turn, and an arc so small that the turn alone decides.
  for (const Case& c : {Case{188.5, 2 * kPi, 0.1}, Case{6.5, 2 * kPi, 0.1}, Case{2.6, 2 * kPi, 0.1},
                        Case{8.5, kPi, 0.25}, Case{0.3, kPi / 2, 0.1}}) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius << ", angle " << c.angle);
    const int n = ArcSegments(c.radius, c.angle, c.error);
    const auto sag = [&](int segments) {
      return c.radius * (1 - std::cos(c.angle / segments / 2));
    };
    EXPECT_LE(sag(n), c.error);
    EXPECT_LE(c.angle / n, kSmoothTurn + 1e-12);
    if (n > 1) {
      EXPECT_TRUE(sag(n - 1) > c.error || c.angle / (n - 1) > kSmoothTurn) << "one fewer would do";
    }
  }
  EXPECT_EQ(ArcSegments(100, -kPi, 0.1), ArcSegments(100, kPi, 0.1)) << "either direction";
}

// Area of the faces lying flat at depth y.
double FlatArea(const Mesh& m, double y) {
  double area = 0;
  for (const Face& f : m.faces) {
    const Vec3 a = m.vertices[f.a], b = m.vertices[f.b], c = m.vertices[f.c];
    if (a.y == y && b.y == y && c.y == y) area += Length(Cross(b - a, c - a)) / 2;
  }
  return area;
}

TEST(Mesh, CuttingASolidKeepsEachSideAndLeavesNoCrackBetweenThem) {
  Shape s;
  s.contours = {Square(0, 0, 10)};
  NormalizeShape(s);
  Mesh solid, above, below;
  ASSERT_TRUE(ExtrudeBevelled(solid, s, 0, 4, 1));
  CutMesh(solid, {0, 0, 1}, 4, above, below);
  for (const Vec3& v : above.vertices) EXPECT_GE(v.z, 4 - 1e-12);
  for (const Vec3& v : below.vertices) EXPECT_LE(v.z, 4 + 1e-12);
  // The front cap is the square inset by the bevel, from 1 to 9 across and up.
  EXPECT_NEAR(FlatArea(above, 4), 8 * 5, 1e-9);
  EXPECT_NEAR(FlatArea(below, 4), 8 * 3, 1e-9);
  Mesh joined = above;
  joined.Append(below);
  EXPECT_EQ(OpenEdges(joined), 0) << "the split points of both sides coincide";
  EXPECT_NEAR(SignedVolume(joined), SignedVolume(solid), 1e-9);
}

TEST(Triangulate, FillsTheShapeAndLeavesItsHoleOpen) {
  Triangulation t;
  const Shape s = FrameShape();
  ASSERT_TRUE(Triangulate(s, t));
  std::vector<Vec2> corners;
  for (const Contour& c : s.contours) corners.insert(corners.end(), c.begin(), c.end());
  double area = 0;
  for (size_t i = 0; i < t.triangles.size(); i += 3) {
    Vec2 p[3];
    for (int k = 0; k < 3; ++k) {
      const TessPoint& tp = t.points[t.triangles[i + k]];
      for (int w = 0; w < 4; ++w) p[k] = p[k] + corners[tp.corner[w]] * tp.weight[w];
    }
    area += std::abs(Cross(p[1] - p[0], p[2] - p[0])) / 2;
  }
  EXPECT_NEAR(area, 96, 1e-9);
}

TEST(Extrude, CapFillsAnInsetThatCrossesItselfOnce) {
  // A square whose corner is rounded tighter than the bevel: the inset corners of the arc
  // pass over each other and make a small loop turned inside out.
  Shape s;
  Contour c = {{0, 0}, {10, 0}};
  AppendArc(c, {9.7, 9.7}, 0.3, 0, kPi / 2, 12);
  c.push_back({0, 10});
  s.contours = {c};
  NormalizeShape(s);
  const Shape inset = OffsetShape(s, -1);
  Mesh cap;
  ASSERT_TRUE(CapShape(cap, s, -1, 0, true, 1));
  EXPECT_NEAR(FlatArea(cap, 0), WindingArea(inset), 1e-4);  // GLU mixes crossings in floats
  EXPECT_NEAR(FlatArea(cap, 0), 64, 0.1) << "about the square from 1 to 9";
}

TEST(Extrude, BevelledSolidIsClosedAndHasTheVolumeOfItsChamferedSlab) {
  Shape s;
  s.contours = {Square(0, 0, 10)};
  NormalizeShape(s);
  Mesh m;
  ASSERT_TRUE(ExtrudeBevelled(m, s, 0, 4, 1));
  EXPECT_EQ(OpenEdges(m), 0);
  // Two chamfered layers of 1 (integral of (10 - 2t)^2 over t in [0, 1]) and a 2-unit slab.
  EXPECT_NEAR(SignedVolume(m), 2 * (100 - 20 + 4.0 / 3) + 200, 1e-6);
}

TEST(Extrude, CapsFaceFrontAndBackAndKeepTheirOwnVertices) {
  Mesh m;
  ASSERT_TRUE(ExtrudeBevelled(m, FrameShape(), -2, 2, 0.5));
  EXPECT_EQ(OpenEdges(m), 0);
  int front = 0, back = 0;
  for (const Face& f : m.faces) {
    const Vec3 n = FaceNormal(m, f);
    if (m.vertices[f.a].y == 2 && m.vertices[f.b].y == 2 && m.vertices[f.c].y == 2) {
      ++front;
      EXPECT_NEAR(n.y, 1, 1e-12);
    }
    if (m.vertices[f.a].y == -2 && m.vertices[f.b].y == -2 && m.vertices[f.c].y == -2) {
      ++back;
      EXPECT_NEAR(n.y, -1, 1e-12);
    }
  }
  EXPECT_GT(front, 0);
  EXPECT_EQ(front, back);
}

TEST(Rings, TorusIsClosedAndNearItsTrueVolume) {
  const Mesh m = TorusRing(100, 5, 96, 16);
  EXPECT_EQ(OpenEdges(m), 0);
  const double exact = 2 * kPi * kPi * 100 * 25;
  EXPECT_NEAR(SignedVolume(m), exact, exact * 0.03) << "polygonal tube a little smaller";
  EXPECT_LT(SignedVolume(m), exact);
}

TEST(Rings, BandIsClosedAndTurnedOutward) {
  const Mesh m = BandRing(100, 8, 4, 96);
  EXPECT_EQ(OpenEdges(m), 0);
  EXPECT_GT(SignedVolume(m), 0);
}

TEST(Hands, OutlineIsSymmetricAboutTheTwelveOClockLine) {
  HandStyle style;
  style.tailLength = 20;
  style.weightRadius = 3;
  const Shape s = HandOutline(style);
  ASSERT_EQ(s.contours.size(), 1u);
  Vec2 lo, hi;
  BoundsOf(s, lo, hi);
  EXPECT_NEAR(lo.x + hi.x, 0, 1e-9);
  EXPECT_NEAR(hi.y, style.length, 1e-9);
  EXPECT_NEAR(lo.y, -style.tailLength - style.weightRadius, 1e-3);
  EXPECT_GT(SignedArea(s.contours[0]), 0);
}

}  // namespace
}  // namespace logogen

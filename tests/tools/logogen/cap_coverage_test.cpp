// The flat front and back of every glyph in the logo (letters, text pieces, hour numbers) cover
// the glyph's bevelled outline exactly once: counters stay open and no two triangles overlap,
// which would show as bright slivers while the logo is translucent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "glyphs.h"
#include "layout.h"
#include "logo_parts.h"
#include "winding_area.h"

namespace logogen {
namespace {

class GlyphCaps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_ready = false;
    if (!std::filesystem::exists(QRX_LOGO_FONT)) return;
    GlyphFont font;
    std::string error;
    s_ready = font.Open(QRX_LOGO_FONT, error) && LogoGlyphSolids({&font, &font}, s_solids, error) &&
              BuildLogo({&font, &font}, s_meshes, error);
  }
  void SetUp() override {
    if (!std::filesystem::exists(QRX_LOGO_FONT)) {
      GTEST_SKIP() << "font " << QRX_LOGO_FONT << " missing (Debian package fonts-dejavu-core)";
    }
    ASSERT_TRUE(s_ready);
  }

  // Summed area, in shown units, of the named mesh's faces that lie flat at shown depth y.
  static double FlatArea(const std::string& name, double y) {
    const auto mesh = std::find_if(s_meshes.begin(), s_meshes.end(),
                                   [&](const Mesh& m) { return m.name == name; });
    EXPECT_NE(mesh, s_meshes.end()) << name;
    if (mesh == s_meshes.end()) return 0;
    const double scale = logo_test::IsBaked(name) ? 0.8 : 1.0;
    const auto flat = [&](const Vec3& v) { return std::abs(v.y * scale - y) < 1e-9; };
    double area = 0;
    for (const Face& f : mesh->faces) {
      const Vec3 a = mesh->vertices[f.a], b = mesh->vertices[f.b], c = mesh->vertices[f.c];
      if (flat(a) && flat(b) && flat(c)) area += Length(Cross(b - a, c - a)) / 2;
    }
    return area * scale * scale;
  }

  static bool s_ready;
  static std::vector<GlyphSolid> s_solids;
  static std::vector<Mesh> s_meshes;
};

// Whether two edges of the contours cross at a point inside both.
bool AnyEdgesCross(const Shape& shape) {
  std::vector<std::pair<Vec2, Vec2>> edges;
  for (const Contour& c : shape.contours) {
    for (size_t i = 0; i < c.size(); ++i) edges.push_back({c[i], c[(i + 1) % c.size()]});
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const auto [a, b] = edges[i];
      const auto [c, d] = edges[j];
      const double ca = Cross(d - c, a - c), cb = Cross(d - c, b - c);
      const double cc = Cross(b - a, c - a), cd = Cross(b - a, d - a);
      if (ca * cb < 0 && cc * cd < 0) return true;
    }
  }
  return false;
}

bool GlyphCaps::s_ready = false;
std::vector<GlyphSolid> GlyphCaps::s_solids;
std::vector<Mesh> GlyphCaps::s_meshes;

TEST_F(GlyphCaps, EachCapCoversTheBevelledOutlineOnce) {
  EXPECT_EQ(s_solids.size(), 3u + logo_test::TextPieces().size() + logo_test::kNumbers.size());
  for (const GlyphSolid& g : s_solids) {
    SCOPED_TRACE(g.meshes[0]);
    const double outline = WindingArea(g.outline);
    const double inset = WindingArea(OffsetShape(g.outline, -g.bevel));
    EXPECT_LT(inset, outline);
    for (const double y : {g.front, g.back}) {
      SCOPED_TRACE(y == g.front ? "front" : "back");
      double cap = 0;
      for (const std::string& name : g.meshes) cap += FlatArea(name, y);
      EXPECT_NEAR(cap, inset, inset * 0.001);
    }
  }
}

TEST_F(GlyphCaps, BevelsFitInsideTheThinnestStrokes) {
  // Where a bevel is wider than half a stroke, the inset outline crosses itself: the cap then
  // stops short of the bevel's upper edge and the bevels of both sides cut through each other.
  for (const GlyphSolid& g : s_solids) {
    SCOPED_TRACE(g.meshes[0]);
    EXPECT_FALSE(AnyEdgesCross(OffsetShape(g.outline, -g.bevel)));
  }
}

}  // namespace
}  // namespace logogen

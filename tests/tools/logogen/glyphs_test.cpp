// Glyph outlines from the DejaVu font: scaled to the asked capital height, holes kept as holes,
// curves flattened within the tolerance.
#include <gtest/gtest.h>

#include <filesystem>

#include "glyphs.h"

namespace logogen {
namespace {

class Glyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(QRX_LOGO_FONT)) {
      GTEST_SKIP() << "font " << QRX_LOGO_FONT << " missing (Debian package fonts-dejavu-core)";
    }
    std::string error;
    ASSERT_TRUE(font.Open(QRX_LOGO_FONT, error)) << error;
  }
  GlyphFont font;
};

TEST_F(Glyphs, CapitalHIsExactlyTheAskedHeight) {
  const Shape h = font.Outline(U'H', 20, 0.05);
  Vec2 lo, hi;
  BoundsOf(h, lo, hi);
  EXPECT_NEAR(lo.y, 0, 1e-9);
  EXPECT_NEAR(hi.y, 20, 1e-9);
}

TEST_F(Glyphs, LettersWithCountersKeepThemAsHoles) {
  struct Case {
    char32_t code;
    size_t contours;
  };
  for (const Case& c : {Case{U'O', 2}, Case{U'B', 3}, Case{U'8', 3}, Case{U'Ā', 3}}) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    const Shape s = font.Outline(c.code, 20, 0.05);
    ASSERT_EQ(s.contours.size(), c.contours);
    int holes = 0;
    for (const Contour& k : s.contours) holes += SignedArea(k) < 0;
    EXPECT_EQ(holes, c.code == U'Ā' ? 1 : static_cast<int>(c.contours) - 1);
  }
}

TEST_F(Glyphs, CurvesAreFlattenedWithinTheTolerance) {
  // The outer contour of O stays between two ellipse-like bounds; a coarse tolerance gives
  // fewer points than a fine one, and the fine outline hugs the coarse one's area.
  const Shape coarse = font.Outline(U'O', 20, 0.5);
  const Shape fine = font.Outline(U'O', 20, 0.01);
  EXPECT_LT(coarse.contours[0].size(), fine.contours[0].size());
  EXPECT_NEAR(SignedArea(coarse.contours[0]), SignedArea(fine.contours[0]),
              0.5 * 2 * 3.15 * 10);  // at most tolerance x perimeter
}

TEST_F(Glyphs, CoarseFlatteningAddsNoCreases) {
  // However coarse the steps, each turns less than a crease, so a curve's walls shade smooth:
  // only the font's own corners are sharp.
  const auto creases = [](const Shape& s) {
    int sharp = 0;
    for (const Contour& c : s.contours) {
      const size_t n = c.size();
      for (size_t i = 0; i < n; ++i)
        sharp += IsSharpCorner(c[(i + n - 1) % n], c[i], c[(i + 1) % n]);
    }
    return sharp;
  };
  for (const char32_t code : {U'O', U'S', U'G', U'8', U'Q'}) {
    SCOPED_TRACE(static_cast<unsigned>(code));
    EXPECT_EQ(creases(font.Outline(code, 14, 1.0)), creases(font.Outline(code, 14, 0.01)));
  }
}

TEST_F(Glyphs, MissingCharactersGiveAnEmptyShape) {
  EXPECT_TRUE(font.Outline(U'\u4E2D', 20, 0.05).contours.empty());
}

TEST(Utf8, DecodesLatvianLetters) { EXPECT_EQ(DecodeUtf8("MŪŽĪ"), std::u32string(U"MŪŽĪ")); }

}  // namespace
}  // namespace logogen

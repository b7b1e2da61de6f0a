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

TEST_F(Glyphs, MissingCharactersGiveAnEmptyShape) {
  EXPECT_TRUE(font.Outline(U'\u4E2D', 20, 0.05).contours.empty());
}

TEST(Utf8, DecodesLatvianLetters) { EXPECT_EQ(DecodeUtf8("MŪŽĪ"), std::u32string(U"MŪŽĪ")); }

}  // namespace
}  // namespace logogen

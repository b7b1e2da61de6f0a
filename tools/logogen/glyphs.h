// Glyph outlines from a TrueType font through FreeType, flattened to polygons.
// Depends on FreeType (libfreetype-dev) and outline.h.
#pragma once

#include <string>

#include "outline.h"

namespace logogen {

class GlyphFont {
 public:
  GlyphFont() = default;
  ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  // Opens the font file; on failure says why in `error`.
  bool Open(const std::string& path, std::string& error);

  // The outline of one character with the font's capital height scaled to `capHeight`,
  // pen at the origin on the baseline. Curves are flattened so no point of the polygon lies
  // further than `tolerance` from the true curve, in steps that turn by at most kSmoothTurn.
  // Empty for a character the font lacks.
  Shape Outline(char32_t code, double capHeight, double tolerance) const;
  // The pen advance of that character at the same scale.
  double Advance(char32_t code, double capHeight) const;

 private:
  double ScaleFor(double capHeight) const;

  void* m_library = nullptr;  // FT_Library
  void* m_face = nullptr;     // FT_Face
  double m_capHeightUnits = 0;
};

// The characters of a UTF-8 string.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace logogen

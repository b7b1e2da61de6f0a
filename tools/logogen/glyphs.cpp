/*
 * Loads a font through FreeType and turns characters into polygons and pen advances, scaled to a
 * wanted capital height. Open measures the font first, because the scale divides by that measure.
 * Outline then lets FreeType walk the glyph and call back for each move, line or curve, with a
 * Flattener carrying the growing shape and the pen from call to call. Curves become chords, made
 * finer until distance and turning are both small enough or the step cap is reached.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace logogen {

namespace {

// The angle between two directions, 0 when either has no length.
double Turn(Vec2 a, Vec2 b) {
  if (Length(a) == 0 || Length(b) == 0) return 0;
  // The absolute cross product makes left and right turns count alike, from 0 to pi, and atan2
  // needs no unit vectors.
  return std::atan2(std::abs(Cross(a, b)), Dot(a, b));
}

struct Flattener {
  Shape shape;
  double scale = 1;
  double tolerance = 0.1;
  Vec2 pen;

  Vec2 At(const FT_Vector* v) const {
    return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
  }
  // Steps for a curve whose control polygon strays `deviation` from a straight line.
  int Steps(double deviation) const {
    // Halving the step quarters the error, hence the root: a deviation of 1.0 at tolerance 0.1
    // gives sqrt(10) = 3.16, so 4 steps. A straight curve gives 0, raised to 1 so that its end
    // point is still added.
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / tolerance))), 1, 64);
  }

  // Appends the curve at(t), t from 0 to 1, that leaves the pen along `startTangent` and arrives
  // along `endTangent`, in at least n even steps: more while a step turns by more than
  // kSmoothTurn from the one before (half that at the ends, where the next curve takes over).
  template <typename Curve>
  void AddCurve(const Curve& at, Vec2 startTangent, Vec2 endTangent, int n) {
    std::vector<Vec2> points;
    for (;; ++n) {
      points.clear();
      // Starts at 1 because the pen's own point, t = 0, is already in the contour.
      for (int i = 1; i <= n; ++i) points.push_back(at(static_cast<double>(i) / n));
      // The cap ends the search for a curve that cannot pass, such as one with a cusp.
      if (n >= 64 || Smooth(points, startTangent, endTangent)) break;
    }
    shape.contours.back().insert(shape.contours.back().end(), points.begin(), points.end());
    pen = points.back();
  }

  bool Smooth(const std::vector<Vec2>& points, Vec2 startTangent, Vec2 endTangent) const {
    Vec2 from = pen, heading = startTangent;
    // Two curves meeting with a common tangent may each use half the limit, so the corner between
    // them stays within the whole.
    double limit = kSmoothTurn / 2;
    for (Vec2 p : points) {
      if (Turn(heading, p - from) > limit) return false;
      heading = p - from;
      from = p;
      limit = kSmoothTurn;
    }
    return Turn(heading, endTangent) <= kSmoothTurn / 2;
  }
};

// FreeType opens every contour with this call, so the other callbacks can rely on contours.back().
// A nonzero return from any of them would stop the walk.
int MoveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->pen = f->At(to);
  f->shape.contours.push_back({f->pen});
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->pen = f->At(to);
  f->shape.contours.back().push_back(f->pen);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Vec2 p0 = f->pen, p1 = f->At(control), p2 = f->At(to);
  const auto at = [&](double t) {
    const double s = 1 - t;
    return p0 * (s * s) + p1 * (2 * s * t) + p2 * (t * t);
  };
  f->AddCurve(at, p1 - p0, p2 - p1, f->Steps(Length(p0 - p1 * 2 + p2) * 0.25));
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Vec2 p0 = f->pen, p1 = f->At(c1), p2 = f->At(c2), p3 = f->At(to);
  const auto at = [&](double t) {
    const double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
  };
  // An upper bound for a cubic: its second derivative is at most 6 times the larger second
  // difference, and a chord's error at most an eighth of that.
  const double dev = 0.75 * std::max(Length(p0 - p1 * 2 + p2), Length(p1 - p2 * 2 + p3));
  f->AddCurve(at, p1 - p0, p3 - p2, f->Steps(dev));
  return 0;
}

}  // namespace

GlyphFont::~GlyphFont() {
  // The face goes first, since closing the library also frees the faces it still owns.
  if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool GlyphFont::Open(const std::string& path, std::string& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType could not start";
    return false;
  }
  // Stored before the face is opened, so the destructor releases the library even when that fails.
  m_library = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    error = "cannot open font \"" + path + "\"";
    return false;
  }
  m_face = face;
  // The height of a flat-topped capital measures the font better than the em square.
  const FT_UInt index = FT_Get_Char_Index(face, 'H');
  if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    m_capHeightUnits = static_cast<double>(box.yMax);
  }
  // Reached with no usable H; at 2048 units per em it gives about 1495.
  if (m_capHeightUnits <= 0) m_capHeightUnits = face->units_per_EM * 0.73;
  return true;
}

double GlyphFont::ScaleFor(double capHeight) const { return capHeight / m_capHeightUnits; }

Shape GlyphFont::Outline(char32_t code, double capHeight, double tolerance) const {
  auto face = static_cast<FT_Face>(m_face);
  if (!face) return {};
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
    return {};
  }
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  Flattener f;
  f.scale = ScaleFor(capHeight);
  f.tolerance = tolerance;
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &f) != 0) return {};
  NormalizeShape(f.shape);
  return f.shape;
}

double GlyphFont::Advance(char32_t code, double capHeight) const {
  auto face = static_cast<FT_Face>(m_face);
  if (!face) return 0;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  // Loading overwrites the face's single glyph slot, which Outline uses too, so read what is
  // needed before the next load.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
  return static_cast<double>(face->glyph->metrics.horiAdvance) * ScaleFor(capHeight);
}

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // Ž is C5 BD: the mask 0x1F leaves 5 from the first byte, and 5 * 64 + 0x3D = 0x17D.
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace logogen

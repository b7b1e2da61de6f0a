#include "layout.h"

#include <cmath>

#include "extrude.h"
#include "materials.h"
#include "parts.h"

namespace logogen {

const char* const kTextRows[3] = {"MŪŽĪGAIS", "PULKSTENIS", "NERIMSTOT"};

namespace {

// The saver shrinks letters, text and leaves by this factor about the origin.
constexpr double kBake = 0.8;

// How far, in shown units, the straight segments standing for a curve may stray from it
// (glyph outlines, rings, hubs): half a pixel at 3840x2160, where the resting view's 414
// units of height cover 2160 pixels. Coarser steps show as facets on the big letters there.
constexpr double kChordError = 0.1;

// Big letters.
constexpr double kLetterCap = 50;
constexpr double kLetterCentreZ = 38;
constexpr double kLetterGap = 4;  // between rims
constexpr double kFillBack = -3, kFillFront = 4, kFillBevel = 1.3;
constexpr double kRimWidth = 2.4, kRimBack = -4, kRimFront = 5.6, kRimChamfer = 0.8;

// Text rows.
constexpr double kTextCap = 14;
constexpr double kRowZ[3] = {-30, -52, -74};
constexpr double kTextTracking = 1.2;
// The bevel stays within half the thinnest stroke: the caron of Ž, 0.96 thick at its notch.
constexpr double kTextHalfDepth = 2.0, kTextBevel = 0.4;

// Hour numbers.
constexpr double kNumberRadius = 127;
constexpr double kNumberCap = 22;
constexpr double kNumberBack = -1.5, kNumberFront = 2.5, kNumberBevel = 0.7;

bool Glyph(const GlyphFont& font, char32_t code, double cap, Shape& out, std::string& error) {
  out = font.Outline(code, cap, kChordError);
  if (out.contours.empty()) {
    error = "the font has no outline for U+" + std::to_string(static_cast<unsigned>(code));
    return false;
  }
  return true;
}

// A raised frame around a glyph: a band just outside its outline, deeper than the fill.
Mesh Rim(const Shape& glyph) {
  Profile p;
  p.closed = true;
  const double in = -0.4, out = kRimWidth, c = kRimChamfer;
  p.points = {{in, kRimFront, true},     {out - c, kRimFront, true}, {out, kRimFront - c, true},
              {out, kRimBack + c, true}, {out - c, kRimBack, true},  {in, kRimBack, true}};
  Mesh m;
  SweepShape(m, glyph, p, 2);
  return m;
}

Mesh Named(Mesh m, const std::string& name, const char* material) {
  m.name = name;
  m.material = material;
  return m;
}

bool AddLetters(const GlyphFont& font, std::vector<GlyphSolid>& solids, std::string& error) {
  const char32_t codes[3] = {U'Q', U'R', U'X'};
  Shape shapes[3];
  double width[3], total = 0;
  for (int i = 0; i < 3; ++i) {
    if (!Glyph(font, codes[i], kLetterCap, shapes[i], error)) return false;
    Vec2 lo, hi;
    BoundsOf(shapes[i], lo, hi);
    TranslateShape(shapes[i], {-lo.x, -kLetterCap / 2});
    width[i] = hi.x - lo.x;
    total += width[i];
  }
  total += 2 * (kLetterGap + 2 * kRimWidth);
  double x = -total / 2;
  const std::vector<std::string> fills[3] = {
      {"Letter_Qff", "Letter_Qlf"}, {"Letter_R"}, {"Letter_X"}};
  const char* const rims[3] = {"Letter_Qo", "Letter_Ro", "Letter_Xo"};
  for (int i = 0; i < 3; ++i) {
    TranslateShape(shapes[i], {x, kLetterCentreZ});
    x += width[i] + kLetterGap + 2 * kRimWidth;
    solids.push_back(
        {fills[i], rims[i], kMatLetter, shapes[i], kFillBack, kFillFront, kFillBevel, true});
  }
  return true;
}

bool AddText(const GlyphFont& font, std::vector<GlyphSolid>& solids, std::string& error) {
  for (int row = 0; row < 3; ++row) {
    const std::u32string word = DecodeUtf8(kTextRows[row]);
    // Letters sit on a common baseline; their spacing follows the font's advances.
    double total = 0;
    for (char32_t c : word) total += font.Advance(c, kTextCap) + kTextTracking;
    total -= kTextTracking;
    double pen = -total / 2;
    for (size_t col = 0; col < word.size(); ++col) {
      Shape glyph;
      if (!Glyph(font, word[col], kTextCap, glyph, error)) return false;
      TranslateShape(glyph, {pen, kRowZ[row] - kTextCap / 2});
      pen += font.Advance(word[col], kTextCap) + kTextTracking;
      const std::string name = "L_r" + std::to_string(row + 1) + "c" + std::to_string(col + 1);
      solids.push_back(
          {{name}, {}, kMatText, glyph, -kTextHalfDepth, kTextHalfDepth, kTextBevel, true});
    }
  }
  return true;
}

bool AddNumbers(const GlyphFont& font, std::vector<GlyphSolid>& solids, std::string& error) {
  const char* const order[12] = {"12", "3", "6", "9", "1", "2", "4", "5", "7", "8", "10", "11"};
  for (const char* label : order) {
    const int hour = std::atoi(label);
    const double angle = hour * kPi / 6;  // clockwise from 12
    const Vec2 centre{kNumberRadius * std::sin(angle), kNumberRadius * std::cos(angle)};
    Shape number;
    double pen = 0;
    for (const char* p = label; *p; ++p) {
      Shape digit;
      if (!Glyph(font, static_cast<char32_t>(*p), kNumberCap, digit, error)) return false;
      TranslateShape(digit, {pen, 0});
      for (Contour& c : digit.contours) number.contours.push_back(std::move(c));
      // Two-digit numbers close up a little: the font's figures are spaced for tables.
      pen += font.Advance(static_cast<char32_t>(*p), kNumberCap) - kNumberCap * 0.08;
    }
    Vec2 lo, hi;
    BoundsOf(number, lo, hi);
    TranslateShape(number, centre - Vec2{(lo.x + hi.x) / 2, kNumberCap / 2});
    solids.push_back({{label}, {}, kMatNumber, number, kNumberBack, kNumberFront, kNumberBevel});
  }
  return true;
}

// A round ring as fine as the chord error asks, around (at its outer edge) and across.
Mesh Torus(double radius, double tube) {
  return TorusRing(radius, tube, ArcSegments(radius + tube, 2 * kPi, kChordError),
                   ArcSegments(tube, 2 * kPi, kChordError));
}

// The solid's meshes; a big letter's raised frame goes first.
void AddGlyphSolid(const GlyphSolid& g, std::vector<Mesh>& meshes) {
  if (!g.rim.empty()) meshes.push_back(Named(Rim(g.outline), g.rim, kMatAccent));
  Mesh solid;
  ExtrudeBevelled(solid, g.outline, g.back, g.front, g.bevel);
  if (g.meshes.size() == 1) {
    meshes.push_back(Named(std::move(solid), g.meshes[0], g.material));
    return;
  }
  // The Q's bowl and tail meet at the baseline with no bevel and no overlap between them, so
  // they show as one solid, also while the logo is translucent.
  Mesh bowl, tail;
  CutMesh(solid, {0, 0, 1}, kLetterCentreZ - kLetterCap / 2, bowl, tail);
  meshes.push_back(Named(std::move(bowl), g.meshes[0], g.material));
  meshes.push_back(Named(std::move(tail), g.meshes[1], g.material));
}

void AddHands(std::vector<Mesh>& meshes) {
  HandStyle second;
  second.length = 132;
  second.baseHalf = 1.3;
  second.tipHalf = 0.8;
  second.pointLength = 3;
  second.hubRadius = 4.5;
  second.tailLength = 26;
  second.tailHalf = 1.5;
  second.weightRadius = 4;
  second.yBack = 19;
  second.yFront = 21;
  second.bevel = 0.45;
  second.chordError = kChordError;
  Mesh s = Hand(second);
  // A cap over the centre that holds the hands.
  Shape cap;
  cap.contours.push_back(Circle({0, 0}, 3.2, ArcSegments(3.2, 2 * kPi, kChordError)));
  NormalizeShape(cap);
  ExtrudeBevelled(s, cap, 20.5, 23.5, 0.8);
  meshes.push_back(Named(std::move(s), "Second", kMatSecond));

  HandStyle minute;
  minute.length = 110;
  minute.baseHalf = 3.4;
  minute.tipHalf = 1.6;
  minute.pointLength = 8;
  minute.hubRadius = 6.5;
  minute.yBack = 14;
  minute.yFront = 17;
  minute.bevel = 0.8;
  minute.chordError = kChordError;
  meshes.push_back(Named(Hand(minute), "Minute", kMatHand));

  HandStyle hour;
  hour.length = 74;
  hour.baseHalf = 4.6;
  hour.tipHalf = 2.6;
  hour.pointLength = 9;
  hour.hubRadius = 8.5;
  hour.yBack = 9;
  hour.yFront = 12;
  hour.bevel = 0.9;
  hour.chordError = kChordError;
  meshes.push_back(Named(Hand(hour), "Hour", kMatHand));
}

void AddLeaves(std::vector<Mesh>& meshes) {
  // A small laurel spray between the last text row and the 6: three leaves on each side of
  // a berry, following the dial's curve and pointing away from the berry.
  const char* const names[6] = {"Leaf01", "Leaf02", "Leaf03", "Leaf04", "Leaf05", "Leaf06"};
  constexpr double kSprayRadius = 100;
  for (int i = 0; i < 6; ++i) {
    const int side = i < 3 ? -1 : 1;
    const int k = i % 3;
    const double a = (-90 + side * (5 + 7.5 * k)) * kPi / 180;
    const Vec2 base{kSprayRadius * std::cos(a), kSprayRadius * std::sin(a)};
    const double along = a + side * (kPi / 2 + 0.45);
    Mesh m;
    ExtrudeBevelled(m, LeafOutline(11, 4.2, along, base, kChordError), -1, 1, 0.4);
    meshes.push_back(Named(std::move(m), names[i], kMatLeaf));
  }
  Shape berry;
  berry.contours.push_back(Circle({0, -kSprayRadius}, 2.6, ArcSegments(2.6, 2 * kPi, kChordError)));
  NormalizeShape(berry);
  Mesh node;
  ExtrudeBevelled(node, berry, -1.5, 1.5, 1.0);
  meshes.push_back(Named(std::move(node), "LeafNode", kMatLeaf));
}

}  // namespace

bool LogoGlyphSolids(const LogoFonts& fonts, std::vector<GlyphSolid>& solids, std::string& error) {
  solids.clear();
  return AddLetters(*fonts.letters, solids, error) && AddText(*fonts.text, solids, error) &&
         AddNumbers(*fonts.text, solids, error);
}

bool BuildLogo(const LogoFonts& fonts, std::vector<Mesh>& meshes, std::string& error) {
  std::vector<GlyphSolid> glyphs;
  if (!LogoGlyphSolids(fonts, glyphs, error)) return false;
  meshes.clear();
  meshes.push_back(Named(Torus(182, 6.5), "RingOuter", kMatRing));
  Mesh middle = BandRing(168, 8, 5, ArcSegments(168 + 4, 2 * kPi, kChordError));
  AddStuds(middle, 168, 2.5, 2.6, 12, kChordError);
  meshes.push_back(Named(std::move(middle), "RingMiddle", kMatAccent));
  meshes.push_back(Named(Torus(154, 4.5), "RingInner", kMatRing));

  for (const GlyphSolid& g : glyphs) {
    const size_t first = meshes.size();
    AddGlyphSolid(g, meshes);
    if (!g.shrunk) continue;
    for (size_t i = first; i < meshes.size(); ++i) meshes[i].Scale(1 / kBake);
  }
  AddHands(meshes);

  const size_t firstLeaf = meshes.size();
  AddLeaves(meshes);
  for (size_t i = firstLeaf; i < meshes.size(); ++i) meshes[i].Scale(1 / kBake);
  return true;
}

}  // namespace logogen

/*
 * Builds rings, studs, hands and leaves from a few measures. Rings sweep a closed cross-section
 * along a circle, studs and hands extrude a bevelled outline, and a leaf is handed back as an
 * outline only. Each outline goes through NormalizeShape first, which fixes its direction and
 * merges the doubled points where arcs meet straight pieces.
 */
#include "parts.h"

#include <cmath>

#include "extrude.h"

namespace logogen {

// Adds segments + 1 points. `segments` must be at least 1, as it is the divisor; ArcSegments keeps
// to that.
void AppendArc(Contour& c, Vec2 centre, double radius, double a0, double a1, int segments) {
  for (int i = 0; i <= segments; ++i) {
    const double a = a0 + (a1 - a0) * i / segments;
    c.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
}

namespace {

// The ring's path: a circle in the outline plane, which becomes the model's XZ plane.
Shape RingPath(double radius, int segments) {
  Shape s;
  s.contours.push_back(Circle({0, 0}, radius, segments));
  NormalizeShape(s);
  return s;
}

}  // namespace

Mesh TorusRing(double radius, double tube, int segments, int tubeSegments) {
  Profile p;
  p.closed = true;
  // Clockwise in (d, y): starting at the front, angles decreasing.
  for (int i = 0; i < tubeSegments; ++i) {
    // With four segments the points are (0, tube), (tube, 0), (0, -tube) and (-tube, 0).
    const double a = kPi / 2 - 2 * kPi * i / tubeSegments;
    p.points.push_back({tube * std::cos(a), tube * std::sin(a), false});
  }
  Mesh m;
  SweepShape(m, RingPath(radius, segments), p, 2);
  return m;
}

Mesh BandRing(double radius, double width, double thickness, int segments) {
  const double h = width / 2, t = thickness / 2;
  // Below half of the smaller half size, so two chamfers never meet. A width of 10 and a thickness
  // of 4 give c = 0.9: the front flat runs from -4.1 to 4.1 and the sides from 1.1 to -1.1.
  const double c = std::min(h, t) * 0.45;  // chamfer
  Profile p;
  p.closed = true;
  p.points = {{-h + c, t, true}, {h - c, t, true},   {h, t - c, true},   {h, -t + c, true},
              {h - c, -t, true}, {-h + c, -t, true}, {-h, -t + c, true}, {-h, t - c, true}};
  Mesh m;
  SweepShape(m, RingPath(radius, segments), p, 2);
  return m;
}

void AddStuds(Mesh& ring, double radius, double front, double studRadius, int count,
              double chordError) {
  const int segments = ArcSegments(studRadius, 2 * kPi, chordError);
  for (int i = 0; i < count; ++i) {
    const double a = 2 * kPi * i / count;
    Shape stud;
    // Sine for x and cosine for y start at the top and go clockwise: of 12 studs, number 3 is at
    // (radius, 0).
    stud.contours.push_back(
        Circle({radius * std::sin(a), radius * std::cos(a)}, studRadius, segments));
    NormalizeShape(stud);
    // Sunk a little into the band so no seam shows; the deep bevel rounds the top.
    ExtrudeBevelled(ring, stud, front - 0.5, front + studRadius * 0.8, studRadius * 0.5);
  }
}

// Traces the outline counter-clockwise from the tip: down the left side, round the bottom and up
// the right. The square roots need baseHalf, and with a tail also tailHalf, to be no larger than
// the hub radius; tailHalf must not exceed weightRadius either.
Shape HandOutline(const HandStyle& s) {
  Contour c;
  const double yAttach = std::sqrt(s.hubRadius * s.hubRadius - s.baseHalf * s.baseHalf);
  // With a hub radius of 6 and a baseHalf of 3, yAttach is 5.196 and aBlade 60 degrees, so the
  // blade's left side meets the hub at 120 degrees.
  const double aBlade = std::atan2(yAttach, s.baseHalf);  // where the blade meets the hub
  c.push_back({0, s.length});
  c.push_back({-s.tipHalf, s.length - s.pointLength});
  c.push_back({-s.baseHalf, yAttach});
  const auto arc = [&](double radius, double a0, double a1) {
    return ArcSegments(radius, a1 - a0, s.chordError);
  };
  if (s.tailLength > 0) {
    const double yTail = std::sqrt(s.hubRadius * s.hubRadius - s.tailHalf * s.tailHalf);
    const double aTail = std::atan2(yTail, s.tailHalf);
    // Left of the hub down to the tail, the tail, the weight, and back up on the right.
    AppendArc(c, {0, 0}, s.hubRadius, kPi - aBlade, kPi + aTail,
              arc(s.hubRadius, kPi - aBlade, kPi + aTail));
    const Vec2 weight{0, -s.tailLength};
    const double yWeight = std::sqrt(s.weightRadius * s.weightRadius - s.tailHalf * s.tailHalf);
    const double aWeight = std::atan2(yWeight, s.tailHalf);
    // Starts at the upper left of the weight and runs under it to the upper right. Adding a full
    // turn to the end angle keeps the angles rising, and so the arc counter-clockwise.
    AppendArc(c, weight, s.weightRadius, kPi - aWeight, 2 * kPi + aWeight,
              arc(s.weightRadius, kPi - aWeight, 2 * kPi + aWeight));
    AppendArc(c, {0, 0}, s.hubRadius, -aTail, aBlade, arc(s.hubRadius, -aTail, aBlade));
  } else {
    // Without a tail one arc takes the long way round below the blade, from 120 to 420 degrees in
    // the example above.
    AppendArc(c, {0, 0}, s.hubRadius, kPi - aBlade, 2 * kPi + aBlade,
              arc(s.hubRadius, kPi - aBlade, 2 * kPi + aBlade));
  }
  c.push_back({s.baseHalf, yAttach});
  c.push_back({s.tipHalf, s.length - s.pointLength});
  Shape shape;
  shape.contours.push_back(c);
  NormalizeShape(shape);
  return shape;
}

Mesh Hand(const HandStyle& style) {
  Mesh m;
  ExtrudeBevelled(m, HandOutline(style), style.yBack, style.yFront, style.bevel);
  return m;
}

Shape LeafOutline(double length, double width, double angle, Vec2 at, double chordError) {
  // Two arcs through both ends whose sagitta is half the width.
  const double half = length / 2, sag = width / 2;
  // Follows from half² + (r - sag)² = r². A length of 8 and a width of 4 give r = 5 and a = 53
  // degrees. The width must be above zero and no more than the length, or asin would miss part of
  // the arc.
  const double r = (half * half + sag * sag) / (2 * sag);
  const double a = std::asin(half / r);
  const int segments = ArcSegments(r, 2 * a, chordError);
  Contour c;
  AppendArc(c, {half, sag - r}, r, kPi / 2 + a, kPi / 2 - a, segments);
  // The next arc begins at this same tip. The second pop_back drops the return to the origin,
  // where the contour closes by itself.
  c.pop_back();
  AppendArc(c, {half, r - sag}, r, -kPi / 2 + a, -kPi / 2 - a, segments);
  c.pop_back();
  const double ca = std::cos(angle), sa = std::sin(angle);
  // Turned before it is moved, so the leaf swings about its starting end and that end lands on
  // `at`.
  for (Vec2& p : c) p = Vec2{p.x * ca - p.y * sa, p.x * sa + p.y * ca} + at;
  Shape s;
  s.contours.push_back(c);
  NormalizeShape(s);
  return s;
}

}  // namespace logogen

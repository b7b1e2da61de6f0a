/*
 * Cleans, measures, offsets and creates closed 2D contours. NormalizeShape sets up what the
 * offsetting relies on: distinct neighbouring corners, and the solid on the left of each edge, so
 * that the right-hand normals in Miter point out of it. OffsetContour then moves each corner along
 * its miter. The closing edge is implied, so neighbours are found by index modulo the contour's
 * size.
 */
#include "outline.h"

#include <algorithm>
#include <cmath>

namespace logogen {

namespace {
constexpr double kMergeDistance = 1e-4;
// The limit takes effect once the cosine of the half turn drops below 0.4, which is a turn of
// about 133 degrees.
constexpr double kMaxMiter = 2.5;
// Corners turning more than this many degrees read as creases.
constexpr double kCreaseDegrees = 32.0;
}  // namespace

// Shoelace sum, positive for counter-clockwise contours. The unit square from (0,0) gives cross
// products 0, 1, 1, 0 and so an area of 1.
double SignedArea(const Contour& c) {
  double a = 0;
  for (size_t i = 0; i < c.size(); ++i) a += Cross(c[i], c[(i + 1) % c.size()]);
  return a * 0.5;
}

// Counts crossings of a ray towards +x; an odd number means inside. The two y tests must differ,
// which counts a corner on the ray once and skips level edges, so the division never meets a zero.
bool ContainsPoint(const Contour& c, Vec2 p) {
  bool inside = false;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
    if ((c[i].y > p.y) != (c[j].y > p.y) &&
        p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x) {
      inside = !inside;
    }
  }
  return inside;
}

void NormalizeShape(Shape& shape) {
  std::vector<Contour> kept;
  for (Contour& c : shape.contours) {
    Contour clean;
    for (Vec2 p : c) {
      if (clean.empty() || Length(p - clean.back()) > kMergeDistance) clean.push_back(p);
    }
    // The contour is closed, so a last point lying on the first is a repeat as well.
    while (clean.size() > 1 && Length(clean.front() - clean.back()) <= kMergeDistance) {
      clean.pop_back();
    }
    // A point in the middle of a straight run would leave a T-junction between the cap's
    // triangles and the walls: drop it.
    for (size_t i = 0; clean.size() > 3 && i < clean.size();) {
      const size_t n = clean.size();
      const Vec2 d0 = Normalized(clean[i] - clean[(i + n - 1) % n]);
      const Vec2 d1 = Normalized(clean[(i + 1) % n] - clean[i]);
      // The dot product keeps spikes: a full reversal has a zero cross product too, but is a real
      // corner. After an erase `i` stays put, because the next corner has moved into its place.
      if (std::abs(Cross(d0, d1)) < 1e-6 && Dot(d0, d1) > 0) {
        clean.erase(clean.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    if (clean.size() >= 3 && std::abs(SignedArea(clean)) > 1e-6) kept.push_back(std::move(clean));
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    int depth = 0;
    for (size_t j = 0; j < kept.size(); ++j) {
      // One corner stands for the whole contour, which presumes that contours do not cross each
      // other. An outer edge has depth 0, its hole 1 and an island in the hole 2, so the island is
      // counter-clockwise again.
      if (i != j && ContainsPoint(kept[j], kept[i][0])) ++depth;
    }
    const bool wantCcw = depth % 2 == 0;
    if ((SignedArea(kept[i]) > 0) != wantCcw) std::reverse(kept[i].begin(), kept[i].end());
  }
  shape.contours = std::move(kept);
}

Vec2 Miter(Vec2 prev, Vec2 at, Vec2 next) {
  const Vec2 n0 = RightNormal(at - prev);
  const Vec2 n1 = RightNormal(next - at);
  Vec2 sum = n0 + n1;
  if (Length(sum) < 1e-9) return n0;  // a full reversal: push straight out
  const Vec2 dir = Normalized(sum);
  // A step of 1 / cosHalf along the miter moves both edges by exactly 1. At a right angle cosHalf
  // is 0.707 and the step 1.414.
  const double cosHalf = Dot(dir, n0);
  const double scale = std::min(1.0 / std::max(cosHalf, 1e-6), kMaxMiter);
  return dir * scale;
}

Contour OffsetContour(const Contour& c, double d) {
  const size_t n = c.size();
  Contour moved(n);
  for (size_t i = 0; i < n; ++i) {
    moved[i] = c[i] + Miter(c[(i + n - 1) % n], c[i], c[(i + 1) % n]) * d;
  }
  return moved;
}

Shape OffsetShape(const Shape& shape, double d) {
  Shape out;
  for (const Contour& c : shape.contours) out.contours.push_back(OffsetContour(c, d));
  return out;
}

bool IsSharpCorner(Vec2 prev, Vec2 at, Vec2 next) {
  const Vec2 d0 = Normalized(at - prev);
  const Vec2 d1 = Normalized(next - at);
  // A larger turn has a smaller cosine. The limit is about 0.848, so a 30 degree turn (0.866)
  // stays smooth.
  return Dot(d0, d1) < std::cos(kCreaseDegrees * kPi / 180.0);
}

void TranslateShape(Shape& shape, Vec2 offset) {
  for (Contour& c : shape.contours) {
    for (Vec2& p : c) p = p + offset;
  }
}

void ScaleShape(Shape& shape, double factor) {
  for (Contour& c : shape.contours) {
    for (Vec2& p : c) p = p * factor;
  }
}

// A shape without points leaves min at 1e30 and max at -1e30, so min greater than max marks it as
// empty.
void BoundsOf(const Shape& shape, Vec2& min, Vec2& max) {
  min = {1e30, 1e30};
  max = {-1e30, -1e30};
  for (const Contour& c : shape.contours) {
    for (Vec2 p : c) {
      min = {std::min(min.x, p.x), std::min(min.y, p.y)};
      max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
  }
}

// For a full circle of radius 100 and an error of 0.05 the chords need 99.3 segments and the turn
// limit 12, so the result is 100. When the error is not below the radius, acos is avoided and the
// turn limit decides.
int ArcSegments(double radius, double angle, double chordError) {
  angle = std::abs(angle);
  // The chord of a segment turning by t lies radius * (1 - cos(t / 2)) inside the arc.
  const double byError =
      chordError < radius ? angle / (2 * std::acos(1 - chordError / radius)) : 1.0;
  // Less a hair, so an exact fit does not round up to one segment more.
  const double needed = std::max(byError, angle / kSmoothTurn) - 1e-9;
  return std::max(1, static_cast<int>(std::ceil(needed)));
}

Contour Circle(Vec2 centre, double radius, int segments) {
  Contour c;
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * kPi * i / segments;
    c.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return c;
}

}  // namespace logogen

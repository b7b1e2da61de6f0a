// Closed 2D outlines (glyphs, hands, leaves) and the per-corner data that extrusion needs.
// Depends on vec.h only. Outline space: x right, y up (becomes model x and z).
#pragma once

#include <vector>

#include "vec.h"

namespace logogen {

using Contour = std::vector<Vec2>;  // closed; the last point does not repeat the first

struct Shape {
  std::vector<Contour> contours;
};

// Drops repeated points and makes every outer contour counter-clockwise and every hole
// clockwise (decided by nesting depth), so the solid is always on the left of an edge.
void NormalizeShape(Shape& shape);

double SignedArea(const Contour& c);
bool ContainsPoint(const Contour& c, Vec2 p);

// Per-corner offset direction: moving a corner by d * miter moves both adjacent edges
// outward by d. The miter is clamped so spikes at very sharp corners stay short.
Vec2 Miter(Vec2 prev, Vec2 at, Vec2 next);

// Every corner moved by d along its miter (negative d goes into the solid): the contour that
// a bevel of depth -d leaves on the face. Where the turns are tighter than d the result
// crosses itself; its loops then wind the other way.
Contour OffsetContour(const Contour& c, double d);
Shape OffsetShape(const Shape& shape, double d);

// True where the outline turns by more than the crease angle: such a corner gets its own
// vertices on each side so walls meet with a crisp edge.
bool IsSharpCorner(Vec2 prev, Vec2 at, Vec2 next);

void TranslateShape(Shape& shape, Vec2 offset);
void ScaleShape(Shape& shape, double factor);
void BoundsOf(const Shape& shape, Vec2& min, Vec2& max);

// The largest turn between two segments of a flattened curve: below the crease angle of
// IsSharpCorner, so the walls along a curve shade smooth however coarse its segments.
inline constexpr double kSmoothTurn = 30 * kPi / 180;

// The fewest segments for an arc of `angle` radians whose chords stay within `chordError` of
// the arc and turn by at most kSmoothTurn each.
int ArcSegments(double radius, double angle, double chordError);

// A counter-clockwise circle of `segments` corners, starting on the +x side.
Contour Circle(Vec2 centre, double radius, int segments);

}  // namespace logogen

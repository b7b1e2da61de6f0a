// Builders for the logo's non-text parts: rings, hands, leaves. Depend on extrude.h.
#pragma once

#include "mesh.h"
#include "outline.h"

namespace logogen {

// A round-tube ring (torus) in the clock face plane, centred on the origin.
Mesh TorusRing(double radius, double tube, int segments, int tubeSegments);

// A flat band ring: `width` across, `thickness` deep, edges softly chamfered.
Mesh BandRing(double radius, double width, double thickness, int segments);

// Round studs on the front of a band ring, one at each of `count` even steps from 12 o'clock:
// they let a turn of the ring within its own plane be seen. Their circles keep within
// `chordError`.
void AddStuds(Mesh& ring, double radius, double front, double studRadius, int count,
              double chordError);

struct HandStyle {
  double length = 100;     // from the centre to the tip, along +Z
  double baseHalf = 3;     // half width where the blade leaves the hub
  double tipHalf = 1;      // half width just before the point
  double pointLength = 6;  // length of the pointed tip
  double hubRadius = 6;
  double tailLength = 0;  // a counterweight behind the centre when > 0
  double tailHalf = 1;
  double weightRadius = 0;
  double yBack = 0, yFront = 3;
  double bevel = 0.6;
  double chordError = 0.05;  // of the round hub and weight
};

// The outline of a hand pointing at 12, as one contour around blade, hub and tail.
Shape HandOutline(const HandStyle& style);
Mesh Hand(const HandStyle& style);

// A pointed leaf (two circular arcs, within `chordError`) of the given length and width,
// lying along +X from the origin before being turned by `angle` and moved to `at`.
Shape LeafOutline(double length, double width, double angle, Vec2 at, double chordError);

// Appends an arc from angle a0 to a1 (radians, either direction), both ends included.
void AppendArc(Contour& c, Vec2 centre, double radius, double a0, double a1, int segments);

}  // namespace logogen

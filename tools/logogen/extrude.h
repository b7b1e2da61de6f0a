// Turns 2D outlines into solids: a profile swept along every contour, flat caps, and the
// usual bevelled extrusion built from both. Depends on mesh.h, outline.h, triangulate.h.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh.h"
#include "outline.h"

namespace logogen {

// One point of a cross-section: d is the offset outward from the contour (negative goes
// into the solid), y the depth in model space (+Y towards the viewer). A sharp point gets
// separate vertices on each side, so the surfaces meeting there do not smooth together.
struct ProfilePoint {
  double d = 0;
  double y = 0;
  bool sharp = false;
};

// Walk the cross-section clockwise in (d right, y up): the outward side is then on the
// left of each step, e.g. front (y high) first, then outward, then back.
struct Profile {
  std::vector<ProfilePoint> points;
  bool closed = false;
};

// Sweeps the profile along every contour of the shape (outline x -> model x, outline y ->
// model z). Smoothing values start at `firstSmoothing` and double at every sharp point.
void SweepShape(Mesh& mesh, const Shape& shape, const Profile& profile, uint32_t firstSmoothing);

// A flat cap at depth y, facing +Y (front) or -Y (back), that fills the shape's outline
// offset by `d` (OffsetShape) once: it meets a sweep whose profile ends at that offset.
bool CapShape(Mesh& mesh, const Shape& shape, double d, double y, bool front, uint32_t smoothing);

// A solid from yBack to yFront with a 45-degree chamfer of `bevel` on both faces.
bool ExtrudeBevelled(Mesh& mesh, const Shape& shape, double yBack, double yFront, double bevel);

}  // namespace logogen

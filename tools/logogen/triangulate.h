// Triangulates a polygon with holes through GLU's tessellator (libglu1-mesa-dev).
// Depends on outline.h.
#pragma once

#include <vector>

#include "outline.h"

namespace logogen {

// A point of the triangulation: a weighted mix of the shape's corners (numbered contour by
// contour). Most are one corner with weight 1; the tessellator adds mixes where edges cross.
struct TessPoint {
  int corner[4] = {0, 0, 0, 0};
  double weight[4] = {1, 0, 0, 0};
};

struct Triangulation {
  std::vector<TessPoint> points;
  std::vector<int> triangles;  // three point indices each; orientation is left to the caller
};

// Fills the parts of the plane that the contours wind around a positive number of times: a
// normalized shape exactly, and of an inset outline that crosses itself only the part the
// bevel leaves (its inside-out loops stay empty). Returns false if the tessellator failed.
bool Triangulate(const Shape& shape, Triangulation& out);

}  // namespace logogen

/*
 * Turns flat outlines into solid meshes by appending vertices and triangles to a mesh the caller
 * owns. Walls come from sweeping a profile around each contour, with a grid that duplicates
 * vertices wherever shading must break; caps come from tessellating the outline after an inset.
 * The bevelled extrusion joins the two, and its caps use the same inset and height as the ends of
 * its profile, so that the edges meet.
 */
#include "extrude.h"

#include "triangulate.h"

namespace logogen {

namespace {

// Vertices of one contour's sweep: for each corner and each profile point up to two copies
// (the side before and the side after a sharp corner or point).
class SweepGrid {
 public:
  SweepGrid(Mesh& mesh, const Contour& c, const Profile& profile)
      : m_points(profile.points.size()) {
    const size_t n = c.size();
    m_base.resize(n * m_points);
    for (size_t i = 0; i < n; ++i) {
      const Vec2 prev = c[(i + n - 1) % n], at = c[i], next = c[(i + 1) % n];
      const Vec2 miter = Miter(prev, at, next);
      const bool sharpCorner = IsSharpCorner(prev, at, next);
      for (size_t j = 0; j < m_points; ++j) {
        const ProfilePoint& pp = profile.points[j];
        // The profile's d moves the corner along its miter within the outline's plane; the
        // outline's y then becomes the model's z, and the profile supplies the height.
        const Vec2 p = at + miter * pp.d;
        const Vec3 pos{p.x, pp.y, p.y};
        const int copies = (sharpCorner ? 2 : 1) * (pp.sharp ? 2 : 1);
        m_base[i * m_points + j] = {mesh.AddVertex(pos), sharpCorner, pp.sharp};
        for (int k = 1; k < copies; ++k) mesh.AddVertex(pos);
      }
    }
  }

  // cornerSide/pointSide: 0 = the copy used before the corner/point, 1 = after it.
  uint32_t At(size_t corner, int cornerSide, size_t point, int pointSide) const {
    // Copies are stored with the point side varying fastest. Where both are sharp, after the
    // corner and before the point is 1 * 2 + 0, the third of four copies. Smooth sides fall back
    // to copy 0.
    const Entry& e = m_base[corner * m_points + point];
    const int cs = e.sharpCorner ? cornerSide : 0;
    const int ps = e.sharpPoint ? pointSide : 0;
    const int pointCopies = e.sharpPoint ? 2 : 1;
    return e.first + static_cast<uint32_t>(cs * pointCopies + ps);
  }

 private:
  struct Entry {
    uint32_t first;
    bool sharpCorner;
    bool sharpPoint;
  };
  size_t m_points;
  std::vector<Entry> m_base;
};

}  // namespace

void SweepShape(Mesh& mesh, const Shape& shape, const Profile& profile, uint32_t firstSmoothing) {
  const size_t np = profile.points.size();
  const size_t segments = profile.closed ? np : np - 1;
  // Has to come before smoothing is sized: for an open profile without points, np - 1 wraps to a
  // huge number.
  if (np < 2) return;

  // Smoothing value of each profile segment: a new value after every sharp point.
  std::vector<uint32_t> smoothing(segments);
  uint32_t value = firstSmoothing;
  for (size_t j = 0; j < segments; ++j) {
    if (j > 0 && profile.points[j].sharp) value <<= 1;
    smoothing[j] = value;
  }
  if (profile.closed && !profile.points[0].sharp) {
    // A closed profile whose first point is smooth has its last run continue into the first, so
    // that run takes the first value, walking back to the nearest sharp point.
    for (size_t j = segments; j-- > 0 && smoothing[j] == value;) smoothing[j] = firstSmoothing;
  }

  for (const Contour& c : shape.contours) {
    const size_t n = c.size();
    SweepGrid grid(mesh, c, profile);
    for (size_t i = 0; i < n; ++i) {
      const size_t i1 = (i + 1) % n;
      const Vec2 edgeNormal = RightNormal(c[i1] - c[i]);
      for (size_t j = 0; j < segments; ++j) {
        const size_t j1 = (j + 1) % np;
        const ProfilePoint& p0 = profile.points[j];
        const ProfilePoint& p1 = profile.points[j1];
        // The normal lies to the left of the direction of travel in (d, y), so a profile has to
        // run from front to back along the outside: straight down gives (1, 0), away from the
        // contour.
        const Vec2 pn = Normalized(Vec2{-(p1.y - p0.y), p1.d - p0.d});
        const Vec3 outward{edgeNormal.x * pn.x, pn.y, edgeNormal.y * pn.x};
        // Each quad takes the copies on its own side: after corner i and before the next one,
        // after point j and before the next one.
        const uint32_t a = grid.At(i, 1, j, 1), b = grid.At(i1, 0, j, 1);
        const uint32_t cc = grid.At(i1, 0, j1, 0), d = grid.At(i, 1, j1, 0);
        mesh.AddTriangle(a, b, cc, outward, smoothing[j]);
        mesh.AddTriangle(a, cc, d, outward, smoothing[j]);
      }
    }
  }
}

bool CapShape(Mesh& mesh, const Shape& shape, double d, double y, bool front, uint32_t smoothing) {
  // The inset outline itself is tessellated: moving the corners of a tessellation of the
  // original outline would fold its thin triangles over each other.
  const Shape inset = OffsetShape(shape, d);
  Triangulation tri;
  if (!Triangulate(inset, tri)) return false;
  std::vector<Vec2> corners;
  for (const Contour& c : inset.contours) corners.insert(corners.end(), c.begin(), c.end());
  const auto base = static_cast<uint32_t>(mesh.vertices.size());
  for (const TessPoint& tp : tri.points) {
    Vec2 p;
    // A tessellation point is a weighted blend of corners, indexed across all contours laid end to
    // end, so corners must keep the order of inset.contours.
    for (int k = 0; k < 4; ++k) p = p + corners[tp.corner[k]] * tp.weight[k];
    mesh.AddVertex({p.x, y, p.y});
  }
  const Vec3 outward{0, front ? 1.0 : -1.0, 0};
  for (size_t t = 0; t + 2 < tri.triangles.size(); t += 3) {
    mesh.AddTriangle(base + tri.triangles[t], base + tri.triangles[t + 1],
                     base + tri.triangles[t + 2], outward, smoothing);
  }
  return true;
}

bool ExtrudeBevelled(Mesh& mesh, const Shape& shape, double yBack, double yFront, double bevel) {
  Profile side;
  // With bevel 2 and heights 0 to 10 the points are (-2, 10), (0, 8), (0, 2) and (-2, 0).
  side.points = {{-bevel, yFront, true},
                 {0, yFront - bevel, true},
                 {0, yBack + bevel, true},
                 {-bevel, yBack, true}};
  // Starting at 2 gives the three bands the values 2, 4 and 8, which share no bit with the caps'
  // 1, so all the edges stay hard.
  SweepShape(mesh, shape, side, 2);
  return CapShape(mesh, shape, -bevel, yFront, true, 1) &&
         CapShape(mesh, shape, -bevel, yBack, false, 1);
}

}  // namespace logogen

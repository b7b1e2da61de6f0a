#include "mesh.h"

#include <cmath>
#include <map>
#include <utility>

namespace logogen {

namespace {
// Below this doubled area (in square units) a float cross product loses its direction.
constexpr double kMinDoubledArea = 1e-5;
}  // namespace

uint32_t Mesh::AddVertex(Vec3 p) {
  vertices.push_back(p);
  return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(uint32_t i0, uint32_t i1, uint32_t i2, Vec3 outward, uint32_t smoothing) {
  const Vec3 p0 = vertices[i0], p1 = vertices[i1], p2 = vertices[i2];
  const Vec3 n = Cross(p1 - p0, p2 - p1);
  if (Length(n) < kMinDoubledArea) return;
  if (Dot(n, outward) >= 0) {
    faces.push_back({i0, i1, i2, smoothing});
  } else {
    faces.push_back({i0, i2, i1, smoothing});
  }
}

void Mesh::Append(const Mesh& other) {
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (Face f : other.faces) {
    faces.push_back({f.a + base, f.b + base, f.c + base, f.smoothing});
  }
}

void Mesh::Translate(Vec3 offset) {
  for (Vec3& v : vertices) v = v + offset;
}

void Mesh::Scale(double factor) {
  for (Vec3& v : vertices) v = v * factor;
}

namespace {

// One side of a cut: the kept corners and the split points, each added once.
class CutSide {
 public:
  CutSide(const Mesh& source, Mesh& out) : m_source(source), m_out(out) {}

  uint32_t Corner(uint32_t v) {
    auto [it, added] = m_corners.try_emplace(v, 0);
    if (added) it->second = m_out.AddVertex(m_source.vertices[v]);
    return it->second;
  }
  // The point where edge a-b meets the plane, t of the way from a.
  uint32_t Split(uint32_t a, uint32_t b, double t) {
    if (a > b) {
      std::swap(a, b);
      t = 1 - t;
    }
    auto [it, added] = m_splits.try_emplace({a, b}, 0);
    if (added) {
      const Vec3 pa = m_source.vertices[a], pb = m_source.vertices[b];
      it->second = m_out.AddVertex(pa + (pb - pa) * t);
    }
    return it->second;
  }

 private:
  const Mesh& m_source;
  Mesh& m_out;
  std::map<uint32_t, uint32_t> m_corners;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_splits;
};

}  // namespace

void CutMesh(const Mesh& mesh, Vec3 normal, double offset, Mesh& above, Mesh& below) {
  // Corners this close to the plane count as on it, so no sliver is cut off.
  constexpr double kOnPlane = 1e-9;
  CutSide sides[2] = {CutSide(mesh, above), CutSide(mesh, below)};
  Mesh* outs[2] = {&above, &below};
  for (const Face& f : mesh.faces) {
    const uint32_t corner[3] = {f.a, f.b, f.c};
    double dist[3];
    for (int k = 0; k < 3; ++k) {
      dist[k] = Dot(mesh.vertices[corner[k]], normal) - offset;
      if (std::abs(dist[k]) < kOnPlane) dist[k] = 0;
    }
    const Vec3 outward = FaceNormal(mesh, f);
    const bool inPlane = dist[0] == 0 && dist[1] == 0 && dist[2] == 0;
    for (int side = 0; side < 2; ++side) {
      if (inPlane && side == 1) break;  // one copy only, above
      const double sign = side == 0 ? 1 : -1;
      // The face clipped to this side: up to four points in the face's order, each a kept
      // corner (t < 0) or a split point t of the way along the edge from corner k.
      struct Point {
        int k;
        double t;
      } poly[4];
      int n = 0;
      for (int k = 0; k < 3; ++k) {
        const double d0 = dist[k] * sign, d1 = dist[(k + 1) % 3] * sign;
        if (d0 >= 0) poly[n++] = {k, -1};
        if ((d0 > 0 && d1 < 0) || (d0 < 0 && d1 > 0)) poly[n++] = {k, d0 / (d0 - d1)};
      }
      if (n < 3) continue;
      uint32_t index[4];
      for (int i = 0; i < n; ++i) {
        const Point p = poly[i];
        index[i] = p.t < 0 ? sides[side].Corner(corner[p.k])
                           : sides[side].Split(corner[p.k], corner[(p.k + 1) % 3], p.t);
      }
      for (int i = 1; i + 1 < n; ++i) {
        outs[side]->AddTriangle(index[0], index[i], index[i + 1], outward, f.smoothing);
      }
    }
  }
}

Vec3 FaceNormal(const Mesh& mesh, const Face& face) {
  const Vec3 p0 = mesh.vertices[face.a], p1 = mesh.vertices[face.b], p2 = mesh.vertices[face.c];
  return Normalized(Cross(p1 - p0, p2 - p1));
}

}  // namespace logogen

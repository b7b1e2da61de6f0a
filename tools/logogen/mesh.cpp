#include "mesh.h"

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

Vec3 FaceNormal(const Mesh& mesh, const Face& face) {
  const Vec3 p0 = mesh.vertices[face.a], p1 = mesh.vertices[face.b], p2 = mesh.vertices[face.c];
  return Normalized(Cross(p1 - p0, p2 - p1));
}

}  // namespace logogen

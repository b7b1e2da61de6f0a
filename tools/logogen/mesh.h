// A named triangle mesh in model space (+X right, +Z up, +Y towards the viewer).
// Depends on vec.h only; the file writer converts to the stored convention.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vec.h"

namespace logogen {

struct Face {
  uint32_t a = 0, b = 0, c = 0;
  uint32_t smoothing = 0;
};

struct Mesh {
  std::string name;
  std::string material;
  std::vector<Vec3> vertices;
  std::vector<Face> faces;

  uint32_t AddVertex(Vec3 p);
  // Adds the triangle so that it faces `outward` (front faces are clockwise seen from the
  // side they face). Triangles too small to have a normal in single precision are dropped,
  // so that no face reaches the reader without a direction.
  void AddTriangle(uint32_t i0, uint32_t i1, uint32_t i2, Vec3 outward, uint32_t smoothing);
  // Appends another mesh's geometry (its faces keep their smoothing values).
  void Append(const Mesh& other);
  void Translate(Vec3 offset);
  void Scale(double factor);
};

// Cuts the mesh by the plane Dot(p, normal) = offset into the part on the side the normal
// points to and the part behind it. Faces across the plane are split there; the new corners
// are shared by the faces on each side, so smoothing goes on across the split edges. Nothing
// closes the cut: it is for parts that stay joined, such as one glyph in two meshes.
void CutMesh(const Mesh& mesh, Vec3 normal, double offset, Mesh& above, Mesh& below);

// The normal a face of this mesh gets, from its corners in stored order.
Vec3 FaceNormal(const Mesh& mesh, const Face& face);

}  // namespace logogen

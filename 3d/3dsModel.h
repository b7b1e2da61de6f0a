// Normals of loaded 3DS objects: the face normals the reader computes after loading, and the
// corner normals the builder smooths by smoothing group. Depends on 3dsRecords.h and the device
// types (D3DVECTOR).
#pragma once

#include <cstddef>
#include <vector>

#include "3dsRecords.h"
#include "platform/d3d9/d3d9types.h"

// The unit normal of the triangle p0, p1, p2 (three floats each): (p1 - p0) x (p2 - p1), scaled
// to unit length. Clockwise corners seen by a viewer give a normal towards that viewer. A
// triangle with no normal direction (corners on one line, or a length that cannot be scaled)
// gets the zero vector, never a NaN.
D3DVECTOR FaceNormal(const float* p0, const float* p1, const float* p2);

// Replaces the object's pNormals with one face normal per face. A face with an index at or past
// nVertices gets the zero normal.
void ComputeFaceNormals(T3dsObject& object);

// The faces that use each vertex index, in ascending face order, each face once per vertex, and
// each face's normal scaled to unit length once: what makes smoothing linear in the face count.
// Indices at or past nVertices are left out. Made for an object whose pNormals are computed.
class CVertexFaces {
 public:
  explicit CVertexFaces(const T3dsObject& object);
  int Count(DWORD vertex) const {
    return vertex < m_nVertices ? m_offsets[vertex + 1] - m_offsets[vertex] : 0;
  }
  const int* Faces(DWORD vertex) const { return m_faces.data() + m_offsets[vertex]; }
  DWORD Vertices() const { return m_nVertices; }
  // Face j's normal at unit length, or zero when it has no direction.
  const D3DVECTOR& Unit(int j) const { return m_units[static_cast<size_t>(j)]; }
  bool HasUnits(int faces) const { return static_cast<int>(m_units.size()) == faces; }

 private:
  DWORD m_nVertices;
  std::vector<D3DVECTOR> m_units;
  std::vector<int> m_offsets;  // m_nVertices + 1 entries
  std::vector<int> m_faces;
};

// The three corner normals of one face (corners a, b, c): each the face's own normal averaged
// with the normals of the other faces that share that vertex index and have an equal smoothing
// value, summed in ascending face order. Returns 0 when the object has no face normals. An
// object with no smoothing value for every face gets its face normal at all three corners;
// faces with a zero normal take no part in their neighbours' sums.
//
// This version searches all faces for every corner, which is the definition; the builder uses the
// one with CVertexFaces, whose results are equal bit for bit. It also returns 0 for a face with an
// index that CVertexFaces left out.
BOOL SmoothCornerNormals(const T3dsObject& object, int face, D3DVECTOR corners[3]);
BOOL SmoothCornerNormals(const T3dsObject& object, const CVertexFaces& vertexFaces, int face,
                         D3DVECTOR corners[3]);

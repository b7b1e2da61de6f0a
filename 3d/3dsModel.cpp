/*
 * Computes face normals from triangle corners and blends them into corner normals for smooth
 * shading. ComputeFaceNormals must run first, because CVertexFaces and both SmoothCornerNormals
 * versions read the normals it stores in the object. CVertexFaces lists the faces around each
 * vertex, so the version that takes it visits just those, while the other searches the whole
 * object. Both add the same unit normals in the same order through TCornerSum, which keeps their
 * rounding equal.
 */
#include "3dsModel.h"

#include <cmath>

namespace {

const D3DVECTOR kZero = {0.0f, 0.0f, 0.0f};

bool IsZero(const D3DVECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// v scaled to unit length, each component times 1 / length; false when that gives no finite
// direction. Both smoothing versions go through here so that they round alike.
bool ScaledToUnit(const D3DVECTOR& v, D3DVECTOR* out) {
  // A tiny vector can fail too: 1e-30 squared is 0 in float, so the scale is infinite and the
  // finite test below rejects the result.
  float scale = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  D3DVECTOR r = {v.x * scale, v.y * scale, v.z * scale};
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) return false;
  *out = r;
  return true;
}

D3DVECTOR NormalOf(const T3dsObject& object, int face) {
  const float* n = object.pNormals + 3 * face;
  return {n[0], n[1], n[2]};
}

DWORD Corner(const T3dsFace& f, int k) { return k == 0 ? f.a : (k == 1 ? f.b : f.c); }

bool HasVertex(const T3dsFace& f, DWORD v) { return f.a == v || f.b == v || f.c == v; }

bool HasSmoothingValues(const T3dsObject& object) {
  return object.pSmoothing && object.nSmoothing >= object.nFaces;
}

// A face normal scaled to unit length, or zero for a face without direction, which is then left
// out of its neighbours' sums.
D3DVECTOR UnitOrZero(const D3DVECTOR& n) {
  D3DVECTOR unit;
  return IsZero(n) || !ScaledToUnit(n, &unit) ? kZero : unit;
}

// Accumulates one corner: the face's own normal, then each collected neighbour's unit normal.
struct TCornerSum {
  // Starts as the face's own normal, which m does not count; hence the m + 1 in Result.
  D3DVECTOR s;
  int m = 0;

  void Add(const D3DVECTOR& unit) {
    if (IsZero(unit)) return;
    s.x += unit.x;
    s.y += unit.y;
    s.z += unit.z;
    ++m;
  }

  D3DVECTOR Result(const D3DVECTOR& own) const {
    // Without contributing neighbours the own normal comes back unchanged. Otherwise own (0, 0, 1)
    // and one neighbour (1, 0, 0) give the mean (0.5, 0, 0.5) and the result (0.707, 0, 0.707);
    // exactly opposite normals cancel to zero.
    if (m == 0) return own;
    float inv = 1.0f / static_cast<float>(m + 1);
    D3DVECTOR mean = {s.x * inv, s.y * inv, s.z * inv}, unit;
    return ScaledToUnit(mean, &unit) ? unit : kZero;
  }
};

}  // namespace

D3DVECTOR FaceNormal(const float* p0, const float* p1, const float* p2) {
  float ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
  float wx = p2[0] - p1[0], wy = p2[1] - p1[1], wz = p2[2] - p1[2];
  D3DVECTOR n = {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
  D3DVECTOR unit;
  if (IsZero(n) || !ScaledToUnit(n, &unit)) return kZero;
  return unit;
}

void ComputeFaceNormals(T3dsObject& object) {
  int faces = object.nFaces > 0 && object.pFaces ? object.nFaces : 0;
  ReplaceArray(object.pNormals, 3 * static_cast<size_t>(faces));
  // Zero when there is no vertex array, so every face fails the index test and no null pointer is
  // read.
  auto vertices =
      static_cast<DWORD>(object.pVertices && object.nVertices > 0 ? object.nVertices : 0);
  for (int f = 0; f < faces; ++f) {
    const T3dsFace& face = object.pFaces[f];
    D3DVECTOR n = kZero;
    if (face.a < vertices && face.b < vertices && face.c < vertices)
      n = FaceNormal(object.pVertices + 3 * face.a, object.pVertices + 3 * face.b,
                     object.pVertices + 3 * face.c);
    object.pNormals[3 * f + 0] = n.x;
    object.pNormals[3 * f + 1] = n.y;
    object.pNormals[3 * f + 2] = n.z;
  }
}

CVertexFaces::CVertexFaces(const T3dsObject& object)
    : m_nVertices(static_cast<DWORD>(object.nVertices > 0 ? object.nVertices : 0)),
      m_offsets(m_nVertices + 1, 0) {
  int faces = object.pFaces ? object.nFaces : 0;
  if (object.pNormals) {
    m_units.resize(static_cast<size_t>(faces));
    for (int j = 0; j < faces; ++j)
      m_units[static_cast<size_t>(j)] = UnitOrZero(NormalOf(object, j));
  }
  // Count, then place: faces go in ascending order, each once per distinct vertex.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> next;
    if (pass == 1) {
      // Pass 0 left each vertex's count one slot up; the running sum turns the counts into start
      // offsets. Faces (0, 1, 2) and (0, 2, 3) with four vertices count 2, 1, 2, 1 and give
      // offsets 0, 2, 3, 5, 6.
      for (DWORD v = 0; v < m_nVertices; ++v) m_offsets[v + 1] += m_offsets[v];
      m_faces.resize(static_cast<size_t>(m_offsets[m_nVertices]));
      // Placing advances these copies, because Faces and Count still need the starts in m_offsets.
      next.assign(m_offsets.begin(), m_offsets.end() - 1);
    }
    for (int j = 0; j < faces; ++j) {
      const T3dsFace& f = object.pFaces[j];
      for (int k = 0; k < 3; ++k) {
        DWORD v = Corner(f, k);
        // Both passes must skip the same corners, or placing would not match the counted room. A
        // face (5, 5, 7) enters vertex 5 once.
        if (v >= m_nVertices || (k >= 1 && v == f.a) || (k == 2 && v == f.b)) continue;
        if (pass == 0)
          ++m_offsets[v + 1];
        else
          m_faces[static_cast<size_t>(next[v]++)] = j;
      }
    }
  }
}

BOOL SmoothCornerNormals(const T3dsObject& object, int face, D3DVECTOR corners[3]) {
  if (!object.pNormals || !object.pFaces || face < 0 || face >= object.nFaces) return FALSE;
  const D3DVECTOR own = NormalOf(object, face);
  if (!HasSmoothingValues(object)) {
    corners[0] = corners[1] = corners[2] = own;
    return TRUE;
  }
  const DWORD group = object.pSmoothing[face];
  for (int k = 0; k < 3; ++k) {
    DWORD v = Corner(object.pFaces[face], k);
    TCornerSum sum{own};
    for (int j = 0; j < object.nFaces; ++j) {
      // Values are compared whole, not bit by bit: 1 and 3 do not smooth together, but two faces
      // with 0 do.
      if (j == face || object.pSmoothing[j] != group || !HasVertex(object.pFaces[j], v)) continue;
      sum.Add(UnitOrZero(NormalOf(object, j)));
    }
    corners[k] = sum.Result(own);
  }
  return TRUE;
}

BOOL SmoothCornerNormals(const T3dsObject& object, const CVertexFaces& vertexFaces, int face,
                         D3DVECTOR corners[3]) {
  if (!object.pNormals || !object.pFaces || face < 0 || face >= object.nFaces ||
      !vertexFaces.HasUnits(object.nFaces))
    return FALSE;
  const T3dsFace& f = object.pFaces[face];
  const DWORD limit = vertexFaces.Vertices();
  // Faces does no range check, so every corner is tested before the lists are read.
  if (f.a >= limit || f.b >= limit || f.c >= limit) return FALSE;
  const D3DVECTOR own = NormalOf(object, face);
  if (!HasSmoothingValues(object)) {
    corners[0] = corners[1] = corners[2] = own;
    return TRUE;
  }
  const DWORD group = object.pSmoothing[face];
  for (int k = 0; k < 3; ++k) {
    DWORD v = Corner(f, k);
    TCornerSum sum{own};
    const int* faces = vertexFaces.Faces(v);
    for (int i = 0, n = vertexFaces.Count(v); i < n; ++i) {
      int j = faces[i];
      if (j == face || object.pSmoothing[j] != group) continue;
      sum.Add(vertexFaces.Unit(j));
    }
    corners[k] = sum.Result(own);
  }
  return TRUE;
}

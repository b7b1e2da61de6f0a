/*
 * Checks how face normals are computed from vertices and how they are averaged into corner normals
 * across smoothed neighbours. TMesh fills an object and computes its face normals at once, because
 * SmoothCornerNormals reads them and returns false without them. The averaging exists in two
 * forms: one takes just the object, the other also takes a CVertexFaces built from it. Hand-made
 * meshes pin down who counts as a neighbour and what degenerate faces do, and random meshes then
 * hold the second form to the first, bit for bit.
 */
#include "3d/3dsModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// An object built in the test: vertices, faces, optional smoothing values; face normals computed.
struct TMesh {
  T3dsObject object;
  TMesh(const std::vector<float>& vertices, const std::vector<T3dsFace>& faces,
        const std::vector<DWORD>& smoothing = {}) {
    // Three floats make a vertex, so 12 floats give 4 vertices.
    object.nVertices = static_cast<int>(vertices.size() / 3);
    object.pVertices = new float[vertices.size()];
    std::memcpy(object.pVertices, vertices.data(), vertices.size() * sizeof(float));
    object.nFaces = static_cast<int>(faces.size());
    object.pFaces = new T3dsFace[faces.size()];
    std::memcpy(object.pFaces, faces.data(), faces.size() * sizeof(T3dsFace));
    // The count follows the list given, even if it is shorter than the face list; the case with
    // too few smoothing values depends on that.
    if (!smoothing.empty()) {
      object.nSmoothing = static_cast<int>(smoothing.size());
      object.pSmoothing = new DWORD[smoothing.size()];
      std::memcpy(object.pSmoothing, smoothing.data(), smoothing.size() * sizeof(DWORD));
    }
    // Must come last, since it reads the vertices and faces filled above.
    ComputeFaceNormals(object);
  }
  D3DVECTOR FaceN(int f) const {
    return {object.pNormals[3 * f], object.pNormals[3 * f + 1], object.pNormals[3 * f + 2]};
  }
};

// Compares bits, which is stricter than ==: 0.0 and -0.0 count as different here.
bool Same(const D3DVECTOR& a, const D3DVECTOR& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FaceNormal, ClockwiseTriangleFacesItsViewerWithUnitLength) {
  // The edges from p0 are (1,0,0) and (1,1,0); their cross product is (0,0,1), already of unit
  // length, so exact comparison works.
  const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {1, 1, 0};
  D3DVECTOR n = FaceNormal(p0, p1, p2);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 1.0f);
  const float q0[3] = {3, -1, 2}, q1[3] = {7, 4, -5}, q2[3] = {-2, 8, 1};
  D3DVECTOR m = FaceNormal(q0, q1, q2);
  EXPECT_NEAR(m.x * m.x + m.y * m.y + m.z * m.z, 1.0f, 1e-6f);
}

TEST(FaceNormal, TrianglesWithoutDirectionGetZeroNeverNaN) {
  const float inf = INFINITY, nan = NAN;
  // In the third case the legs multiply to 1e-60, far below the smallest float, so the cross
  // product vanishes although the corners differ. In the last two an infinite or NaN coordinate
  // would spread through the products.
  const float cases[][3][3] = {
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},            // corners on one line
      {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}},            // one point
      {{0, 0, 0}, {1e-30f, 0, 0}, {0, 1e-30f, 0}},  // too small to scale
      {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}},         {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    D3DVECTOR n = FaceNormal(c[0], c[1], c[2]);
    // NaN compares unequal to everything, so these checks also fail on a NaN.
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);
  }
}

TEST(ComputeFaceNormals, ReplacesNormalsAndZeroesFacesPastTheVertices) {
  // Three vertices allow indices 0 to 2, so index 9 in the second face must give a zero normal
  // instead of a read past the array.
  TMesh mesh({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{0, 1, 2}, {0, 1, 9}});
  float* first = mesh.object.pNormals;
  ComputeFaceNormals(mesh.object);  // the old array is released (the asan run would see a leak)
  ASSERT_NE(mesh.object.pNormals, nullptr);
  (void)first;
  EXPECT_EQ(mesh.FaceN(0).z, 1.0f);
  EXPECT_TRUE(Same(mesh.FaceN(1), D3DVECTOR{0, 0, 0}));
}

// Two triangles sharing the edge 1-2 in the plane z = 0 folded along it, so their normals differ.
const std::vector<float> kFold = {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 1};
// Face 0 has the normal (0,0,1) and face 1 has (-1,0,1) scaled to unit length. Their normalised
// mean is about (-0.383, 0, 0.924), clearly apart from either face's own normal.
const std::vector<T3dsFace> kFoldFaces = {{0, 1, 2}, {1, 3, 2}};

// A neighbour must use the same vertex index and have an equal smoothing value. The values are
// compared whole, not as bit masks: 1 and 3 do not match, while 0 and 0 do. With fewer values than
// faces, smoothing is off for the mesh.
TEST(SmoothCornerNormals, NeighboursBySmoothingValueAndVertexIndex) {
  struct {
    const char* name;
    std::vector<float> vertices;
    std::vector<T3dsFace> faces;
    std::vector<DWORD> smoothing;
    bool smoothed;  // whether face 0's corner 1 (shared) differs from its face normal
  } cases[] = {
      {"equal value 0 smooths", kFold, kFoldFaces, {0, 0}, true},
      {"equal value 5 smooths", kFold, kFoldFaces, {5, 5}, true},
      {"values 1 and 3 share a bit but do not smooth", kFold, kFoldFaces, {1, 3}, false},
      {"no smoothing values: face normals", kFold, kFoldFaces, {}, false},
      {"too few smoothing values: face normals", kFold, kFoldFaces, {0}, false},
      {"same positions through other indices do not smooth",
       {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 2, 1, 1, 1, 1, 0},
       {{0, 1, 2}, {3, 4, 5}},
       {1, 1},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMesh mesh(c.vertices, c.faces, c.smoothing);
    D3DVECTOR corners[3];
    ASSERT_TRUE(SmoothCornerNormals(mesh.object, 0, corners));
    // Corner 0 (vertex 0) has no neighbour in either case: exactly the face normal.
    EXPECT_TRUE(Same(corners[0], mesh.FaceN(0)));
    EXPECT_EQ(!Same(corners[1], mesh.FaceN(0)), c.smoothed);
    if (c.smoothed) {
      D3DVECTOR a = mesh.FaceN(0), b = mesh.FaceN(1);
      // Both normals have unit length, so each face weighs the same whatever its area.
      D3DVECTOR mean = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
      float len = std::sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
      EXPECT_NEAR(corners[1].x, mean.x / len, 1e-6f);
      EXPECT_NEAR(corners[1].y, mean.y / len, 1e-6f);
      EXPECT_NEAR(corners[1].z, mean.z / len, 1e-6f);
    }
  }
}

TEST(SmoothCornerNormals, WithoutFaceNormalsTheResultIsZero) {
  TMesh mesh(kFold, kFoldFaces, {0, 0});
  // Puts the object in the state it would have if its face normals had not been computed; both
  // forms must then report failure.
  delete[] mesh.object.pNormals;
  mesh.object.pNormals = nullptr;
  D3DVECTOR corners[3];
  EXPECT_FALSE(SmoothCornerNormals(mesh.object, 0, corners));
  CVertexFaces faces(mesh.object);
  EXPECT_FALSE(SmoothCornerNormals(mesh.object, faces, 0, corners));
}

TEST(SmoothCornerNormals, DegenerateFacesStayOutOfTheirNeighboursSums) {
  // Face 1 has its corners on one line through vertex 1.
  TMesh mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0, 3, 0, 0}, {{0, 1, 2}, {1, 3, 4}}, {0, 0});
  D3DVECTOR corners[3];
  ASSERT_TRUE(SmoothCornerNormals(mesh.object, 0, corners));
  EXPECT_TRUE(Same(corners[1], mesh.FaceN(0)));
  // The degenerate face itself takes its neighbour's direction where it has one, zero elsewhere.
  ASSERT_TRUE(SmoothCornerNormals(mesh.object, 1, corners));
  // Corner 0 of face 1 is vertex 1, which face 0 also uses, so it gets (0,0,1). Corner 1 is vertex
  // 3, used by no other face, so its sum stays zero and must not be divided by its length.
  EXPECT_NEAR(corners[0].z, 1.0f, 1e-6f);
  EXPECT_TRUE(Same(corners[1], D3DVECTOR{0, 0, 0}));
  for (const D3DVECTOR& n : corners)
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
}

// The linear version must give exactly the definition's bits, on meshes with many shared
// indices, repeated indices, degenerate faces and mixed smoothing values.
TEST(SmoothCornerNormals, LinearVersionEqualsTheDefinitionBitForBit) {
  // A fixed seed repeats the same meshes on each run, so the round and face named in a failure can
  // be found again.
  std::mt19937 rng(20261215);
  auto pick = [&rng](int n) { return static_cast<DWORD>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 40; ++round) {
    // At most 62 vertices serve up to 400 faces, so many corners share an index.
    int nv = 3 + static_cast<int>(rng() % 60);
    int nf = 1 + static_cast<int>(rng() % 400);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    std::vector<float> vertices(3 * static_cast<size_t>(nv));
    for (float& x : vertices) x = coord(rng);
    // Every fifth round puts vertex 1 exactly on vertex 0, giving equal positions under different
    // indices.
    if (round % 5 == 0)
      vertices[3] = vertices[0], vertices[4] = vertices[1], vertices[5] = vertices[2];
    std::vector<T3dsFace> faces(static_cast<size_t>(nf));
    std::vector<DWORD> smoothing(static_cast<size_t>(nf));
    for (int f = 0; f < nf; ++f) {
      faces[f] = {pick(nv), pick(nv), pick(nv)};
      if (rng() % 10 == 0) faces[f].b = faces[f].a;  // repeated index: degenerate
      // Yields 0, 1, 2, 4, 5 or 6, so some faces share a bit without being equal, as 1 and 5 do.
      smoothing[f] = (rng() % 4 == 0) ? 0u : (1u << (rng() % 3)) | (rng() % 2 ? 4u : 0u);
    }
    TMesh mesh(vertices, faces, smoothing);
    // Built once for the mesh and used for all its faces.
    CVertexFaces vertexFaces(mesh.object);
    for (int f = 0; f < nf; ++f) {
      D3DVECTOR slow[3], fast[3];
      ASSERT_TRUE(SmoothCornerNormals(mesh.object, f, slow));
      ASSERT_TRUE(SmoothCornerNormals(mesh.object, vertexFaces, f, fast));
      // Float addition depends on order, so equal bits require both forms to add the neighbours in
      // the same sequence.
      ASSERT_EQ(std::memcmp(slow, fast, sizeof slow), 0) << "round " << round << " face " << f;
      for (const D3DVECTOR& n : fast) ASSERT_FALSE(std::isnan(n.x + n.y + n.z));
    }
  }
}

}  // namespace

// The geometry edits of built meshes on the recording device: bounds, recentring, baked
// transforms, double-siding, and edits that cannot lock or create.
#include "3d/3dObjs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/3d/ModelFixture.h"

namespace {

using namespace model_fixture;

// ---- Geometry edits -----------------------------------------------------------------------------

TEST_F(Model, BoundsCoverEveryVertex) {
  // The extremes are spread over the three vertices, so a scan that skips one of them gives a
  // wrong bound.
  AddObject(scene, "T", {1, 2, 3, -1, 5, 0, 4, -2, 3}, {{0, 1, 2}});
  model->Build(&device, scene);
  float b[6] = {};
  ASSERT_TRUE(GetMeshBounds(&model->m_meshes[0], b[0], b[1], b[2], b[3], b[4], b[5]));
  // The order is minimum then maximum for x, then y, then z.
  const float expected[6] = {-1, 4, -2, 5, 0, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], expected[i]) << i;
}

// The vertices move by minus the pivot and the placement matrix moves them back when the mesh is
// drawn.
TEST_F(Model, RecentreMovesTheOriginButNotTheDrawing) {
  AddObject(scene, "T", {1, 2, 3, 2, 2, 3, 2, 3, 3}, {{0, 1, 2}});
  model->Build(&device, scene);
  T3dMesh* mesh = &model->m_meshes[0];
  // The pivot is the first vertex itself, so that vertex must end up exactly at zero.
  ASSERT_TRUE(RecentreMesh(mesh, D3DXVECTOR3(1, 2, 3)));
  std::vector<T3dVertex> v = VerticesOf(device, *mesh);
  EXPECT_EQ(v[0].pos.x, 0.0f);
  EXPECT_EQ(v[0].pos.y, 0.0f);
  EXPECT_EQ(v[0].pos.z, 0.0f);
  EXPECT_EQ(mesh->bPlacement, TRUE);
  EXPECT_EQ(mesh->matPlacement._41, 1.0f);
  EXPECT_EQ(mesh->matPlacement._43, 3.0f);
  // Drawn: vertex (0,0,0) x placement lands at (1,2,3).
  model->DrawMesh(mesh);
  D3DXVECTOR3 drawn, origin(0, 0, 0);
  D3DXMATRIX world;
  // The matrix is taken from what the draw handed to the device, not from the mesh, so this also
  // proves that DrawMesh applies the placement.
  std::memcpy(&world, &device.Calls(RecordedCall::SetTransform)[0].matrix, sizeof world);
  D3DXVec3TransformCoord(&drawn, &origin, &world);
  EXPECT_EQ(drawn.x, 1.0f);
  EXPECT_EQ(drawn.y, 2.0f);
  EXPECT_EQ(drawn.z, 3.0f);
  // A second call moves nothing.
  EXPECT_FALSE(RecentreMesh(mesh, D3DXVECTOR3(5, 5, 5)));
  EXPECT_EQ(VerticesOf(device, *mesh)[0].pos.x, 0.0f);
}

TEST_F(Model, TransformBakesPositionsAndKeepsNormals) {
  AddObject(scene, "T", {0, 0, 0, 1, 0, 0, 1, 1, 0}, {{0, 1, 2}});
  model->Build(&device, scene);
  T3dMesh* mesh = &model->m_meshes[0];
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, 0.8f, 0.8f, 0.8f);
  ASSERT_TRUE(TransformMeshVertices(mesh, scale));
  std::vector<T3dVertex> v = VerticesOf(device, *mesh);
  EXPECT_FLOAT_EQ(v[1].pos.x, 0.8f);
  // The normal keeps its length of 1 although the matrix scales by 0.8.
  EXPECT_EQ(v[1].normal.z, 1.0f);
}

// Four triangles have 12 vertices; the doubled mesh keeps those first and puts the 12 of the back
// faces after them.
TEST_F(Model, DoubleSidedAppendsReversedBackFaces) {
  AddStrip(scene, "Four", 4);
  model->Build(&device, scene);
  T3dMesh* mesh = &model->m_meshes[0];
  std::vector<T3dVertex> old = VerticesOf(device, *mesh);
  ASSERT_TRUE(MakeDoubleSided(&device, mesh));
  EXPECT_EQ(mesh->nTriangles, 8);
  EXPECT_EQ(mesh->nVertices, 24);
  // One live buffer means the old one was released once the larger one took its place.
  EXPECT_EQ(device.LiveVertexBuffers(), 1);
  std::vector<T3dVertex> v = VerticesOf(device, *mesh);
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(std::memcmp(v.data(), old.data(), 12 * sizeof(T3dVertex)), 0);
  // The normals are compared as numbers because negating 0 gives -0, which equals 0 but differs
  // from it in its bytes.
  auto backOf = [](const T3dVertex& a, const T3dVertex& b) {
    return std::memcmp(&a.pos, &b.pos, 12) == 0 && a.normal.x == -b.normal.x &&
           a.normal.y == -b.normal.y && a.normal.z == -b.normal.z;
  };
  // Each back triangle takes the old corners in the order 0, 2, 1, which turns its winding round.
  // The last new vertex, 23, is the third corner of triangle 3 and so comes from old vertex 9 + 1
  // = 10.
  EXPECT_TRUE(backOf(v[12], old[0]));
  EXPECT_TRUE(backOf(v[13], old[2]));
  EXPECT_TRUE(backOf(v[14], old[1]));
  EXPECT_TRUE(backOf(v[23], old[10]));
}

// Runs each edit with one failure arranged and checks that the mesh keeps its buffer, counts,
// placement and vertex bytes.
TEST_F(Model, EditsThatCannotLockOrCreateLeaveTheMeshAsItWas) {
  AddStrip(scene, "Two", 2);
  model->Build(&device, scene);
  T3dMesh* mesh = &model->m_meshes[0];
  IDirect3DVertexBuffer9* buffer = mesh->pVertexBuffer;
  std::vector<T3dVertex> before = VerticesOf(device, *mesh);
  D3DXMATRIX shift;
  D3DXMatrixTranslation(&shift, 5, 5, 5);
  float b[6];
  struct {
    const char* name;
    int failCreations, failLocks;
    std::function<BOOL()> edit;
  } cases[] = {
      {"bounds, lock fails", 0, 1,
       [&] { return GetMeshBounds(mesh, b[0], b[1], b[2], b[3], b[4], b[5]); }},
      {"transform, lock fails", 0, 1, [&] { return TransformMeshVertices(mesh, shift); }},
      {"recentre, lock fails", 0, 1, [&] { return RecentreMesh(mesh, D3DXVECTOR3(1, 1, 1)); }},
      {"double, old lock fails", 0, 1, [&] { return MakeDoubleSided(&device, mesh); }},
      {"double, creation fails", 1, 0, [&] { return MakeDoubleSided(&device, mesh); }},
      {"double, new lock fails", 0, -1, [&] { return MakeDoubleSided(&device, mesh); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    device.FailNextCreations(c.failCreations);
    // -1: the first lock (the old buffer's) succeeds, the second fails.
    if (c.failLocks < 0)
      device.FailNextLocks(1, 1);
    else
      device.FailNextLocks(c.failLocks);
    EXPECT_FALSE(c.edit());
    // The very same buffer must remain, not an equal copy.
    EXPECT_EQ(mesh->pVertexBuffer, buffer);
    EXPECT_EQ(mesh->nTriangles, 2);
    // For the recentring case this shows that the placement is not set when the vertices could not
    // be moved.
    EXPECT_EQ(mesh->bPlacement, FALSE);
    // When the new buffer's lock fails the old one is already locked, so the edit must unlock it
    // and release the new buffer, leaving one live.
    EXPECT_EQ(device.OpenLocks(), 0);
    EXPECT_EQ(device.LiveVertexBuffers(), 1);
    std::vector<T3dVertex> after = VerticesOf(device, *mesh);
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(T3dVertex)), 0);
  }
  // A mesh that was never built has no vertices to work on, and these edits refuse it.
  T3dMesh empty;
  EXPECT_FALSE(GetMeshBounds(&empty, b[0], b[1], b[2], b[3], b[4], b[5]));
  EXPECT_FALSE(TransformMeshVertices(&empty, shift));
  EXPECT_FALSE(MakeDoubleSided(&device, &empty));
}

}  // namespace

// Building C3dModel from 3DS records on the recording device: materials, meshes and their
// corners, refusals, rebuilding and clearing.
#include "3d/3dObjs.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "tests/3d/ModelFixture.h"

namespace {

using namespace model_fixture;

// ---- Building -----------------------------------------------------------------------------------

TEST(ColorFromRgb, BytesBecomeFractionsWithOpaqueAlpha) {
  D3DCOLORVALUE c = ColorFromRgb({255, 0, 51});
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  // The comparison is exact, so the expected value multiplies by the reciprocal; dividing 51 by
  // 255 directly could round differently.
  EXPECT_EQ(c.b, 51.0f * (1.0f / 255.0f));
  EXPECT_EQ(c.a, 1.0f);
}

// Two materials differ in shininess and specular so that each field is seen both at zero and at
// another value.
TEST_F(Model, MaterialsTakeColoursPowerAndBlackEmissive) {
  AddMaterial(scene, "Shiny", {255, 0, 51}, 0.5f);
  AddMaterial(scene, "Matte", {1, 2, 3}, 0.0f)->specular = {255, 255, 255};
  model->Build(&device, scene);
  ASSERT_EQ(model->m_nMaterials, 2);
  const D3DMATERIAL9& shiny = model->m_materials[0].material;
  EXPECT_STREQ(model->m_materials[0].szName, "Shiny");
  EXPECT_EQ(shiny.Diffuse.r, 1.0f);
  EXPECT_EQ(shiny.Ambient.r, 128.0f * (1.0f / 255.0f));
  EXPECT_EQ(shiny.Specular.r, 0.0f);
  // The shininess is a fraction and the power a hundred times that: 0.5 gives 50.
  EXPECT_EQ(shiny.Power, 50.0f);
  const D3DMATERIAL9& matte = model->m_materials[1].material;
  EXPECT_EQ(matte.Power, 0.0f);
  EXPECT_EQ(matte.Specular.g, 1.0f);
  // The black emissive colour and the opaque alphas hold for both, whatever the record says.
  for (const D3DMATERIAL9* m : {&shiny, &matte}) {
    EXPECT_EQ(m->Emissive.r, 0.0f);
    EXPECT_EQ(m->Emissive.a, 1.0f);
    EXPECT_EQ(m->Diffuse.a, 1.0f);
  }
}

// Fills the model to its limits of 64 materials and 256 meshes through the Add methods, then
// checks that one more is refused without changing the count.
TEST_F(Model, SixtyFifthMaterialAndTwoHundredFiftySeventhMeshAreRefused) {
  T3dsMaterial material;
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(model->AddMaterial(material));
  EXPECT_FALSE(model->AddMaterial(material));
  EXPECT_EQ(model->m_nMaterials, 64);

  // Build would set the device; AddMesh is called directly here, so it is set by hand.
  model->m_pDevice = &device;
  T3dsScene one;
  AddStrip(one, "S", 1);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(model->AddMesh(*one.pObjects[0]));
  EXPECT_FALSE(model->AddMesh(*one.pObjects[0]));
  EXPECT_EQ(model->m_nMeshes, 256);
  // The refused mesh must not leave a vertex buffer behind either.
  EXPECT_EQ(device.LiveVertexBuffers(), 256);
}

// Corners are not shared in the buffer: two triangles over four points give six vertices, in the
// order of the face indices.
TEST_F(Model, EachCornerGetsItsOwnVertexWithPositionAndNormal) {
  AddMaterial(scene, "M");
  // Two faces sharing the edge 1-2, folded, one smoothing group: the shared corners are smoothed.
  T3dsObject* o = AddObject(scene, "Fold", {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 1},
                            {{0, 1, 2}, {1, 3, 2}}, "M", {1, 1});
  model->Build(&device, scene);
  ASSERT_EQ(model->m_nMeshes, 1);
  const T3dMesh& mesh = model->m_meshes[0];
  EXPECT_STREQ(mesh.szName, "Fold");
  EXPECT_EQ(mesh.nMaterial, 0);
  EXPECT_EQ(mesh.nTriangles, 2);
  EXPECT_EQ(mesh.nVertices, 6);
  ASSERT_EQ(device.Calls(RecordedCall::CreateVertexBuffer).size(), 1u);
  const TRecord create = device.Calls(RecordedCall::CreateVertexBuffer)[0];
  // Each vertex is 24 bytes, 12 of position and 12 of normal, so six take 144.
  EXPECT_EQ(create.args[0], 6u * 24u);
  EXPECT_EQ(create.args[1], 0u);
  // The vertex format is D3DFVF_XYZ (0x002) together with D3DFVF_NORMAL (0x010).
  EXPECT_EQ(create.args[2], 0x12u);
  EXPECT_EQ(create.args[3], DWORD{D3DPOOL_DEFAULT});

  std::vector<T3dVertex> v = VerticesOf(device, mesh);
  ASSERT_EQ(v.size(), 6u);
  // The two faces' indices written one after the other; vertices 1 and 2 appear twice because both
  // faces use them.
  const DWORD order[6] = {0, 1, 2, 1, 3, 2};
  CVertexFaces faces(*o);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].pos.x, o->pVertices[3 * order[i]]);
    EXPECT_EQ(v[i].pos.z, o->pVertices[3 * order[i] + 2]);
    D3DVECTOR corners[3];
    // Corner i belongs to face i / 3 at place i % 3: corner 4 is face 1's second corner, which is
    // vertex 3. The normals must match SmoothCornerNormals bit for bit.
    ASSERT_TRUE(SmoothCornerNormals(*o, i / 3, corners));
    EXPECT_EQ(std::memcmp(&v[i].normal, &corners[i % 3], 12), 0) << i;
  }
  // Vertex 0 is unshared: the face normal; vertex 1 is shared: not.
  EXPECT_EQ(std::memcmp(&v[0].normal, o->pNormals, 12), 0);
  // Had the smoothing been skipped, this corner would carry the plain face normal as vertex 0
  // does.
  EXPECT_NE(std::memcmp(&v[1].normal, o->pNormals, 12), 0);
}

// Mixes objects that become meshes with ones that do not, and checks the material index of each
// mesh as well as the debug lines the build writes.
TEST_F(Model, ObjectsThatYieldNoMeshAndMaterialLookupByName) {
  AddStrip(scene, "First", 2, "Late");
  // The camera has no faces and is passed over without a message; the next two objects have faces
  // whose indices point past their vertices, such as index 3 where only 0 to 2 exist.
  AddObject(scene, "Camera", {}, {});
  AddObject(scene, "PastVertices", {0, 0, 0, 1, 0, 0, 1, 1, 0}, {{0, 1, 3}});
  AddObject(scene, "NoVertices", {}, {{0, 0, 0}});
  AddStrip(scene, "NoMaterial", 3, "");
  AddStrip(scene, "Unknown", 1, "Nowhere");
  AddMaterial(scene, "Other");
  AddMaterial(scene, "Late");  // after the object that uses it: still found by name

  QLoggingCategory::setFilterRules("qrxlogo.3dObjs.debug=true");
  // Static because a message handler is a plain function pointer, so the lambda cannot capture a
  // local; cleared in case the test runs again in the same process.
  static std::vector<std::string> lines;
  lines.clear();
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        lines.push_back(text.toStdString());
      });
  model->Build(&device, scene);
  // The old handler returns before any check, so a failed assertion cannot leave this one
  // installed.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules("");

  ASSERT_EQ(model->m_nMeshes, 3);
  EXPECT_STREQ(model->m_meshes[0].szName, "First");
  // "Late" is the second material added, hence index 1; an empty name and an unknown one both give
  // -1.
  EXPECT_EQ(model->m_meshes[0].nMaterial, 1);
  EXPECT_STREQ(model->m_meshes[1].szName, "NoMaterial");
  EXPECT_EQ(model->m_meshes[1].nMaterial, -1);
  EXPECT_EQ(model->m_meshes[2].nMaterial, -1);
  EXPECT_EQ(model->m_nGroups, 0);
  EXPECT_EQ(model->m_pRoot, nullptr);

  // The totals count only what was kept: strips of 2, 3 and 1 faces make 6 faces, and three
  // corners each make 18 vertices.
  std::vector<std::string> stats(lines.end() - 5, lines.end());
  EXPECT_EQ(stats, (std::vector<std::string>{"Model statistics..", "\t2 materials", "\t3 objects",
                                             "\t6 faces", "\t18 vertices"}));
  EXPECT_EQ(lines.size(), 7u);  // plus one line for each refused index set
}

// A second build replaces the first and does not add to it; the group made in between goes as
// well.
TEST_F(Model, BuildingAgainReleasesTheOldBuffersFirst) {
  AddStrip(scene, "A", 2);
  AddStrip(scene, "B", 1);
  model->Build(&device, scene);
  model->AddGroup("G");
  EXPECT_EQ(device.LiveVertexBuffers(), 2);
  model->Build(&device, scene);
  EXPECT_EQ(device.LiveVertexBuffers(), 2);
  // Two buffers for each of two builds were created, while only the last two are still live.
  EXPECT_EQ(device.CreatedObjects(), 4);
  EXPECT_EQ(model->m_nGroups, 0);
  EXPECT_EQ(model->m_nMeshes, 2);
}

// A mesh whose buffer cannot be created or filled is skipped and the build goes on with the next
// object.
TEST_F(Model, BufferFailuresLeaveNoMeshAndNothingLive) {
  AddStrip(scene, "A", 1);
  AddStrip(scene, "B", 1);
  AddStrip(scene, "C", 1);
  struct {
    const char* name;
    int failCreations, failLocks;
  } cases[] = {{"creation fails", 1, 0}, {"lock fails", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device.FailNextCreations(c.failCreations);
    device.FailNextLocks(c.failLocks);
    model->Build(&device, scene);
    ASSERT_EQ(model->m_nMeshes, 2);
    // The single failure hits the first object, so "B" moves up to index 0 and no gap is left.
    EXPECT_STREQ(model->m_meshes[0].szName, "B");
    // In the lock case a third buffer had already been created for "A"; it must have been
    // released.
    EXPECT_EQ(device.LiveVertexBuffers(), 2);
    model->Clear();
  }
}

TEST_F(Model, ClearReleasesEachBufferOnceAndEmptiesLookup) {
  AddStrip(scene, "A", 1);
  model->Build(&device, scene);
  T3dGroup* g = model->AddGroup("G");
  g->AddChild(CHILD_MESH, &model->m_meshes[0]);
  // The group and the root point into the model, so Clear has to drop them along with the mesh.
  model->m_pRoot = g;
  model->Clear();
  // The second call must find nothing left to release; a stale pointer would show up in
  // OverReleases.
  model->Clear();
  EXPECT_EQ(device.LiveObjects(), 0);
  EXPECT_EQ(device.OverReleases(), 0);
  EXPECT_EQ(model->FindMesh("A"), nullptr);
  EXPECT_EQ(model->m_pRoot, nullptr);
  EXPECT_EQ(model->m_nGroups, 0);
  // The device pointer outlives Clear.
  EXPECT_EQ(model->m_pDevice, &device);
}

TEST(ModelLifetime, UnbuiltModelTouchesNoDevice) {
  CRecordingDevice device;
  {
    // The inner scope ends before the log is read, so the destructor is covered too.
    C3dModel model;
    model.Clear();
  }
  EXPECT_TRUE(device.Log().empty());
}

}  // namespace

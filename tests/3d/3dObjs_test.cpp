// Tests of C3dModel on the recording device.
// Sections: Fixtures built in the test | Building | Lookup and structure | Geometry edits |
// Drawing
#include "3d/3dObjs.h"

#include <QLoggingCategory>
#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "3d/3dsModel.h"
#include "platform/d3d9/recording/RecordingDevice.h"

namespace {

// ---- Fixtures built in the test -----------------------------------------------------------------

T3dsObject* AddObject(T3dsScene& scene, const char* name, const std::vector<float>& vertices,
                      const std::vector<T3dsFace>& faces, const char* material = "",
                      const std::vector<DWORD>& smoothing = {}) {
  auto* o = new T3dsObject();
  std::strncpy(o->szName, name, 255);
  std::strncpy(o->szMaterial, material, 255);
  o->nVertices = static_cast<int>(vertices.size() / 3);
  if (!vertices.empty()) {
    o->pVertices = new float[vertices.size()];
    std::memcpy(o->pVertices, vertices.data(), vertices.size() * sizeof(float));
  }
  o->nFaces = static_cast<int>(faces.size());
  if (!faces.empty()) {
    o->pFaces = new T3dsFace[faces.size()];
    std::memcpy(o->pFaces, faces.data(), faces.size() * sizeof(T3dsFace));
  }
  if (!smoothing.empty()) {
    o->nSmoothing = static_cast<int>(smoothing.size());
    o->pSmoothing = new DWORD[smoothing.size()];
    std::memcpy(o->pSmoothing, smoothing.data(), smoothing.size() * sizeof(DWORD));
  }
  ComputeFaceNormals(*o);
  scene.pObjects[scene.nObjects++] = o;
  return o;
}

T3dsMaterial* AddMaterial(T3dsScene& scene, const char* name, T3dsColor diffuse = {255, 0, 51},
                          float shinStrength = 0.5f) {
  auto* m = new T3dsMaterial();
  std::strncpy(m->szName, name, 254);
  m->diffuse = diffuse;
  m->fShinStrength = shinStrength;
  scene.pMaterials[scene.nMaterials++] = m;
  return m;
}

// n triangles in a row, each (i,0,0), (i+1,0,0), (i+1,1,0).
void AddStrip(T3dsScene& scene, const char* name, int n, const char* material = "") {
  std::vector<float> v;
  std::vector<T3dsFace> f;
  for (int i = 0; i < n; ++i) {
    float x = static_cast<float>(i);
    v.insert(v.end(), {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0});
    auto b = static_cast<DWORD>(3 * i);
    f.push_back({b, b + 1, b + 2});
  }
  AddObject(scene, name, v, f, material);
}

std::vector<T3dVertex> VerticesOf(const CRecordingDevice& device, const T3dMesh& mesh) {
  std::span<const BYTE> bytes = device.VertexBufferBytes(mesh.pVertexBuffer);
  std::vector<T3dVertex> out(bytes.size() / sizeof(T3dVertex));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T3dVertex));
  return out;
}

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class Model : public ::testing::Test {
 protected:
  CRecordingDevice device;
  std::unique_ptr<C3dModel> model = std::make_unique<C3dModel>();
  T3dsScene scene;
  void TearDown() override {
    model->Clear();
    EXPECT_EQ(device.LiveObjects(), 0);
    EXPECT_EQ(device.OverReleases(), 0);
    EXPECT_EQ(device.OpenLocks(), 0);
  }
};

// ---- Building -----------------------------------------------------------------------------------

TEST(ColorFromRgb, BytesBecomeFractionsWithOpaqueAlpha) {
  D3DCOLORVALUE c = ColorFromRgb({255, 0, 51});
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 51.0f * (1.0f / 255.0f));
  EXPECT_EQ(c.a, 1.0f);
}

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
  EXPECT_EQ(shiny.Power, 50.0f);
  const D3DMATERIAL9& matte = model->m_materials[1].material;
  EXPECT_EQ(matte.Power, 0.0f);
  EXPECT_EQ(matte.Specular.g, 1.0f);
  for (const D3DMATERIAL9* m : {&shiny, &matte}) {
    EXPECT_EQ(m->Emissive.r, 0.0f);
    EXPECT_EQ(m->Emissive.a, 1.0f);
    EXPECT_EQ(m->Diffuse.a, 1.0f);
  }
}

TEST_F(Model, SixtyFifthMaterialAndTwoHundredFiftySeventhMeshAreRefused) {
  T3dsMaterial material;
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(model->AddMaterial(material));
  EXPECT_FALSE(model->AddMaterial(material));
  EXPECT_EQ(model->m_nMaterials, 64);

  model->m_pDevice = &device;
  T3dsScene one;
  AddStrip(one, "S", 1);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(model->AddMesh(*one.pObjects[0]));
  EXPECT_FALSE(model->AddMesh(*one.pObjects[0]));
  EXPECT_EQ(model->m_nMeshes, 256);
  EXPECT_EQ(device.LiveVertexBuffers(), 256);
}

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
  EXPECT_EQ(create.args[0], 6u * 24u);
  EXPECT_EQ(create.args[1], 0u);
  EXPECT_EQ(create.args[2], 0x12u);
  EXPECT_EQ(create.args[3], DWORD{D3DPOOL_DEFAULT});

  std::vector<T3dVertex> v = VerticesOf(device, mesh);
  ASSERT_EQ(v.size(), 6u);
  const DWORD order[6] = {0, 1, 2, 1, 3, 2};
  CVertexFaces faces(*o);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].pos.x, o->pVertices[3 * order[i]]);
    EXPECT_EQ(v[i].pos.z, o->pVertices[3 * order[i] + 2]);
    D3DVECTOR corners[3];
    ASSERT_TRUE(SmoothCornerNormals(*o, i / 3, corners));
    EXPECT_EQ(std::memcmp(&v[i].normal, &corners[i % 3], 12), 0) << i;
  }
  // Vertex 0 is unshared: the face normal; vertex 1 is shared: not.
  EXPECT_EQ(std::memcmp(&v[0].normal, o->pNormals, 12), 0);
  EXPECT_NE(std::memcmp(&v[1].normal, o->pNormals, 12), 0);
}

TEST_F(Model, ObjectsThatYieldNoMeshAndMaterialLookupByName) {
  AddStrip(scene, "First", 2, "Late");
  AddObject(scene, "Camera", {}, {});
  AddObject(scene, "PastVertices", {0, 0, 0, 1, 0, 0, 1, 1, 0}, {{0, 1, 3}});
  AddObject(scene, "NoVertices", {}, {{0, 0, 0}});
  AddStrip(scene, "NoMaterial", 3, "");
  AddStrip(scene, "Unknown", 1, "Nowhere");
  AddMaterial(scene, "Other");
  AddMaterial(scene, "Late");  // after the object that uses it: still found by name

  QLoggingCategory::setFilterRules("qrxlogo.3dObjs.debug=true");
  static std::vector<std::string> lines;
  lines.clear();
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        lines.push_back(text.toStdString());
      });
  model->Build(&device, scene);
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules("");

  ASSERT_EQ(model->m_nMeshes, 3);
  EXPECT_STREQ(model->m_meshes[0].szName, "First");
  EXPECT_EQ(model->m_meshes[0].nMaterial, 1);
  EXPECT_STREQ(model->m_meshes[1].szName, "NoMaterial");
  EXPECT_EQ(model->m_meshes[1].nMaterial, -1);
  EXPECT_EQ(model->m_meshes[2].nMaterial, -1);
  EXPECT_EQ(model->m_nGroups, 0);
  EXPECT_EQ(model->m_pRoot, nullptr);

  std::vector<std::string> stats(lines.end() - 5, lines.end());
  EXPECT_EQ(stats, (std::vector<std::string>{"Model statistics..", "\t2 materials", "\t3 objects",
                                             "\t6 faces", "\t18 vertices"}));
  EXPECT_EQ(lines.size(), 7u);  // plus one line for each refused index set
}

TEST_F(Model, BuildingAgainReleasesTheOldBuffersFirst) {
  AddStrip(scene, "A", 2);
  AddStrip(scene, "B", 1);
  model->Build(&device, scene);
  model->AddGroup("G");
  EXPECT_EQ(device.LiveVertexBuffers(), 2);
  model->Build(&device, scene);
  EXPECT_EQ(device.LiveVertexBuffers(), 2);
  EXPECT_EQ(device.CreatedObjects(), 4);
  EXPECT_EQ(model->m_nGroups, 0);
  EXPECT_EQ(model->m_nMeshes, 2);
}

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
    EXPECT_STREQ(model->m_meshes[0].szName, "B");
    EXPECT_EQ(device.LiveVertexBuffers(), 2);
    model->Clear();
  }
}

TEST_F(Model, ClearReleasesEachBufferOnceAndEmptiesLookup) {
  AddStrip(scene, "A", 1);
  model->Build(&device, scene);
  T3dGroup* g = model->AddGroup("G");
  g->AddChild(CHILD_MESH, &model->m_meshes[0]);
  model->m_pRoot = g;
  model->Clear();
  model->Clear();
  EXPECT_EQ(device.LiveObjects(), 0);
  EXPECT_EQ(device.OverReleases(), 0);
  EXPECT_EQ(model->FindMesh("A"), nullptr);
  EXPECT_EQ(model->m_pRoot, nullptr);
  EXPECT_EQ(model->m_nGroups, 0);
  EXPECT_EQ(model->m_pDevice, &device);
}

TEST(ModelLifetime, UnbuiltModelTouchesNoDevice) {
  CRecordingDevice device;
  {
    C3dModel model;
    model.Clear();
  }
  EXPECT_TRUE(device.Log().empty());
}

// ---- Lookup and structure -----------------------------------------------------------------------

TEST_F(Model, FindMeshTakesTheFirstOfEqualNamesAndIgnoresGroups) {
  AddStrip(scene, "Twin", 1);
  AddStrip(scene, "Twin", 2);
  model->Build(&device, scene);
  model->AddGroup("OnlyAGroup");
  EXPECT_EQ(model->FindMesh("Twin"), &model->m_meshes[0]);
  EXPECT_EQ(model->FindMesh("twin"), nullptr);
  EXPECT_EQ(model->FindMesh("OnlyAGroup"), nullptr);
}

TEST_F(Model, SixtyFifthGroupIsRefused) {
  for (int i = 0; i < 64; ++i) ASSERT_NE(model->AddGroup(std::to_string(i).c_str()), nullptr);
  EXPECT_EQ(model->AddGroup("one more"), nullptr);
  EXPECT_EQ(model->m_nGroups, 64);
  EXPECT_STREQ(model->m_groups[63].szName, "63");
}

TEST_F(Model, CountTrianglesFollowsTheListsAndPassesOverOtherKinds) {
  AddStrip(scene, "Ten", 10);
  model->Build(&device, scene);
  T3dMesh* ten = model->FindMesh("Ten");
  T3dGroup* outer = model->AddGroup("Outer");
  T3dGroup* inner = model->AddGroup("Inner");
  T3dGroup* empty = model->AddGroup("Empty");
  EXPECT_EQ(empty->CountTriangles(), 0);
  outer->AddChild(CHILD_MESH, ten);
  outer->AddChild(CHILD_GROUP, inner);
  outer->AddChild(1, ten);  // another kind: passed over
  inner->AddChild(CHILD_MESH, ten);
  EXPECT_EQ(outer->nChildren, 3);
  EXPECT_EQ(outer->CountTriangles(), 20);
}

// ---- Geometry edits -----------------------------------------------------------------------------

TEST_F(Model, BoundsCoverEveryVertex) {
  AddObject(scene, "T", {1, 2, 3, -1, 5, 0, 4, -2, 3}, {{0, 1, 2}});
  model->Build(&device, scene);
  float b[6] = {};
  ASSERT_TRUE(GetMeshBounds(&model->m_meshes[0], b[0], b[1], b[2], b[3], b[4], b[5]));
  const float expected[6] = {-1, 4, -2, 5, 0, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], expected[i]) << i;
}

TEST_F(Model, RecentreMovesTheOriginButNotTheDrawing) {
  AddObject(scene, "T", {1, 2, 3, 2, 2, 3, 2, 3, 3}, {{0, 1, 2}});
  model->Build(&device, scene);
  T3dMesh* mesh = &model->m_meshes[0];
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
  EXPECT_EQ(v[1].normal.z, 1.0f);
}

TEST_F(Model, DoubleSidedAppendsReversedBackFaces) {
  AddStrip(scene, "Four", 4);
  model->Build(&device, scene);
  T3dMesh* mesh = &model->m_meshes[0];
  std::vector<T3dVertex> old = VerticesOf(device, *mesh);
  ASSERT_TRUE(MakeDoubleSided(&device, mesh));
  EXPECT_EQ(mesh->nTriangles, 8);
  EXPECT_EQ(mesh->nVertices, 24);
  EXPECT_EQ(device.LiveVertexBuffers(), 1);
  std::vector<T3dVertex> v = VerticesOf(device, *mesh);
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(std::memcmp(v.data(), old.data(), 12 * sizeof(T3dVertex)), 0);
  auto backOf = [](const T3dVertex& a, const T3dVertex& b) {
    return std::memcmp(&a.pos, &b.pos, 12) == 0 && a.normal.x == -b.normal.x &&
           a.normal.y == -b.normal.y && a.normal.z == -b.normal.z;
  };
  EXPECT_TRUE(backOf(v[12], old[0]));
  EXPECT_TRUE(backOf(v[13], old[2]));
  EXPECT_TRUE(backOf(v[14], old[1]));
  EXPECT_TRUE(backOf(v[23], old[10]));
}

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
    EXPECT_EQ(mesh->pVertexBuffer, buffer);
    EXPECT_EQ(mesh->nTriangles, 2);
    EXPECT_EQ(mesh->bPlacement, FALSE);
    EXPECT_EQ(device.OpenLocks(), 0);
    EXPECT_EQ(device.LiveVertexBuffers(), 1);
    std::vector<T3dVertex> after = VerticesOf(device, *mesh);
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(T3dVertex)), 0);
  }
  T3dMesh empty;
  EXPECT_FALSE(GetMeshBounds(&empty, b[0], b[1], b[2], b[3], b[4], b[5]));
  EXPECT_FALSE(TransformMeshVertices(&empty, shift));
  EXPECT_FALSE(MakeDoubleSided(&device, &empty));
}

// ---- Drawing ------------------------------------------------------------------------------------

class Drawing : public Model {
 protected:
  void SetUp() override {
    for (const char* name : {"M0", "M1", "M2"}) AddMaterial(scene, name);
    AddStrip(scene, "A", 3, "M2");
    AddStrip(scene, "B", 2, "");
    AddStrip(scene, "C", 1, "M0");
    model->Build(&device, scene);
    a = model->FindMesh("A");
    b = model->FindMesh("B");
    c = model->FindMesh("C");
    root = model->AddGroup("Root");
    model->m_pRoot = root;
    device.ClearLog();
  }
  std::vector<RecordedCall> Sequence() const {
    std::vector<RecordedCall> out;
    for (const TRecord& r : device.Log()) out.push_back(r.call);
    return out;
  }
  T3dMesh *a, *b, *c;
  T3dGroup* root;
};

using RC = RecordedCall;

TEST_F(Drawing, MeshCallsComeInTheStatedOrder) {
  D3DXMatrixRotationZ(&a->matMotion, 0.5f);
  a->bMotion = TRUE;
  root->AddChild(CHILD_MESH, a);
  root->AddChild(CHILD_MESH, b);
  model->Draw();
  EXPECT_EQ(Sequence(),
            (std::vector<RC>{RC::SetMaterial, RC::GetTransform, RC::SetTransform,
                             RC::SetStreamSource, RC::SetFVF, RC::DrawPrimitive,
                             RC::SetTransform,                                       // a
                             RC::SetStreamSource, RC::SetFVF, RC::DrawPrimitive}));  // b
  const TRecord stream = device.Calls(RC::SetStreamSource)[0];
  EXPECT_EQ(stream.object, a->pVertexBuffer);
  EXPECT_EQ(stream.args[0], 0u);
  EXPECT_EQ(stream.args[1], 0u);
  EXPECT_EQ(stream.args[2], 24u);
  EXPECT_EQ(device.Calls(RC::SetFVF)[0].args[0], 0x12u);
  const TRecord draw = device.Calls(RC::DrawPrimitive)[0];
  EXPECT_EQ(draw.args[0], DWORD{D3DPT_TRIANGLELIST});
  EXPECT_EQ(draw.args[1], 0u);
  EXPECT_EQ(draw.args[2], 3u);
  // b has no material: the device keeps a's, material 2.
  EXPECT_EQ(device.CountCalls(RC::SetMaterial), 1u);
  EXPECT_EQ(
      std::memcmp(&device.CurrentMaterial(), &model->m_materials[2].material, sizeof(D3DMATERIAL9)),
      0);
}

TEST_F(Drawing, WorldTransformsComposeDownTheTreeAndAreRestored) {
  D3DXMATRIX start, placement, motion, groupMotion;
  D3DXMatrixTranslation(&start, 100, 0, 0);
  device.SetTransform(D3DTS_WORLD, &start);
  device.ClearLog();
  T3dGroup* inner = model->AddGroup("Inner");
  D3DXMatrixRotationY(&groupMotion, 0.25f);
  inner->matMotion = groupMotion;
  inner->bMotion = TRUE;
  D3DXMatrixTranslation(&placement, 1, 2, 3);
  D3DXMatrixRotationZ(&motion, 0.75f);
  c->matPlacement = placement;
  c->bPlacement = TRUE;
  c->matMotion = motion;
  c->bMotion = TRUE;
  root->AddChild(CHILD_GROUP, inner);
  inner->AddChild(CHILD_MESH, c);
  model->Draw();

  D3DXMATRIX groupWorld, t, expected;
  D3DXMatrixMultiply(&groupWorld, &groupMotion, &start);
  D3DXMatrixMultiply(&t, &placement, &groupWorld);
  D3DXMatrixMultiply(&expected, &motion, &t);
  std::vector<TRecord> sets = device.Calls(RC::SetTransform);
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_TRUE(SameMatrix(sets[0].matrix, groupWorld));
  EXPECT_TRUE(SameMatrix(sets[1].matrix, expected));
  EXPECT_TRUE(SameMatrix(sets[2].matrix, groupWorld));
  EXPECT_TRUE(SameMatrix(sets[3].matrix, start));
  EXPECT_TRUE(SameMatrix(device.Transform(D3DTS_WORLD), start));
}

TEST_F(Drawing, MotionCountsOnlyWhileItsFlagIsSet) {
  D3DXMatrixTranslation(&b->matPlacement, 0, 0, 7);
  b->bPlacement = TRUE;
  D3DXMatrixRotationZ(&b->matMotion, 1.0f);
  root->AddChild(CHILD_MESH, b);
  model->Draw();
  EXPECT_TRUE(SameMatrix(device.Calls(RC::SetTransform)[0].matrix, b->matPlacement));
  device.ClearLog();
  b->bMotion = TRUE;
  model->Draw();
  D3DXMATRIX expected;
  D3DXMatrixMultiply(&expected, &b->matMotion, &b->matPlacement);
  EXPECT_TRUE(SameMatrix(device.Calls(RC::SetTransform)[0].matrix, expected));
}

TEST_F(Drawing, NodesWithoutTransformsTouchNoTransform) {
  root->AddChild(CHILD_MESH, a);
  model->Draw();
  EXPECT_EQ(device.CountCalls(RC::GetTransform), 0u);
  EXPECT_EQ(device.CountCalls(RC::SetTransform), 0u);
}

TEST_F(Drawing, OtherKindsNullRootAndUnlistedMeshesDrawNothing) {
  root->AddChild(CHILD_MESH, a);
  root->AddChild(1, b);
  root->AddChild(7, root);
  root->AddChild(CHILD_MESH, c);
  model->Draw();
  std::vector<TRecord> draws = device.Calls(RC::DrawPrimitive);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args[2], 3u);  // a
  EXPECT_EQ(draws[1].args[2], 1u);  // c; b, listed under another kind, is not drawn
  EXPECT_NE(b->pVertexBuffer, nullptr);

  device.ClearLog();
  model->m_pRoot = nullptr;
  model->Draw();
  model->DrawGroup(nullptr);
  model->DrawMesh(nullptr);
  EXPECT_TRUE(device.Log().empty());
}

TEST_F(Drawing, MaterialAlphaWrittenBetweenFramesReachesTheNextDraw) {
  root->AddChild(CHILD_MESH, a);
  model->m_materials[2].material.Diffuse.a = 0.25f;
  model->Draw();
  EXPECT_EQ(device.Calls(RC::SetMaterial)[0].material.Diffuse.a, 0.25f);
}

TEST_F(Drawing, ACycleInTheListsEndsTheWalkInsteadOfTheStack) {
  T3dGroup* loop = model->AddGroup("Loop");
  root->AddChild(CHILD_GROUP, loop);
  loop->AddChild(CHILD_MESH, a);
  loop->AddChild(CHILD_GROUP, loop);
  model->Draw();
  EXPECT_GT(device.CountCalls(RC::DrawPrimitive), 0u);
  EXPECT_GT(root->CountTriangles(), 0);
}

}  // namespace

// C3dModel's lookup and structure, and its drawing, on the recording device.
// Sections: Lookup and structure | Drawing
#include "3d/3dObjs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/3d/ModelFixture.h"

namespace {

using namespace model_fixture;

// ---- Lookup and structure -----------------------------------------------------------------------

TEST_F(Model, FindMeshTakesTheFirstOfEqualNamesAndIgnoresGroups) {
  // Equal names but different triangle counts keep the twins distinct. The lookup is checked by
  // address, so returning the second one would fail.
  AddStrip(scene, "Twin", 1);
  AddStrip(scene, "Twin", 2);
  model->Build(&device, scene);
  model->AddGroup("OnlyAGroup");
  EXPECT_EQ(model->FindMesh("Twin"), &model->m_meshes[0]);
  // The lookup is case-sensitive: a name that differs only in its first letter finds nothing.
  EXPECT_EQ(model->FindMesh("twin"), nullptr);
  EXPECT_EQ(model->FindMesh("OnlyAGroup"), nullptr);
}

TEST_F(Model, SixtyFifthGroupIsRefused) {
  for (int i = 0; i < 64; ++i) ASSERT_NE(model->AddGroup(std::to_string(i).c_str()), nullptr);
  EXPECT_EQ(model->AddGroup("one more"), nullptr);
  EXPECT_EQ(model->m_nGroups, 64);
  // The last slot still holds the 64th name, so the refused call has not written over it.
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
  // The entry is still stored, so nChildren is 3, but it adds no triangles: 10 from the mesh and
  // 10 through inner make 20, not 30.
  outer->AddChild(1, ten);  // another kind: passed over
  inner->AddChild(CHILD_MESH, ten);
  EXPECT_EQ(outer->nChildren, 3);
  EXPECT_EQ(outer->CountTriangles(), 20);
}

// ---- Drawing ------------------------------------------------------------------------------------

class Drawing : public Model {
 protected:
  // The meshes have 3, 2 and 1 triangles, so the count passed to DrawPrimitive tells which one was
  // drawn. A uses the third material rather than the first, so a draw that wrongly fell back to
  // index 0 would show. Tests add their own children to root.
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
    // Drops what was recorded during setup, so that index 0 and the call counts in the tests refer
    // to drawing alone.
    device.ClearLog();
  }
  // Keeps only the kind of each logged call, so a test can compare the order without spelling out
  // arguments.
  std::vector<RecordedCall> Sequence() const {
    std::vector<RecordedCall> out;
    for (const TRecord& r : device.Log()) out.push_back(r.call);
    return out;
  }
  T3dMesh *a, *b, *c;
  T3dGroup* root;
};

using RC = RecordedCall;

// Mesh a has a material and a motion, so it shows the full order: material, world read for saving,
// world set, stream, vertex format, draw, world put back. Mesh b has neither and is left with the
// three calls a draw needs.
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
  // The stride matches the format checked next: 0x12 is D3DFVF_XYZ with D3DFVF_NORMAL, two vectors
  // of three 4-byte floats, so 24 bytes a vertex.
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

// D3DX matrices act on row vectors, so the left factor applies first: a vertex of c goes through
// the mesh's motion, its placement, the group's motion and then the world that was set before
// Draw. Swapping two factors would change the result, because rotations and translations do not
// commute.
TEST_F(Drawing, WorldTransformsComposeDownTheTreeAndAreRestored) {
  D3DXMATRIX start, placement, motion, groupMotion;
  D3DXMatrixTranslation(&start, 100, 0, 0);
  device.SetTransform(D3DTS_WORLD, &start);
  // The test's own SetTransform was logged too and would make the count below five instead of
  // four.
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
  // Two pairs: inner sets its world, c sets its own, then c's end restores inner's and inner's end
  // restores the start. Root has no transform and adds no call.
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
  // The matrix is filled while bMotion is still unset, so the first draw must use the placement
  // alone.
  D3DXMatrixRotationZ(&b->matMotion, 1.0f);
  root->AddChild(CHILD_MESH, b);
  model->Draw();
  EXPECT_TRUE(SameMatrix(device.Calls(RC::SetTransform)[0].matrix, b->matPlacement));
  // Without this, index 0 would still be the first draw's matrix.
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
  // Root listed inside itself under an unknown kind would recurse if it were taken for a group.
  root->AddChild(7, root);
  root->AddChild(CHILD_MESH, c);
  model->Draw();
  std::vector<TRecord> draws = device.Calls(RC::DrawPrimitive);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args[2], 3u);  // a
  EXPECT_EQ(draws[1].args[2], 1u);  // c; b, listed under another kind, is not drawn
  // b has a buffer and could be drawn, so it was left out because of its kind and not for lack of
  // data.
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
  // Written after Build, so the draw must read m_materials afresh rather than a copy made earlier.
  // 0.25 is exact in binary, which allows the equality check.
  model->m_materials[2].material.Diffuse.a = 0.25f;
  model->Draw();
  EXPECT_EQ(device.Calls(RC::SetMaterial)[0].material.Diffuse.a, 0.25f);
}

TEST_F(Drawing, ACycleInTheListsEndsTheWalkInsteadOfTheStack) {
  T3dGroup* loop = model->AddGroup("Loop");
  root->AddChild(CHILD_GROUP, loop);
  loop->AddChild(CHILD_MESH, a);
  // The group contains itself, so a plain recursion would not end. Mesh a is listed before the
  // loop and is therefore drawn before the walk goes deeper. The checks ask only for more than
  // zero, which leaves the depth at which the walk stops open.
  loop->AddChild(CHILD_GROUP, loop);
  model->Draw();
  EXPECT_GT(device.CountCalls(RC::DrawPrimitive), 0u);
  EXPECT_GT(root->CountTriangles(), 0);
}

}  // namespace

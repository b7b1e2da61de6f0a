// The logo set-up on a small stand-in model: the tree under "Main", and the one-time edits of each
// kind of part, checked against the same model built without the set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/Saver/LogoFixture.h"

namespace {

using namespace logo_fixture;

class LogoSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(arranged.loaded);
    ASSERT_TRUE(reference.loaded);
    arranged.Arrange();
  }
  void TearDown() override { ResetProcessState(); }

  C3dModel& Model() { return arranged.scene->m_model; }

  CFixtureScene arranged;   // built and set up
  CFixtureScene reference;  // the same file, only built
};

std::vector<std::string> ChildNames(const T3dGroup* group) {
  std::vector<std::string> names;
  for (const T3dChild& child : group->children) names.push_back(child.pNode->szName);
  return names;
}

void CollectNames(const T3dGroup* group, std::set<std::string>* names) {
  for (const T3dChild& child : group->children) {
    names->insert(child.pNode->szName);
    if (child.nKind == CHILD_GROUP) CollectNames(static_cast<const T3dGroup*>(child.pNode), names);
  }
}

TEST_F(LogoSetup, MainHoldsTheDrawnPartsInOrderAndIsTheRoot) {
  const T3dGroup* main = g_script.mainGroup;
  ASSERT_NE(main, nullptr);
  EXPECT_STREQ(main->szName, "Main");
  EXPECT_EQ(Model().m_pRoot, main);

  const struct {
    int kind;
    const char* name;
  } expected[] = {
      {CHILD_MESH, "RingOuter"},    {CHILD_MESH, "RingMiddle"}, {CHILD_MESH, "RingInner"},
      {CHILD_GROUP, "QRX Letters"}, {CHILD_GROUP, "Qrx Text"},  {CHILD_MESH, "Hour"},
      {CHILD_MESH, "Minute"},       {CHILD_MESH, "Second"},     {CHILD_GROUP, "Watch Numbers"},
  };
  ASSERT_EQ(main->nChildren, static_cast<int>(std::size(expected)));
  ASSERT_EQ(main->children.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(main->children[i].nKind, expected[i].kind);
    EXPECT_STREQ(main->children[i].pNode->szName, expected[i].name);
  }

  // Each group's meshes in the order of its table; the script keeps the same ones.
  const struct {
    const T3dGroup* group;
    Names names;
  } groups[] = {
      {g_script.lettersGroup, kLetters},
      {g_script.textGroup, TextPieceNames()},
      {g_script.numbersGroup, kNumbers},
  };
  for (const auto& g : groups) {
    ASSERT_NE(g.group, nullptr);
    SCOPED_TRACE(g.group->szName);
    EXPECT_EQ(ChildNames(g.group), g.names);
    for (const T3dChild& child : g.group->children) EXPECT_EQ(child.nKind, CHILD_MESH);
  }
  for (int i = 0; i < kLetterCount; ++i)
    EXPECT_EQ(g_script.letters[i], Model().FindMesh(kLetters[i].c_str()));
  for (int i = 0; i < kTextPieceCount; ++i)
    EXPECT_EQ(g_script.textPieces[i], Model().FindMesh(TextPieceNames()[i].c_str()));
  EXPECT_EQ(g_script.secondHand, Model().FindMesh("Second"));
  EXPECT_EQ(g_script.ringInner, Model().FindMesh("RingInner"));

  // "Leaves" is made and filled, but hangs under nothing that is drawn; nor does a mesh that no
  // table names.
  std::set<std::string> drawn;
  CollectNames(main, &drawn);
  EXPECT_EQ(drawn.count("Leaves"), 0u);
  EXPECT_EQ(drawn.count("Stray"), 0u);
  for (const std::string& leaf : kLeaves) EXPECT_EQ(drawn.count(leaf), 0u) << leaf;
  const T3dGroup* leaves = nullptr;
  for (int i = 0; i < Model().m_nGroups; ++i)
    if (std::string(Model().m_groups[i].szName) == "Leaves") leaves = &Model().m_groups[i];
  ASSERT_NE(leaves, nullptr);
  EXPECT_EQ(ChildNames(leaves), kLeaves);

  // 3 rings and 3 hands drawn double-sided, 7 letters, 27 pieces and 12 numbers once.
  EXPECT_EQ(main->CountTriangles(), 2 * 3 + 2 * 3 + 7 + 27 + 12);
}

// Which parts get back faces, which shrink by 0.8 about the origin, which are re-centred. Every
// part must still draw where the file put it (times its scale), whatever was done to it.
TEST_F(LogoSetup, EachKindOfPartIsEditedAsDesigned) {
  const struct {
    const char* role;
    Names names;
    bool doubled;
    float scale;
    bool recentred;
  } roles[] = {
      {"rings", kRings, true, 1.0f, false},
      {"hands", kHands, true, 1.0f, false},
      {"letters", kLetters, false, 0.8f, false},
      {"text pieces", TextPieceNames(), false, 0.8f, true},
      {"hour numbers", kNumbers, false, 1.0f, false},
      {"leaves", kLeaves, true, 0.8f, false},
      {"a mesh no table names", kStray, false, 1.0f, false},
  };
  for (const auto& role : roles) {
    for (const std::string& name : role.names) {
      SCOPED_TRACE(std::string(role.role) + ": " + name);
      const T3dMesh* mesh = Model().FindMesh(name.c_str());
      const T3dMesh* original = reference.scene->m_model.FindMesh(name.c_str());
      ASSERT_NE(mesh, nullptr);
      ASSERT_NE(original, nullptr);
      EXPECT_EQ(mesh->nTriangles, original->nTriangles * (role.doubled ? 2 : 1));
      EXPECT_EQ(mesh->bPlacement, role.recentred ? TRUE : FALSE);
      EXPECT_FALSE(mesh->bMotion);

      const std::vector<D3DXVECTOR3> now = Positions(arranged.device, *mesh);
      const std::vector<D3DXVECTOR3> before = Positions(reference.device, *original);
      ASSERT_EQ(before.size(), 3u);
      ASSERT_GE(now.size(), before.size());
      for (size_t i = 0; i < before.size(); ++i) {
        D3DXVECTOR3 drawnAt = now[i];
        if (mesh->bPlacement) D3DXVec3TransformCoord(&drawnAt, &now[i], &mesh->matPlacement);
        EXPECT_NEAR(drawnAt.x, before[i].x * role.scale, 1e-3f) << i;
        EXPECT_NEAR(drawnAt.y, before[i].y * role.scale, 1e-3f) << i;
        EXPECT_NEAR(drawnAt.z, before[i].z * role.scale, 1e-3f) << i;
      }
      if (role.recentred) {
        // Placed at the centre of its bounds, so its turn (a motion) spins it on the spot.
        float minX, maxX, minY, maxY, minZ, maxZ;
        ASSERT_TRUE(GetMeshBounds(mesh, minX, maxX, minY, maxY, minZ, maxZ));
        EXPECT_NEAR(minX + maxX, 0.0f, 1e-3f);
        EXPECT_NEAR(minY + maxY, 0.0f, 1e-3f);
        EXPECT_NEAR(minZ + maxZ, 0.0f, 1e-3f);
        D3DXMATRIX translation;
        D3DXMatrixTranslation(&translation, mesh->matPlacement._41, mesh->matPlacement._42,
                              mesh->matPlacement._43);
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c)
            EXPECT_EQ(mesh->matPlacement.m[r][c], translation.m[r][c]) << r << c;
      }
    }
  }
}

}  // namespace

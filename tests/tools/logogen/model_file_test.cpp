// Files the generator writes, read back by the saver's reader: positions come back in model
// space, front faces keep facing the way they were built, materials keep their values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "3d/Load3ds.h"
#include "model_file.h"
#include "platform/framework/msgbox.h"

namespace logogen {
namespace {

// Each test gets its own scene and message list. The hook captures this, so TearDown has to remove
// it before the fixture is destroyed.
class ModelFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](HWND, const char* text, const char*, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override { SetMessageBoxHook({}); }

  // Returns false when either the build or the read fails, so a test that asserts on it covers
  // both steps. The object lands in the fixture's scene for the checks that follow.
  bool Load(const std::vector<Material>& materials, const std::vector<Mesh>& meshes) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildModelFile(materials, meshes, bytes, error)) return false;
    CLoad3ds reader;
    return reader.LoadFromMemory(bytes.data(), bytes.size(), "test.3ds", scene) != 0;
  }

  // One triangle facing the camera at +Y, one facing away, in one mesh.
  static Mesh TwoFacedMesh() {
    Mesh m;
    m.name = "Plate";
    m.material = "Brass";
    const uint32_t a = m.AddVertex({0, 1, 0}), b = m.AddVertex({0, 1, 1});
    // This corner has a different value on every axis and a negative Y, so a swapped axis or a
    // lost sign on the way through the file would show.
    const uint32_t c = m.AddVertex({1, 1, 1}), d = m.AddVertex({2, -3, 0.5});
    m.AddTriangle(a, b, c, {0, 1, 0}, 1);
    // The group value 6 has two bits set, so the test also shows that a face can carry more than
    // one smoothing group.
    m.AddTriangle(a, c, d, {0, -1, 0}, 6);
    return m;
  }

  T3dsScene scene;
  std::vector<std::string> messages;
};

TEST_F(ModelFile, VerticesComeBackInModelSpace) {
  const Mesh m = TwoFacedMesh();
  // The mesh names Brass although no material is written, and the test expects the reader to
  // accept that without a message.
  ASSERT_TRUE(Load({}, {m}));
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(scene.nObjects, 1);
  const T3dsObject& o = *scene.pObjects[0];
  EXPECT_STREQ(o.szName, "Plate");
  ASSERT_EQ(o.nVertices, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(o.pVertices[3 * i], static_cast<float>(m.vertices[i].x));
    EXPECT_FLOAT_EQ(o.pVertices[3 * i + 1], static_cast<float>(m.vertices[i].y));
    EXPECT_FLOAT_EQ(o.pVertices[3 * i + 2], static_cast<float>(m.vertices[i].z));
  }
}

TEST_F(ModelFile, FacesKeepTheirCornerOrderAndNormals) {
  const Mesh m = TwoFacedMesh();
  ASSERT_TRUE(Load({}, {m}));
  const T3dsObject& o = *scene.pObjects[0];
  ASSERT_EQ(o.nFaces, 2);
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(o.pFaces[f].a, m.faces[f].a);
    EXPECT_EQ(o.pFaces[f].b, m.faces[f].b);
    EXPECT_EQ(o.pFaces[f].c, m.faces[f].c);
  }
  // Normals are three floats per face, so index 1 is the Y of the first face and index 4 the Y of
  // the second.
  EXPECT_NEAR(o.pNormals[1], 1.0f, 1e-6f) << "the first face looks at the camera";
  EXPECT_LT(o.pNormals[4], 0.0f) << "the second face looks away";
  ASSERT_EQ(o.nSmoothing, 2);
  EXPECT_EQ(o.pSmoothing[0], 1u);
  EXPECT_EQ(o.pSmoothing[1], 6u);
}

TEST_F(ModelFile, MaterialsKeepColoursAndStrengthAndMeshesFindThem) {
  // All nine colour bytes differ, so reading one channel from each colour is enough to notice a
  // mix-up. The strength goes in as the percentage 55 and comes back as 0.55.
  const Material brass{"Brass", {10, 20, 30}, {40, 50, 60}, {250, 240, 230}, 55, 30};
  ASSERT_TRUE(Load({brass}, {TwoFacedMesh()}));
  ASSERT_EQ(scene.nMaterials, 1);
  const T3dsMaterial& m = *scene.pMaterials[0];
  EXPECT_STREQ(m.szName, "Brass");
  EXPECT_EQ(m.ambient.r, 10);
  EXPECT_EQ(m.diffuse.g, 50);
  EXPECT_EQ(m.specular.b, 230);
  EXPECT_FLOAT_EQ(m.fShinStrength, 0.55f);
  EXPECT_STREQ(scene.pObjects[0]->szMaterial, "Brass");
  EXPECT_EQ(scene.pObjects[0]->nMaterial, 0);
}

TEST_F(ModelFile, RefusesAMeshBeyondSixteenBitCounts) {
  Mesh big;
  big.name = "Big";
  // One count past 65535 is enough for a refusal, and the error must name the mesh.
  big.vertices.resize(70000);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(BuildModelFile({}, {big}, bytes, error));
  EXPECT_NE(error.find("Big"), std::string::npos);
}

}  // namespace
}  // namespace logogen

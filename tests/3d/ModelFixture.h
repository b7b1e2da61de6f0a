// Models built in the tests of C3dModel: 3DS records made in place (objects, materials, strips of
// triangles), the vertices a mesh holds on the recording device, and the fixture every suite
// derives from, which checks that nothing is left live, over-released or locked.
// Depends on the 3D library and the recording device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "3d/3dObjs.h"
#include "3d/3dsModel.h"
#include "platform/d3d9/recording/RecordingDevice.h"

namespace model_fixture {

inline T3dsObject* AddObject(T3dsScene& scene, const char* name, const std::vector<float>& vertices,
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

inline T3dsMaterial* AddMaterial(T3dsScene& scene, const char* name,
                                 T3dsColor diffuse = {255, 0, 51}, float shinStrength = 0.5f) {
  auto* m = new T3dsMaterial();
  std::strncpy(m->szName, name, 254);
  m->diffuse = diffuse;
  m->fShinStrength = shinStrength;
  scene.pMaterials[scene.nMaterials++] = m;
  return m;
}

// n triangles in a row, each (i,0,0), (i+1,0,0), (i+1,1,0).
inline void AddStrip(T3dsScene& scene, const char* name, int n, const char* material = "") {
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

inline std::vector<T3dVertex> VerticesOf(const CRecordingDevice& device, const T3dMesh& mesh) {
  std::span<const BYTE> bytes = device.VertexBufferBytes(mesh.pVertexBuffer);
  std::vector<T3dVertex> out(bytes.size() / sizeof(T3dVertex));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T3dVertex));
  return out;
}

inline bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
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

}  // namespace model_fixture

// A small stand-in for the logo model, for the script's and the scene's tests: every part the
// set-up looks up plus one it does not, each a single triangle at a place of its own, in two
// materials; and a scene that holds it on a recording device. Depends on the chunk builder of the
// 3D tests, the saver's script and the recording device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "3d/Load3ds.h"
#include "Saver/MyScript.h"
#include "Saver/ProcessState.h"
#include "Saver/Render/Backdrop.h"
#include "platform/d3d9/recording/RecordingDevice.h"
#include "tests/3d/ChunkBuilder.h"

namespace logo_fixture {

using Names = std::vector<std::string>;

inline const Names kRings = {"RingOuter", "RingMiddle", "RingInner"};
inline const Names kLetters = {"Letter_Qo", "Letter_Qff", "Letter_Qlf", "Letter_Ro",
                               "Letter_R",  "Letter_Xo",  "Letter_X"};
inline const Names kNumbers = {"12", "3", "6", "9", "1", "2", "4", "5", "7", "8", "10", "11"};
inline const Names kHands = {"Second", "Minute", "Hour"};
inline const Names kLeaves = {"Leaf01", "Leaf02", "Leaf03",  "Leaf04",
                              "Leaf05", "Leaf06", "LeafNode"};
// A mesh no table names: it must end up nowhere.
inline const Names kStray = {"Stray"};

// "L_r1c1" ... "L_r3c9": rows of 8, 10 and 9 pieces, row by row.
inline Names TextPieceNames() {
  Names names;
  const int rows[] = {8, 10, 9};
  for (int r = 0; r < 3; ++r)
    for (int c = 1; c <= rows[r]; ++c)
      names.push_back("L_r" + std::to_string(r + 1) + "c" + std::to_string(c));
  return names;
}

inline Names AllParts() {
  Names all;
  for (const Names* part : {&kRings, &kLetters, &kNumbers, &kHands, &kLeaves, &kStray})
    all.insert(all.end(), part->begin(), part->end());
  const Names text = TextPieceNames();
  all.insert(all.end(), text.begin(), text.end());
  return all;
}

// The file: materials "Gold" and "Silver", then one triangle per part, alternating materials,
// each away from the origin and off every axis so scaling and re-centring show.
inline chunks::Bytes ModelBytes() {
  using namespace chunks;
  std::vector<Chunk> children = {MaterialChunk("Gold", 200, 160, 40),
                                 MaterialChunk("Silver", 180, 180, 190)};
  int k = 0;
  for (const std::string& name : AllParts()) {
    const float x = static_cast<float>(k * 7 - 200), y = static_cast<float>(k % 5 + 1),
                z = static_cast<float>(k * 3 % 50 - 25);
    children.push_back(MeshObject(name,
                                  {{x - 2, y, z - 1}, {x + 2, y + 0.5f, z - 1}, {x, y + 1, z + 3}},
                                  {{0, 1, 2}}, k % 2 ? "Silver" : "Gold"));
    ++k;
  }
  return File(children);
}

// The positions of a mesh's vertex buffer on the recording device.
inline std::vector<D3DXVECTOR3> Positions(const CRecordingDevice& device, const T3dMesh& mesh) {
  std::vector<D3DXVECTOR3> out;
  const auto bytes = device.VertexBufferBytes(mesh.pVertexBuffer);
  const auto* v = reinterpret_cast<const T3dVertex*>(bytes.data());
  for (int i = 0; i < mesh.nVertices && (i + 1) * sizeof(T3dVertex) <= bytes.size(); ++i)
    out.emplace_back(v[i].pos.x, v[i].pos.y, v[i].pos.z);
  return out;
}

// A scene whose model is the fixture, built on a recording device; nothing arranged yet.
class CFixtureScene {
 public:
  CFixtureScene() {
    scene->m_pDevice = CRef<IDirect3DDevice9>(&device);
    scene->m_nScreenWidth = 64;
    scene->m_nScreenHeight = 48;
    const chunks::Bytes bytes = ModelBytes();
    T3dsScene records;
    CLoad3ds reader;
    loaded = reader.LoadFromMemory(bytes.data(), bytes.size(), "fixture.3ds", records) &&
             scene->m_model.Build(&device, records);
  }
  ~CFixtureScene() {
    scene->m_model.Clear();
    if (scene->m_bBackdropCaptured) ReleaseBackdrop(*scene);
    scene->m_pDevice.Detach();  // not the scene's to release
  }
  CFixtureScene(const CFixtureScene&) = delete;
  CFixtureScene& operator=(const CFixtureScene&) = delete;

  // What InitScene does after loading: backdrop, logo, light, cameras, the opening requested.
  void Arrange() {
    ResetProcessState();
    scene->m_bBackdropCaptured = scene->m_bDrawBackdrop = CaptureBackdrop(*scene);
    SetupLogo(*scene);
    scene->SetupLight();
    scene->SetupCamera();
    scene->m_bStartIntro = TRUE;
  }

  CRecordingDevice device;
  std::unique_ptr<CScene> scene = std::make_unique<CScene>();  // large: off the stack
  bool loaded = false;
};

}  // namespace logo_fixture

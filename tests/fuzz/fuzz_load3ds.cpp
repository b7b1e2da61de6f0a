// libFuzzer entry: any bytes through CLoad3ds::LoadFromMemory, then Build on the recording device,
// the set-up edits and a draw. Aborts on a leaked or over-released buffer, an open lock, or a
// normal that is not a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "3d/3dObjs.h"
#include "3d/Load3ds.h"
#include "platform/d3d9/recording/RecordingDevice.h"
#include "platform/framework/msgbox.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckNormals(const CRecordingDevice& device, const T3dMesh& mesh) {
  std::span<const BYTE> bytes = device.VertexBufferBytes(mesh.pVertexBuffer);
  Check(bytes.size() == static_cast<size_t>(mesh.nVertices) * sizeof(T3dVertex));
  for (size_t i = 0; i < bytes.size(); i += sizeof(T3dVertex)) {
    T3dVertex v;
    std::memcpy(&v, bytes.data() + i, sizeof v);
    Check(std::isfinite(v.normal.x) && std::isfinite(v.normal.y) && std::isfinite(v.normal.z));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool hooked = [] {
    SetMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDOK; });
    return true;
  }();
  (void)hooked;
  static C3dModel* model = new C3dModel();  // 140 KB: made once

  T3dsScene scene;
  if (!CLoad3ds().LoadFromMemory(data, size, "fuzz.3ds", scene)) {
    Check(scene.nObjects == 0 && scene.nMaterials == 0);
    return 0;
  }
  CRecordingDevice device;
  device.SetRecording(false);
  model->Build(&device, scene);
  scene.Free();
  for (int i = 0; i < model->m_nMeshes; ++i) CheckNormals(device, model->m_meshes[i]);

  T3dGroup* root = model->AddGroup("Main");
  for (int i = 0; i < model->m_nMeshes && i < 8; ++i) {
    T3dMesh* mesh = &model->m_meshes[i];
    if (i % 2 == 0) MakeDoubleSided(&device, mesh);
    float b[6];
    if (GetMeshBounds(mesh, b[0], b[1], b[2], b[3], b[4], b[5]))
      RecentreMesh(mesh, D3DXVECTOR3((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2));
    root->AddChild(CHILD_MESH, mesh);
  }
  model->m_pRoot = root;
  model->Draw();
  model->Clear();
  Check(device.LiveObjects() == 0 && device.OverReleases() == 0 && device.OpenLocks() == 0);
  return 0;
}

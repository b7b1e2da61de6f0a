// The scene's set-up and release on the recording device, with the stand-in logo model as the
// program's "qrxlogo.3ds": what InitScene leaves on the device, in what order, and the order in
// which Cleanup lets go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/framework/systime.h"
#include "tests/Saver/LogoFixture.h"

namespace {

using namespace logo_fixture;

// The Direct3D object: only its release matters here, noted as the device's log length then.
struct CFakeDirect3D final : IDirect3D9 {
  explicit CFakeDirect3D(const CRecordingDevice* device) : m_device(device) {}
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override {
    releasedAtLogSize = m_device->Log().size();
    return m_nRefs > 0 ? --m_nRefs : 0;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice9**) override {
    return D3DERR_NOTAVAILABLE;
  }
  const CRecordingDevice* m_device;
  ULONG m_nRefs = 1;
  size_t releasedAtLogSize = 0;
};

class SceneLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        std::filesystem::temp_directory_path() / ("qrx_scene_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const chunks::Bytes bytes = ModelBytes();
    std::ofstream(folder / "qrxlogo.3ds", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ResetProcessState();
    scene->m_pDevice = CRef<IDirect3DDevice9>(&device);  // the device's one reference
    scene->m_pD3D = CRef<IDirect3D9>(&direct3d);
    scene->m_nScreenWidth = 64;
    scene->m_nScreenHeight = 48;
  }
  void TearDown() override {
    scene->Cleanup();
    ResetProcessState();
    std::filesystem::remove_all(folder);
  }

  std::string ModelFile() const { return (folder / "qrxlogo.3ds").string(); }

  // The position of the first record from `from` on that matches, or the log's size.
  size_t Find(size_t from, RecordedCall call, DWORD arg0) const {
    const auto& log = device.Log();
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].call == call && log[i].args[0] == arg0) return i;
    return log.size();
  }

  std::filesystem::path folder;
  CRecordingDevice device;
  CFakeDirect3D direct3d{&device};
  std::unique_ptr<CScene> scene = std::make_unique<CScene>();
};

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::abs(a.m[r][c] - b.m[r][c]) > tolerance) return false;
  return true;
}

TEST_F(SceneLifecycle, InitSceneLeavesTheDesignedLightMaterialAndCameras) {
  ASSERT_TRUE(scene->InitScene(ModelFile()));
  EXPECT_TRUE(scene->m_bStartIntro);
  EXPECT_TRUE(scene->m_bBackdropCaptured);
  EXPECT_TRUE(scene->m_bDrawBackdrop);
  EXPECT_EQ(scene->m_model.m_pRoot, g_script.mainGroup);

  const D3DMATERIAL9& backdrop = scene->m_mtrlBackdrop;
  const struct {
    const char* what;
    D3DCOLORVALUE actual, expected;
  } colours[] = {
      {"backdrop diffuse", backdrop.Diffuse, {1, 1, 1, 1}},
      {"backdrop ambient", backdrop.Ambient, {1, 1, 1, 1}},
      {"backdrop specular", backdrop.Specular, {0, 0, 0, 1}},
      {"backdrop emissive", backdrop.Emissive, {0, 0, 0, 1}},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual.r, c.expected.r);
    EXPECT_EQ(c.actual.g, c.expected.g);
    EXPECT_EQ(c.actual.b, c.expected.b);
    EXPECT_EQ(c.actual.a, c.expected.a);
  }
  EXPECT_EQ(backdrop.Power, 1.0f);

  // Light 0: a white point light up, left and in front of the dial, reaching far past the logo.
  const std::vector<TRecord> lights = device.Calls(RecordedCall::SetLight);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].args[0], 0u);
  const D3DLIGHT9& light = lights[0].light;
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  const D3DCOLORVALUE lightColours[][2] = {
      {light.Diffuse, {1, 1, 1, 1}}, {light.Specular, {1, 1, 1, 1}}, {light.Ambient, {0, 0, 0, 1}}};
  for (const auto& [actual, expected] : lightColours)
    EXPECT_TRUE(actual.r == expected.r && actual.g == expected.g && actual.b == expected.b &&
                actual.a == expected.a);
  EXPECT_EQ(light.Position.x, -450.0f);
  EXPECT_EQ(light.Position.y, 450.0f);
  EXPECT_EQ(light.Position.z, 450.0f);
  EXPECT_EQ(light.Range, 4000.0f);
  EXPECT_EQ(light.Attenuation0, 1.0f);
  EXPECT_EQ(light.Attenuation1, 0.0f);
  EXPECT_EQ(light.Attenuation2, 0.0f);
  const std::vector<TRecord> enables = device.Calls(RecordedCall::LightEnable);
  ASSERT_EQ(enables.size(), 1u);
  EXPECT_EQ(enables[0].args[0], 0u);
  EXPECT_EQ(enables[0].args[1], 1u);
  DWORD lighting = 0, ambient = 0;
  ASSERT_TRUE(device.RenderState(D3DRS_LIGHTING, &lighting));
  ASSERT_TRUE(device.RenderState(D3DRS_AMBIENT, &ambient));
  EXPECT_EQ(lighting, 1u);
  EXPECT_EQ(ambient, 0x00555555u);  // red, green and blue 85

  // Perspective, vertical field of view pi/4, aspect 4/3, near 10, far 4000: y is scaled by
  // cot(pi/8), x by that over 4/3; depth maps the near plane to 0 and the far plane to 1.
  const D3DMATRIX projection = device.Transform(D3DTS_PROJECTION);
  EXPECT_NEAR(projection._22, 2.4142137f, 1e-5f);
  EXPECT_NEAR(projection._11, 1.8106602f, 1e-5f);
  EXPECT_NEAR(projection._33, 4000.0f / 3990.0f, 1e-6f);
  EXPECT_EQ(projection._34, 1.0f);
  EXPECT_NEAR(projection._43, -10.0f * 4000.0f / 3990.0f, 1e-4f);
  EXPECT_EQ(projection._44, 0.0f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(SameMatrix(device.Transform(D3DTS_WORLD), identity, 0));

  // The resting camera at (0, 500, 0) looks down -Y with +Z up: model +X stays right on the
  // screen, +Z becomes up and the origin lies 500 in front of the eye.
  const struct {
    const char* what;
    D3DXVECTOR3 actual, expected;
  } vectors[] = {{"eye", scene->m_vEye, {0, 500, 0}},
                 {"look-at", scene->m_vAt, {0, 0, 0}},
                 {"up", scene->m_vUp, {0, 0, 1}}};
  for (const auto& v : vectors)
    EXPECT_TRUE(v.actual.x == v.expected.x && v.actual.y == v.expected.y &&
                v.actual.z == v.expected.z)
        << v.what;
  const size_t firstView = Find(0, RecordedCall::SetTransform, D3DTS_VIEW);
  ASSERT_LT(firstView, device.Log().size());
  D3DMATRIX resting{};
  resting._11 = 1;
  resting._23 = -1;
  resting._32 = 1;
  resting._43 = 500;
  resting._44 = 1;
  EXPECT_TRUE(SameMatrix(device.Log()[firstView].matrix, resting, 1e-5f));
  // Then the start camera, fitted to the backdrop, is the view in force.
  D3DXMATRIX start;
  D3DXMatrixLookAtLH(&start, &scene->m_vStartEye, &scene->m_vStartAt, &scene->m_vStartUp);
  EXPECT_TRUE(SameMatrix(device.Transform(D3DTS_VIEW), start, 1e-5f));
  EXPECT_GT(scene->m_vStartEye.y, 0.0f);
  EXPECT_LT(scene->m_vStartEye.y, 500.0f);

  // The order of the work: model built, desktop captured, logo set up (its first back faces),
  // light, projection, the resting view.
  const size_t built = Find(0, RecordedCall::CreateVertexBuffer, 3 * sizeof(T3dVertex));
  const size_t captured = Find(0, RecordedCall::CreateOffscreenPlainSurface, 64);
  const size_t setUp = Find(captured, RecordedCall::CreateVertexBuffer, 6 * sizeof(T3dVertex));
  const size_t lit = Find(0, RecordedCall::SetLight, 0);
  const size_t projected = Find(0, RecordedCall::SetTransform, D3DTS_PROJECTION);
  EXPECT_LT(built, captured);
  EXPECT_LT(captured, setUp);
  EXPECT_LT(setUp, lit);
  EXPECT_LT(lit, projected);
  EXPECT_LT(projected, firstView);
  EXPECT_LT(firstView, device.Log().size());

  // The first frame starts the opening.
  FakeClock clock{};
  clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 30, 0};
  clock.bFrozen = true;
  ASSERT_TRUE(SetFakeClock(&clock));
  scene->Render();
  SetFakeClock(nullptr);
  EXPECT_FALSE(scene->m_bStartIntro);
  EXPECT_TRUE(g_script.introActive);
}

// The model's buffers, then the backdrop's quad and texture, then the device, then the Direct3D
// object; nothing twice, nothing left.
TEST_F(SceneLifecycle, CleanupReleasesInTheDesignedOrder) {
  ASSERT_TRUE(scene->InitScene(ModelFile()));
  std::vector<const void*> expected;
  for (int i = 0; i < scene->m_model.m_nMeshes; ++i)
    expected.push_back(scene->m_model.m_meshes[i].pVertexBuffer);
  ASSERT_EQ(expected.size(), AllParts().size());
  const void* quad = nullptr;
  for (const TRecord& r : device.Calls(RecordedCall::CreateVertexBuffer))
    if (r.args[2] == kBackdropFVF) quad = r.object;
  ASSERT_NE(quad, nullptr);
  expected.push_back(quad);
  expected.push_back(device.Calls(RecordedCall::CreateTexture).at(0).object);
  expected.push_back(static_cast<IDirect3DDevice9*>(&device));

  device.ClearLog();
  scene->Cleanup();
  std::vector<const void*> released;
  for (const TRecord& r : device.Calls(RecordedCall::Release)) released.push_back(r.object);
  EXPECT_EQ(released, expected);
  EXPECT_EQ(direct3d.releasedAtLogSize, device.Log().size()) << "Direct3D released last";
  EXPECT_EQ(direct3d.m_nRefs, 0u);
  EXPECT_EQ(device.LiveObjects(), 0);
  EXPECT_EQ(device.OverReleases(), 0);
  EXPECT_EQ(scene->m_pDevice, nullptr);
  EXPECT_EQ(scene->m_pD3D, nullptr);

  // A second clean-up finds nothing left to release.
  device.ClearLog();
  scene->Cleanup();
  EXPECT_EQ(device.CountCalls(RecordedCall::Release), 0u);
}

}  // namespace

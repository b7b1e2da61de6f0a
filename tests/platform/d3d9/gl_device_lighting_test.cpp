// Per-vertex lighting and texture stage 0 against the fixed-function formula (reference values
// T5 and T6 of the lighting notes, computed independently in double precision).
#include <cmath>

#include "device_test_support.h"

namespace qrx::test {
namespace {

struct LitCase {
  const char* name;
  float worldScale;
  BOOL normalizeNormals;
  float range;
  BOOL specular;
  BOOL lighting;
  BOOL lightOn;
  bool textured;       // texture (1, 0.5, 0.25, 1), MODULATE(TEXTURE, DIFFUSE), SELECTARG1(DIFFUSE)
  bool blendOverBlue;  // cleared to (0,0,1), SRCALPHA / INVSRCALPHA
  float r, g, b;       // expected colour
};

// T5: camera at (0,0,-10), vertex at the origin facing it, point light at (3,0,-4), d = 5.
const LitCase kLitCases[] = {
    // Diffuse (0.540196, 0.383529, 0.276863) + specular 0.196830.
    {"DiffusePlusSpecular", 1, FALSE, 100, TRUE, TRUE, TRUE, false, false, 0.737026f, 0.580359f,
     0.473693f},
    {"DiffuseOnlyWithoutSpecularEnable", 1, FALSE, 100, FALSE, TRUE, TRUE, false, false, 0.540196f,
     0.383529f, 0.276863f},
    // A uniform world scale of 2 halves |N| when normals are not renormalised.
    {"ScaledWorldDimsWithoutNormalize", 2, FALSE, 100, TRUE, TRUE, TRUE, false, false,
     0.326863f + 0.000192f, 0.223529f + 0.000192f, 0.170196f + 0.000192f},
    {"ScaledWorldWithNormalizeIsUnchanged", 2, TRUE, 100, TRUE, TRUE, TRUE, false, false, 0.737026f,
     0.580359f, 0.473693f},
    // Beyond the range the light adds nothing, its ambient included: Ce + Ca * Ga.
    {"OutOfRangeLeavesEmissiveAndGlobalAmbient", 1, FALSE, 4, TRUE, TRUE, TRUE, false, false,
     0.100196f, 0.050196f, 0.050196f},
    {"DisabledLightLeavesEmissiveAndGlobalAmbient", 1, FALSE, 100, TRUE, TRUE, FALSE, false, false,
     0.100196f, 0.050196f, 0.050196f},
    {"LightingOffIsWhite", 1, FALSE, 100, FALSE, FALSE, TRUE, false, false, 1, 1, 1},
    // T6: the stage modulates by the texture, specular is added after it.
    {"TextureModulatedThenSpecularAdded", 1, FALSE, 100, TRUE, TRUE, TRUE, true, false, 0.737026f,
     0.388595f, 0.266046f},
    {"TextureModulatedWithoutSpecular", 1, FALSE, 100, FALSE, TRUE, TRUE, true, false, 0.540196f,
     0.191765f, 0.069216f},
    // Alpha comes from the material's diffuse alpha (0.5), not from the texture's (1).
    {"TexturedBlendedOverBlueWithDiffuseAlpha", 1, FALSE, 100, TRUE, TRUE, TRUE, true, true,
     0.368513f, 0.194297f, 0.633023f},
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

class LitTriangle : public OffscreenDeviceTest, public ::testing::WithParamInterface<LitCase> {};

TEST_P(LitTriangle, MatchesFixedFunctionFormula) {
  const LitCase& c = GetParam();
  IDirect3DDevice9* dev = m_device;

  D3DXMATRIX world, view, proj;
  D3DXMatrixScaling(&world, c.worldScale, c.worldScale, c.worldScale);
  const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // An orthographic zoom onto the origin: the triangle below (0.02 wide) fills the target, so
  // its three vertices, all within 0.02 of the origin, light within 0.1 % of each other.
  D3DXMatrixIdentity(&proj);
  proj(0, 0) = 100;
  proj(1, 1) = 100;
  proj(2, 2) = 0.01f;
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &proj);

  D3DMATERIAL9 m{};
  m.Diffuse = {0.8f, 0.6f, 0.4f, 0.5f};
  m.Ambient = {0.2f, 0.2f, 0.2f, 1};
  m.Specular = {1, 1, 1, 1};
  m.Emissive = {0.05f, 0, 0, 0};
  m.Power = 10;
  dev->SetMaterial(&m);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Ambient = {0.1f, 0.1f, 0.1f, 1};
  light.Specular = {0.5f, 0.5f, 0.5f, 1};
  light.Position = {3, 0, -4};
  light.Attenuation0 = 0.5f;
  light.Attenuation1 = 0.1f;
  light.Attenuation2 = 0.02f;
  light.Range = c.range;
  ASSERT_EQ(dev->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(dev->LightEnable(0, c.lightOn), D3D_OK);
  dev->SetRenderState(D3DRS_AMBIENT, 0x00404040);
  dev->SetRenderState(D3DRS_LIGHTING, c.lighting);
  dev->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
  dev->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalizeNormals);

  IDirect3DTexture9* tex = nullptr;
  if (c.textured) {
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
      auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      for (int x = 0; x < 4; ++x) row[x] = D3DCOLOR_ARGB(255, 255, 128, 64);  // (1, .5, .25, 1)
    }
    tex->UnlockRect(0);
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  if (c.blendOverBlue) {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  ASSERT_EQ(
      dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0),
      D3D_OK);

  // Clockwise on screen, so drawn under the default CCW culling; normals face the camera.
  // The (0.5 texel-centre) uv of 0.5 keeps the sample exact whatever the filter.
  const VertexNT tri[] = {{-0.01f, -0.01f, 0, 0, 0, -1, 0.5f, 0.5f},
                          {0.0f, 0.01f, 0, 0, 0, -1, 0.5f, 0.5f},
                          {0.01f, -0.01f, 0, 0, 0, -1, 0.5f, 0.5f}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
  Draw(vb, kFvfNT, sizeof(VertexNT), D3DPT_TRIANGLELIST, 1);
  const QImage image = ReadBack();
  vb->Release();
  if (tex != nullptr) {
    dev->SetTexture(0, nullptr);
    tex->Release();
  }

  const QRgb px = image.pixel(16, 16);
  const auto expect = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
  // 2/255: one step for 8-bit rounding of the interpolated colour, one for float arithmetic
  // and the 0.1 % spread of the three vertices' lighting.
  EXPECT_NEAR(qRed(px), expect(c.r), 2) << c.name;
  EXPECT_NEAR(qGreen(px), expect(c.g), 2) << c.name;
  EXPECT_NEAR(qBlue(px), expect(c.b), 2) << c.name;
  EXPECT_EQ(qAlpha(px), 255) << "back-buffer alpha stays opaque";
}

INSTANTIATE_TEST_SUITE_P(T5T6, LitTriangle, ::testing::ValuesIn(kLitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrx::test

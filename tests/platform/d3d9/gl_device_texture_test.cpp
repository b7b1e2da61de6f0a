// Texturing: a quad that exactly covers the viewport shows its texture 1:1, every texel at its
// pixel, with the alpha taken from the diffuse colour (the backdrop's set-up).
#include <cstring>

#include "device_test_support.h"

namespace qrx::test {
namespace {

// A picture in which every texel differs from its neighbours, so a shift or blur shows up. Its
// alpha is 0 everywhere: if the stage took alpha from the texture, blending would hide it.
QImage Pattern(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image.setPixel(
          x, y, qRgba((x * 37 + y * 11) & 0xFF, (y * 53 + x * 5) & 0xFF, ((x ^ y) * 29) & 0xFF, 0));
    }
  }
  return image;
}

struct TexCase {
  const char* name;
  DWORD minFilter;
  bool halfAlphaOverBlack;  // diffuse alpha 0.5, SRCALPHA/INVSRCALPHA over black
};
const TexCase kTexCases[] = {
    {"PointFilterIsExact", D3DTEXF_POINT, false},
    {"LinearFilterIsExactAtTexelCentres", D3DTEXF_LINEAR, false},
    {"AlphaComesFromDiffuseNotTexture", D3DTEXF_LINEAR, true},
};
void PrintTo(const TexCase& c, std::ostream* os) { *os << c.name; }

class TexturedQuad : public OffscreenDeviceTest, public ::testing::WithParamInterface<TexCase> {};

TEST_P(TexturedQuad, CoveringTheViewportShowsTexelsOneToOne) {
  const TexCase& c = GetParam();
  CreateDevice(64, 48);
  UseIdentityTransforms();
  IDirect3DDevice9* dev = m_device;
  const QImage pattern = Pattern(64, 48);

  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(64, 48, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex,
                               nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 48; ++y) {
    std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, pattern.constScanLine(y), 64 * 4);
  }
  ASSERT_EQ(tex->UnlockRect(0), D3D_OK);

  // The saver's stage and sampler set-up.
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.minFilter);
  dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  // Lit white by emission alone, with the case's diffuse alpha.
  D3DMATERIAL9 m{};
  m.Emissive = {1, 1, 1, 1};
  m.Diffuse = {0, 0, 0, c.halfAlphaOverBlack ? 0.5f : 1.0f};
  dev->SetMaterial(&m);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, c.halfAlphaOverBlack);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1, 0);

  // The backdrop's strip order: top-left, top-right, bottom-left, bottom-right.
  const VertexNT quad[] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                           {1, 1, 0.5f, 0, 0, -1, 1, 0},
                           {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                           {1, -1, 0.5f, 0, 0, -1, 1, 1}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(quad, sizeof quad);
  Draw(vb, kFvfNT, sizeof(VertexNT), D3DPT_TRIANGLESTRIP, 2);
  const QImage actual = ReadBack();
  dev->SetTexture(0, nullptr);
  vb->Release();
  tex->Release();

  QImage expected = pattern;
  if (c.halfAlphaOverBlack) {
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) {
        const QRgb p = pattern.pixel(x, y);
        expected.setPixel(x, y, qRgb(qRed(p) / 2, qGreen(p) / 2, qBlue(p) / 2));
      }
  }
  // Texel centres meet pixel centres, so the copy is exact: max 1 allows only the rounding of
  // the half-alpha blend; the mean limit catches any systematic shift, which would move about
  // half of all channels by tens of levels.
  ExpectImagesClose(actual, expected, 1, 0.6, std::string("textured_quad_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Backdrop, TexturedQuad, ::testing::ValuesIn(kTexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffscreenDeviceTest, NoTextureBoundSkipsTheStage) {
  UseIdentityTransforms();
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);  // diffuse = white
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
  const VertexNT tri[] = {
      {-1, 1, 0.5f, 0, 0, -1, 0, 0}, {3, 1, 0.5f, 0, 0, -1, 0, 0}, {-1, -3, 0.5f, 0, 0, -1, 0, 0}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
  Draw(vb, kFvfNT, sizeof(VertexNT), D3DPT_TRIANGLELIST, 1);
  vb->Release();
  EXPECT_EQ(ReadBack().pixel(10, 10), 0xFFFFFFFFu) << "the output is the diffuse colour";
}

TEST_F(OffscreenDeviceTest, X8TextureReadsOpaque) {
  UseIdentityTransforms();
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  *static_cast<DWORD*>(lr.pBits) = 0x00FF8000u;  // the X byte is 0
  tex->UnlockRect(0);
  // Default stage states: colour MODULATE(TEXTURE, CURRENT), alpha SELECTARG1(TEXTURE); with
  // blending, a texture alpha of 0 would leave the black clear colour.
  m_device->SetTexture(0, tex);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
  const VertexNT tri[] = {{-1, 1, 0.5f, 0, 0, -1, 0.5f, 0.5f},
                          {3, 1, 0.5f, 0, 0, -1, 0.5f, 0.5f},
                          {-1, -3, 0.5f, 0, 0, -1, 0.5f, 0.5f}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
  Draw(vb, kFvfNT, sizeof(VertexNT), D3DPT_TRIANGLELIST, 1);
  m_device->SetTexture(0, nullptr);
  vb->Release();
  tex->Release();
  EXPECT_EQ(ReadBack().pixel(10, 10), 0xFFFF8000u);
}

}  // namespace
}  // namespace qrx::test

namespace qrx::test {
namespace {

// Texturing and specular select different shader programs; states set while one program is in
// use must reach the others too.
TEST_F(OffscreenDeviceTest, StatesSetUnderOneProgramReachTheOthers) {
  UseIdentityTransforms();
  IDirect3DTexture9* white = nullptr;
  ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(white->LockRect(0, &lr, nullptr, 0), D3D_OK);
  *static_cast<DWORD*>(lr.pBits) = 0xFFFFFFFFu;
  white->UnlockRect(0);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  const VertexNT tri[] = {{-1, 1, 0.5f, 0, 0, -1, 0.5f, 0.5f},
                          {3, 1, 0.5f, 0, 0, -1, 0.5f, 0.5f},
                          {-1, -3, 0.5f, 0, 0, -1, 0.5f, 0.5f}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
  auto material = [&](float r, float g, float b) {
    D3DMATERIAL9 m{};
    m.Emissive = {r, g, b, 0};
    m.Diffuse = {0, 0, 0, 1};
    m_device->SetMaterial(&m);
  };
  auto drawAndRead = [&] {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    Draw(vb, kFvfNT, sizeof(VertexNT), D3DPT_TRIANGLELIST, 1);
    return ReadBack().pixel(5, 5);
  };

  material(1, 0, 0);
  EXPECT_EQ(drawAndRead(), 0xFFFF0000u) << "untextured";
  m_device->SetTexture(0, white);
  material(0, 1, 0);
  EXPECT_EQ(drawAndRead(), 0xFF00FF00u) << "textured, new material";
  m_device->SetTexture(0, nullptr);
  EXPECT_EQ(drawAndRead(), 0xFF00FF00u) << "untextured again: the material set meanwhile";
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTexture(0, white);
  EXPECT_EQ(drawAndRead(), 0xFFFFFFFFu) << "textured: lighting turned off meanwhile";
  m_device->SetTexture(0, nullptr);
  vb->Release();
  white->Release();
}

}  // namespace
}  // namespace qrx::test

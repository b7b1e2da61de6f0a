// Rasterisation rules of the device: culling by on-screen winding, depth in D3D's [0,1] range
// (both with glClipControl and with the shader's remap), alpha blending, and Clear.
#include "device_test_support.h"

#include "platform/d3d9/gl/gl_device.h"

namespace qrx::test {
namespace {

constexpr D3DCOLOR kBlack = D3DCOLOR_XRGB(0, 0, 0);

// Lighting off: every vertex is white, whatever its normal.
VertexN V(float px, float py, float z, UINT w, UINT h) {
  return VertexN{ClipX(px, w), ClipY(py, h), z, 0, 0, -1};
}

class Raster : public OffscreenDeviceTest {
 protected:
  void SetUp() override {
    OffscreenDeviceTest::SetUp();
    if (m_device == nullptr) return;
    UseIdentityTransforms();
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  }
  // An emissive-only material: lighting on with no light gives exactly this colour and alpha.
  void UseFlatColour(float r, float g, float b, float a) {
    D3DMATERIAL9 m{};
    m.Emissive = {r, g, b, 0};
    m.Diffuse = {0, 0, 0, a};
    m_device->SetMaterial(&m);
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
  }
  void DrawTriangle(const VertexN (&tri)[3]) {
    IDirect3DVertexBuffer9* vb = MakeBuffer(tri, sizeof tri);
    Draw(vb, kFvfN, sizeof(VertexN), D3DPT_TRIANGLELIST, 1);
    vb->Release();
  }
};

// ---- Culling -----------------------------------------------------------------------------------

struct CullCase {
  const char* name;
  bool clockwise;  // on screen, y down
  DWORD cullMode;
  bool drawn;
};
const CullCase kCullCases[] = {
    {"ClockwiseDrawnUnderDefaultCcw", true, D3DCULL_CCW, true},
    {"CounterClockwiseCulledUnderCcw", false, D3DCULL_CCW, false},
    {"ClockwiseCulledUnderCw", true, D3DCULL_CW, false},
    {"CounterClockwiseDrawnUnderCw", false, D3DCULL_CW, true},
    {"ClockwiseDrawnUnderNone", true, D3DCULL_NONE, true},
    {"CounterClockwiseDrawnUnderNone", false, D3DCULL_NONE, true},
};

void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

class Culling : public Raster, public ::testing::WithParamInterface<CullCase> {};

// T7: the screen triangle (0,0), (W/2,0), (0,H/2) is clockwise in D3D's y-down screen space.
TEST_P(Culling, FollowsOnScreenWinding) {
  const CullCase& c = GetParam();
  if (c.cullMode != D3DCULL_CCW) m_device->SetRenderState(D3DRS_CULLMODE, c.cullMode);
  const UINT w = m_width, h = m_height;
  const VertexN a = V(0, 0, 0.5f, w, h), b = V(w / 2.0f, 0, 0.5f, w, h),
                d = V(0, h / 2.0f, 0.5f, w, h);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1, 0);
  if (c.clockwise) {
    DrawTriangle({a, b, d});
  } else {
    DrawTriangle({a, d, b});
  }
  const QImage image = ReadBack();
  EXPECT_EQ(image.pixel(2, 2), c.drawn ? 0xFFFFFFFFu : 0xFF000000u) << c.name;
  EXPECT_EQ(image.pixel(w - 2, h - 2), 0xFF000000u) << "outside the triangle";
}

INSTANTIATE_TEST_SUITE_P(T7, Culling, ::testing::ValuesIn(kCullCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Depth -------------------------------------------------------------------------------------

// Runs every depth case twice: with glClipControl where available and with the shader's remap.
class Depth : public Raster, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    m_env.emplace("QRXLOGO_GL_NO_CLIP_CONTROL",
                  GetParam() ? std::optional<std::string>("1") : std::nullopt);
    Raster::SetUp();
    if (m_device == nullptr) return;
    const bool clip = static_cast<qrx::gl::GlDevice*>(m_device)->UsesClipControl();
    if (GetParam()) {
      ASSERT_FALSE(clip) << "the shader remap path must be the one under test";
    }
    std::printf("[ INFO     ] depth range by %s\n", clip ? "glClipControl" : "shader remap");
  }
  void DrawFullScreen(float z, float r, float g, float b) {
    UseFlatColour(r, g, b, 1);
    const UINT w = m_width, h = m_height;
    DrawTriangle({V(0, 0, z, w, h), V(2.0f * w, 0, z, w, h), V(0, 2.0f * h, z, w, h)});
  }
  std::optional<ScopedEnv> m_env;
};

TEST_P(Depth, NearerTriangleHidesFartherInEitherOrder) {
  for (bool nearFirst : {true, false}) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1, 0);
    if (nearFirst) {
      DrawFullScreen(0.25f, 1, 0, 0);
      DrawFullScreen(0.75f, 0, 1, 0);
    } else {
      DrawFullScreen(0.75f, 0, 1, 0);
      DrawFullScreen(0.25f, 1, 0, 0);
    }
    EXPECT_EQ(ReadBack().pixel(5, 5), 0xFFFF0000u) << (nearFirst ? "near first" : "far first");
  }
}

TEST_P(Depth, DisabledDepthTestLetsTheLastDrawWin) {
  m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1, 0);
  DrawFullScreen(0.25f, 1, 0, 0);
  DrawFullScreen(0.75f, 0, 1, 0);
  EXPECT_EQ(ReadBack().pixel(5, 5), 0xFF00FF00u);
}

TEST_P(Depth, RedrawOfSameDepthPassesLessEqual) {
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1, 0);
  DrawFullScreen(0.5f, 1, 0, 0);
  DrawFullScreen(0.5f, 0, 0, 1);
  EXPECT_EQ(ReadBack().pixel(5, 5), 0xFF0000FFu);
}

// D3D clips to 0 <= z <= w; GL's default range would keep z in [-w, 0) visible.
TEST_P(Depth, ClipsOutsideZeroToOne) {
  struct Row {
    float z;
    bool visible;
  };
  for (const Row& row : {Row{-0.5f, false}, Row{0.01f, true}, Row{0.99f, true}, Row{1.5f, false}}) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1, 0);
    DrawFullScreen(row.z, 1, 1, 1);
    EXPECT_EQ(ReadBack().pixel(5, 5), row.visible ? 0xFFFFFFFFu : 0xFF000000u) << "z " << row.z;
  }
}

// Clear must write depth even while ZWRITEENABLE is off (D3D's Clear ignores the write masks).
TEST_P(Depth, ClearWritesDepthWhileDepthWritesAreOff) {
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.0f, 0);
  DrawFullScreen(0.5f, 1, 1, 1);
  EXPECT_EQ(ReadBack().pixel(5, 5), 0xFF000000u) << "depth 0 from the clear hides z = 0.5";
}

INSTANTIATE_TEST_SUITE_P(Paths, Depth, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "ShaderRemap" : "Default");
});

// ---- Blending ----------------------------------------------------------------------------------

TEST_F(Raster, HalfAlphaBlendsAsSrcAlphaInvSrcAlpha) {
  struct Row {
    BOOL blend;
    QRgb expected;
  };
  // Red at alpha 0.5 over blue: (0.5, 0, 0.5) with blending; plain red without.
  for (const Row& row : {Row{TRUE, qRgb(128, 0, 128)}, Row{FALSE, qRgb(255, 0, 0)}}) {
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, row.blend);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1, 0);
    UseFlatColour(1, 0, 0, 0.5f);
    const UINT w = m_width, h = m_height;
    DrawTriangle({V(0, 0, 0.5f, w, h), V(2.0f * w, 0, 0.5f, w, h), V(0, 2.0f * h, 0.5f, w, h)});
    const QRgb px = ReadBack().pixel(5, 5);
    // One step of 8-bit rounding either way.
    EXPECT_NEAR(qRed(px), qRed(row.expected), 1) << "blend " << row.blend;
    EXPECT_NEAR(qGreen(px), qGreen(row.expected), 1);
    EXPECT_NEAR(qBlue(px), qBlue(row.expected), 1);
    EXPECT_EQ(qAlpha(px), 255) << "blending never makes the back buffer translucent";
  }
}

// ---- Clear -------------------------------------------------------------------------------------

TEST_F(Raster, ClearWithRectanglesTouchesOnlyThemCountingFromTheTop) {
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
  const RECT rects[] = {{10, 5, 20, 15}, {-5, 28, 3, 40}};  // the second is clipped to the target
  ASSERT_EQ(m_device->Clear(2, rects, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1, 0), D3D_OK);
  const QImage image = ReadBack();
  QImage expected(image.size(), QImage::Format_ARGB32);
  expected.fill(0xFF000000u);
  for (int y = 5; y < 15; ++y)
    for (int x = 10; x < 20; ++x) expected.setPixel(x, y, 0xFFFF0000u);
  for (int y = 28; y < 32; ++y)
    for (int x = 0; x < 3; ++x) expected.setPixel(x, y, 0xFFFF0000u);
  // Clears are exact: no difference at all is allowed.
  ExpectImagesClose(image, expected, 0, 0.0, "clear_rects");
}

TEST_F(Raster, ClearTurnsD3DColourIntoOpaquePixels) {
  // The saver's default background: COLORREF 6710886 becomes 0xFF666666.
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00996633u, 1, 0);  // alpha 0 in the colour
  EXPECT_EQ(ReadBack().pixel(0, 0), 0xFF996633u) << "alpha is kept at 1";
}

TEST_F(Raster, ClearRejectsWhatTheBackBufferLacks) {
  EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace qrx::test

// A frame drawn only where it differs from the one before equals the whole frame, pixel for
// pixel: the same scene goes through a device that tracks damage and one that does not
// (QRXLOGO_GL_NO_DAMAGE), frame after frame, each change drawn over the others, and the tracked
// device draws only the damage where it can.
#include <cstring>

#include "device_test_support.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/test_switches.h"

namespace qrx::test {
namespace {

struct VertexCT {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kFvfCT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kW = 96, kH = 64;
constexpr int kQuads = 4;

// What a frame shows: quads moved by their world transforms, the clear colour, the texture's
// colour, how many quads there are and odd things a frame may do.
struct SceneState {
  float dx[kQuads] = {};
  D3DCOLOR background = D3DCOLOR_XRGB(40, 50, 60);
  D3DCOLOR texel = D3DCOLOR_XRGB(200, 100, 50);
  int quads = kQuads;
  bool relockSame = false;        // quad 0's buffer is locked and written with the same bytes
  bool lockAfterDraw = false;     // quad 1's buffer is rewritten after its draw, then drawn again
  bool behindEye = false;         // quad 2 drawn with a projection that puts it behind the eye
  bool noClear = false;           // the frame draws over what was there
};

// One device's resources for the scene.
class SceneOn {
 public:
  explicit SceneOn(IDirect3DDevice9* device) : m_device(device) {
    for (int i = 0; i < kQuads; ++i) {
      // Quads 0 and 1 near the left, 2 in the middle, 3 far right; 1 overlaps 0 and blends.
      const float left = i == 3 ? 76 : 6 + 14.0f * static_cast<float>(i);
      const float top = 8 + 10.0f * static_cast<float>(i);
      Fill(m_vertices[i], left, top, left + 16, top + 20, kColours[i], 0.2f + 0.1f * i);
      EXPECT_EQ(device->CreateVertexBuffer(sizeof m_vertices[i], 0, kFvfCT, D3DPOOL_DEFAULT,
                                           &m_buffers[i], nullptr),
                D3D_OK);
      Write(i);
    }
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture,
                                    nullptr),
              D3D_OK);
  }
  ~SceneOn() {
    for (auto* b : m_buffers)
      if (b) b->Release();
    if (m_texture) m_texture->Release();
  }

  void Frame(const SceneState& s) {
    if (s.texel != m_texel) {
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(m_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
          reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
              s.texel;
      m_texture->UnlockRect(0);
      m_texel = s.texel;
    }
    if (s.relockSame) Write(0);
    if (!s.noClear)
      m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, s.background, 1.0f, 0);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetFVF(kFvfCT);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_device->SetTransform(D3DTS_VIEW, &identity);
    for (int i = 0; i < s.quads; ++i) {
      D3DXMATRIX world;
      D3DXMatrixTranslation(&world, s.dx[i], 0, 0);
      m_device->SetTransform(D3DTS_WORLD, &world);
      D3DXMATRIX projection = identity;
      if (s.behindEye && i == 2) projection.m[3][3] = -1.0f;  // w < 0: clipped away
      m_device->SetTransform(D3DTS_PROJECTION, &projection);
      m_device->SetTexture(0, i == 3 ? m_texture : nullptr);
      m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, i == 1);
      m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      m_device->SetStreamSource(0, m_buffers[i], 0, sizeof(VertexCT));
      EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
      if (s.lockAfterDraw && i == 1) {
        // D3D draws what the buffer held at the draw: the old quad stays, the new one is added.
        VertexCT moved[6];
        std::memcpy(moved, m_vertices[1], sizeof moved);
        for (VertexCT& v : moved) v.y -= 0.3f;
        void* p = nullptr;
        ASSERT_EQ(m_buffers[1]->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, moved, sizeof moved);
        m_buffers[1]->Unlock();
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        Write(1);
      }
    }
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

 private:
  static constexpr D3DCOLOR kColours[kQuads] = {0xFFE0C020, 0x80208040, 0xFF3050D0, 0xFFFFFFFF};

  static void Fill(VertexCT* v, float left, float top, float right, float bottom, D3DCOLOR c,
                   float z) {
    const VertexCT tl{ClipX(left, kW), ClipY(top, kH), z, c, 0, 0};
    const VertexCT tr{ClipX(right, kW), ClipY(top, kH), z, c, 1, 0};
    const VertexCT bl{ClipX(left, kW), ClipY(bottom, kH), z, c, 0, 1};
    const VertexCT br{ClipX(right, kW), ClipY(bottom, kH), z, c, 1, 1};
    v[0] = tl, v[1] = tr, v[2] = bl, v[3] = bl, v[4] = tr, v[5] = br;
  }
  void Write(int i) {
    void* p = nullptr;
    ASSERT_EQ(m_buffers[i]->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, m_vertices[i], sizeof m_vertices[i]);
    m_buffers[i]->Unlock();
  }

  IDirect3DDevice9* m_device;
  VertexCT m_vertices[kQuads][6];
  IDirect3DVertexBuffer9* m_buffers[kQuads] = {};
  IDirect3DTexture9* m_texture = nullptr;
  D3DCOLOR m_texel = 0;
};

class DamagedFrames : public OffscreenDeviceTest {
 protected:
  void SetUp() override {
    OffscreenDeviceTest::SetUp();
    if (m_device == nullptr) return;
    CreateDevice(kW, kH);
    {
      ScopedEnv off(qrx::test_switches::kGlNoDamage, "1");
      MakeDevice(kW, kH, &m_reference);
      if (HasFatalFailure()) return;
    }
    m_tracked = std::make_unique<SceneOn>(m_device);
    m_full = std::make_unique<SceneOn>(m_reference);
  }
  void TearDown() override {
    m_tracked.reset();
    m_full.reset();
    if (m_reference) {
      EXPECT_EQ(m_reference->Release(), 0u);
    }
    OffscreenDeviceTest::TearDown();
  }
  QImage ReadReference() {
    std::swap(m_device, m_reference);
    QImage image = ReadBack();
    std::swap(m_device, m_reference);
    return image;
  }

  IDirect3DDevice9* m_reference = nullptr;
  std::unique_ptr<SceneOn> m_tracked, m_full;
};

TEST_F(DamagedFrames, EachFrameEqualsTheWholeFrameAndOnlyTheDamageIsDrawn) {
  constexpr long kAll = static_cast<long>(kW) * kH;
  enum Drawn { kWhole, kPart, kNothing };
  const struct {
    const char* name;
    void (*change)(SceneState*);
    Drawn drawn;
    long maxArea;  // of the damage, when a part is drawn
  } steps[] = {
      {"the first frame", [](SceneState*) {}, kWhole, kAll},
      {"nothing changed", [](SceneState*) {}, kNothing, 0},
      // A 16x20 quad is bounded within 20x24 pixels (rounded out, a pixel more each side); moved
      // 2 pixels, its old and new places within 22x24.
      {"the blended quad moves", [](SceneState* s) { s->dx[1] = 4.0f / kW; }, kPart, 22 * 24},
      // Apart: the rectangle round both (the device keeps one), not the whole frame.
      {"two quads apart move", [](SceneState* s) { s->dx[0] = s->dx[2] = -4.0f / kW; }, kPart,
       kAll / 2},
      {"the texture is rewritten", [](SceneState* s) { s->texel = D3DCOLOR_XRGB(10, 220, 90); },
       kPart, 20 * 24},
      {"a buffer locked again, same bytes", [](SceneState* s) { s->relockSame = true; }, kPart,
       20 * 24},
      {"nothing changed again", [](SceneState* s) { s->relockSame = false; }, kNothing, 0},
      {"a buffer rewritten after its draw", [](SceneState* s) { s->lockAfterDraw = true; }, kWhole,
       kAll},
      {"back to normal: the frame before was not tracked",
       [](SceneState* s) { s->lockAfterDraw = false; }, kWhole, kAll},
      {"a draw behind the eye", [](SceneState* s) { s->behindEye = true; }, kWhole, kAll},
      {"the draw comes back before the eye", [](SceneState* s) { s->behindEye = false; }, kWhole,
       kAll},
      {"the clear colour changes",
       [](SceneState* s) { s->background = D3DCOLOR_XRGB(90, 20, 20); }, kWhole, kAll},
      {"a quad fewer", [](SceneState* s) { s->quads = 3; }, kWhole, kAll},
      {"a quad fewer, the middle one moves", [](SceneState* s) { s->dx[2] = 0.1f; }, kPart,
       kAll / 2},
      {"a frame with no clear", [](SceneState* s) { s->noClear = true; }, kWhole, kAll},
      {"the clear again", [](SceneState* s) { s->noClear = false; }, kWhole, kAll},
  };
  auto* tracked = dynamic_cast<qrx::gl::GlDevice*>(m_device);
  ASSERT_NE(tracked, nullptr);
  SceneState state;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(&state);
    m_tracked->Frame(state);
    m_full->Frame(state);
    const QImage expected = ReadReference();
    const QImage actual = ReadBack();
    ExpectImagesClose(actual, expected, 0, 0.0, "damaged_frame");
    switch (step.drawn) {
      case kWhole:
        EXPECT_TRUE(tracked->LastFrameWhole());
        break;
      case kNothing:
        EXPECT_FALSE(tracked->LastFrameWhole());
        EXPECT_EQ(tracked->LastDamage().Count(), 0);
        break;
      case kPart:
        EXPECT_FALSE(tracked->LastFrameWhole());
        EXPECT_GT(tracked->LastDamage().Area(), 0);
        EXPECT_LE(tracked->LastDamage().Area(), step.maxArea);
        break;
    }
  }
}

}  // namespace
}  // namespace qrx::test

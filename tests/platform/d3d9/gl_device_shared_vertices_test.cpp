// A triangle list is drawn through indices that shade each repeated vertex once: which vertices
// count as the same, and that the device never draws from indices older than the vertices.
#include "device_test_support.h"
#include "platform/d3d9/gl/gl_shared_vertices.h"

namespace qrx::test {
namespace {

using qrx::gl::FirstEqualVertices;

TEST(SharedVertices, EachVertexPointsAtTheFirstEqualOne) {
  // Three bytes used of every four: the fourth never counts.
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    std::vector<std::uint32_t> first;
  } cases[] = {
      {"all different", {1, 2, 3, 0, 1, 2, 4, 0, 2, 2, 3, 0}, {0, 1, 2}},
      {"repeats", {1, 2, 3, 0, 4, 5, 6, 0, 1, 2, 3, 0, 4, 5, 6, 0, 1, 2, 3, 0}, {0, 1, 0, 1, 0}},
      {"only the used bytes compared", {7, 7, 7, 1, 7, 7, 7, 2}, {0, 0}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstEqualVertices(c.bytes.data(), c.bytes.size() / 4, 4, 3), c.first);
  }
}

struct VertexC {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD kFvfC = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kRed = D3DCOLOR_XRGB(255, 0, 0), kGreen = D3DCOLOR_XRGB(0, 255, 0),
                   kBlue = D3DCOLOR_XRGB(0, 0, 255);

class SharedVertexDraws : public OffscreenDeviceTest {
 protected:
  void SetUp() override {
    OffscreenDeviceTest::SetUp();
    if (m_device == nullptr) return;
    UseIdentityTransforms();
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  // Two clockwise triangles covering the rectangle (left, top)-(right, bottom) in pixels, the
  // corners they share written twice, as a list without indices has them.
  void Quad(VertexC* v, float left, float top, float right, float bottom, D3DCOLOR colour) const {
    const VertexC tl{ClipX(left, m_width), ClipY(top, m_height), 0.5f, colour};
    const VertexC tr{ClipX(right, m_width), ClipY(top, m_height), 0.5f, colour};
    const VertexC bl{ClipX(left, m_width), ClipY(bottom, m_height), 0.5f, colour};
    const VertexC br{ClipX(right, m_width), ClipY(bottom, m_height), 0.5f, colour};
    v[0] = tl, v[1] = tr, v[2] = bl, v[3] = bl, v[4] = tr, v[5] = br;
  }
  void DrawList(IDirect3DVertexBuffer9* vb, UINT offsetBytes, UINT startVertex, UINT triangles) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    m_device->SetStreamSource(0, vb, offsetBytes, sizeof(VertexC));
    m_device->SetFVF(kFvfC);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, startVertex, triangles), D3D_OK);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
  }
  QRgb At(float x, float y) { return ReadBack().pixel(static_cast<int>(x), static_cast<int>(y)); }
};

// After a lock rewrites vertices that repeated others, they are drawn as they are now.
TEST_F(SharedVertexDraws, ALockedAndChangedBufferIsDrawnAsChanged) {
  if (m_device == nullptr) return;
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  VertexC v[6];
  Quad(v, 0, 0, w, h, kRed);
  IDirect3DVertexBuffer9* vb = MakeBuffer(v, sizeof v);
  DrawList(vb, 0, 0, 2);
  EXPECT_EQ(At(w * 0.9f, h * 0.9f), 0xFFFF0000u);

  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  auto* locked = static_cast<VertexC*>(data);
  for (int i = 3; i < 6; ++i) locked[i].colour = kGreen;  // the second triangle, shared corners too
  vb->Unlock();
  DrawList(vb, 0, 0, 2);
  EXPECT_EQ(At(w * 0.1f, h * 0.1f), 0xFFFF0000u) << "the first triangle";
  EXPECT_EQ(At(w * 0.9f, h * 0.9f), 0xFF00FF00u) << "the second triangle";
  vb->Release();
}

// A draw from a start vertex, from a stream offset, draws those triangles and no others.
TEST_F(SharedVertexDraws, StartVertexAndStreamOffsetPickTheTriangles) {
  if (m_device == nullptr) return;
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  VertexC v[13];
  v[0] = VertexC{0, 0, 0.5f, kRed};  // skipped by the offset
  Quad(v + 1, 0, 0, w / 2, h, kRed);
  Quad(v + 7, w / 2, 0, w, h, kBlue);
  IDirect3DVertexBuffer9* vb = MakeBuffer(v, sizeof v);
  DrawList(vb, sizeof(VertexC), 6, 2);
  EXPECT_EQ(At(w * 0.25f, h * 0.5f), 0xFF000000u) << "the first quad is not drawn";
  EXPECT_EQ(At(w * 0.75f, h * 0.5f), 0xFF0000FFu);
  DrawList(vb, sizeof(VertexC), 0, 2);
  EXPECT_EQ(At(w * 0.25f, h * 0.5f), 0xFFFF0000u);
  EXPECT_EQ(At(w * 0.75f, h * 0.5f), 0xFF000000u) << "the second quad is not drawn";
  vb->Release();
}

}  // namespace
}  // namespace qrx::test

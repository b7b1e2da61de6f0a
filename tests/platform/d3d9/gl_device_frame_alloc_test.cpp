// The frame loop allocates nothing: a whole frame as the saver draws it (clear, states,
// transforms, a textured strip and an untextured list, present) makes no C++ allocation once the
// same frame has been drawn before (the first frames may build GL-side shader variants).
#include <cstdlib>

#include "tests/support/allocation_counter.h"
#include "device_test_support.h"

namespace qrx::test {
namespace {

TEST_F(OffscreenDeviceTest, SaverLikeFrameAllocatesNothing) {
  IDirect3DDevice9* dev = m_device;
  // In strip order: top left, top right, bottom left, bottom right. With identity transforms the
  // two triangles cover the whole target.
  const VertexNT quad[] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                           {1, 1, 0.5f, 0, 0, -1, 1, 0},
                           {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                           {1, -1, 0.5f, 0, 0, -1, 1, 1}};
  IDirect3DVertexBuffer9* vb = MakeBuffer(quad, sizeof quad);
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(32, 32, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex,
                               nullptr),
            D3D_OK);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Position = {-450, 450, 450};
  light.Range = 4000;
  light.Attenuation0 = 1;
  dev->SetLight(0, &light);
  dev->LightEnable(0, TRUE);
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 0.5f};

  // The angle depends on i, so the frames differ in their world matrix but make the same calls in
  // the same order. The matrices are locals, so building them needs no heap.
  auto frame = [&](int i) {
    D3DXMATRIX world, view, proj;
    D3DXMatrixRotationZ(&world, 0.01f * static_cast<float>(i));
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&proj);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x66, 0x66, 0x66), 1,
               0);
    if (SUCCEEDED(dev->BeginScene())) {
      dev->SetTransform(D3DTS_VIEW, &view);
      dev->SetTransform(D3DTS_PROJECTION, &proj);
      dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      dev->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
      dev->SetTexture(0, tex);
      dev->SetMaterial(&material);
      dev->SetStreamSource(0, vb, 0, sizeof(VertexNT));
      dev->SetFVF(kFvfNT);
      dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      dev->SetTexture(0, nullptr);
      dev->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
      // Set after the strip is drawn, so within this frame it turns only the list. Device state
      // persists, so the next frame's strip is drawn with this matrix.
      dev->SetTransform(D3DTS_WORLD, &world);
      // Uses the first three vertices of the same buffer, with no texture bound.
      dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
      dev->EndScene();
    }
    dev->Present(nullptr, nullptr, nullptr, nullptr);
  };
  // Frames 0 to 2 are the warm-up and go uncounted; frames 3 to 12 are the ten that must not
  // allocate.
  for (int i = 0; i < 3; ++i) frame(i);
  BeginCountingAllocations();
  for (int i = 3; i < 13; ++i) frame(i);
  EXPECT_EQ(EndCountingAllocations(), 0) << "allocations in 10 frames";
  // Released only after counting has ended, and before TearDown, which expects the device to have
  // no references left.
  vb->Release();
  tex->Release();
}

}  // namespace
}  // namespace qrx::test

#include "Backdrop.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "Scene.h"
#include "SceneStates.h"

namespace {

constexpr UINT kQuadVertices = 4;
constexpr UINT kQuadBytes = kQuadVertices * sizeof(TBackdropVertex);

// Every row keeps its index; each side steps by its own pitch, which may include padding.
void CopyRows(const D3DLOCKED_RECT& from, const D3DLOCKED_RECT& to, UINT width, UINT height) {
  const auto* src = static_cast<const BYTE*>(from.pBits);
  auto* dst = static_cast<BYTE*>(to.pBits);
  const size_t rowBytes = size_t{width} * 4;
  for (UINT y = 0; y < height; ++y) {
    std::memcpy(dst + static_cast<ptrdiff_t>(y) * to.Pitch,
                src + static_cast<ptrdiff_t>(y) * from.Pitch, rowBytes);
  }
}

// The captured part of the texture spans [0, u] x [0, v]; vertex 0 is the top-left corner.
void WriteQuad(TBackdropVertex* v, const D3DXVECTOR3& corner, float u, float tv) {
  const float l = corner.x, r = -corner.x;
  const float y = corner.y;
  const float top = corner.z, bottom = -corner.z;
  v[0] = {l, y, top, 0, 1, 0, 0, 0};
  v[1] = {r, y, top, 0, 1, 0, u, 0};
  v[2] = {l, y, bottom, 0, 1, 0, 0, tv};
  v[3] = {r, y, bottom, 0, 1, 0, u, tv};
}

// The screen copied into a new texture of texWidth x texHeight, or nothing. The system-memory
// surface it is read through is unlocked and released before this returns, after the texture is
// unlocked, and whatever fails releases what was made so far.
CRef<IDirect3DTexture9> CaptureScreen(IDirect3DDevice9& device, UINT width, UINT height,
                                      UINT texWidth, UINT texHeight) {
  CRef<IDirect3DSurface9> surface;
  if (!surface.Received(device.CreateOffscreenPlainSurface(
          width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, surface.Receive(), nullptr)))
    return {};
  D3DLOCKED_RECT screen{};
  const RECT screenRect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  if (FAILED(device.GetFrontBufferData(0, surface)) ||
      FAILED(surface->LockRect(&screen, &screenRect, D3DLOCK_READONLY)))
    return {};
  struct TUnlockOnExit {
    IDirect3DSurface9* surface;
    ~TUnlockOnExit() { surface->UnlockRect(); }
  } unlock{surface};

  CRef<IDirect3DTexture9> texture;
  if (!texture.Received(device.CreateTexture(texWidth, texHeight, 1, D3DUSAGE_DYNAMIC,
                                             D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.Receive(),
                                             nullptr)))
    return {};
  D3DLOCKED_RECT texels{};
  const RECT texRect{0, 0, static_cast<LONG>(texWidth), static_cast<LONG>(texHeight)};
  if (FAILED(texture->LockRect(0, &texels, &texRect, 0))) return {};

  // Texels outside the captured corner stay unwritten: the texture coordinates never reach them.
  CopyRows(screen, texels, width, height);
  texture->UnlockRect(0);
  return texture;
}

}  // namespace

BOOL CaptureBackdrop(CScene& scene) {
  IDirect3DDevice9* device = scene.m_pDevice;
  if (!device) return 0;
  // Set before anything can fail: without them stage 0 takes its alpha from the texture and the
  // fades would not show.
  SetFadeStageStates(*device);

  if (scene.m_nScreenWidth <= 0 || scene.m_nScreenHeight <= 0) return 0;
  const UINT width = static_cast<UINT>(scene.m_nScreenWidth);
  const UINT height = static_cast<UINT>(scene.m_nScreenHeight);
  const UINT texWidth = scene.m_bTexWidthPow2 ? std::bit_ceil(width) : width;
  const UINT texHeight = scene.m_bTexHeightPow2 ? std::bit_ceil(height) : height;
  CRef<IDirect3DTexture9> texture = CaptureScreen(*device, width, height, texWidth, texHeight);
  if (!texture) return 0;

  CRef<IDirect3DVertexBuffer9> quad;
  if (!quad.Received(device->CreateVertexBuffer(kQuadBytes, 0, kBackdropFVF, D3DPOOL_DEFAULT,
                                                quad.Receive(), nullptr)))
    return 0;
  void* data = nullptr;
  // A quad with undefined corners must not be drawn: nothing half-made survives.
  if (FAILED(quad->Lock(0, 0, &data, 0)) || !data) return 0;
  TBackdropVertex corners[kQuadVertices];
  WriteQuad(corners, BackdropCornerOf(scene),
            static_cast<float>(width) / static_cast<float>(texWidth),
            static_cast<float>(height) / static_cast<float>(texHeight));
  std::memcpy(data, corners, sizeof corners);
  quad->Unlock();

  scene.m_backdrop.pTexture = std::move(texture);
  scene.m_backdrop.pQuad = std::move(quad);
  return 1;
}

D3DXVECTOR3 BackdropCornerOf(const CScene& scene) {
  if (!scene.m_bRound || scene.m_nScreenWidth <= 0 || scene.m_nScreenHeight <= 0)
    return BackdropCorner;
  const float halfHeight = -BackdropCorner.x * static_cast<float>(scene.m_nScreenHeight) /
                           static_cast<float>(scene.m_nScreenWidth);
  return D3DXVECTOR3(BackdropCorner.x, BackdropCorner.y, halfHeight);
}

void DrawBackdrop(CScene& scene) {
  IDirect3DDevice9* device = scene.m_pDevice;
  const TBackdrop& backdrop = scene.m_backdrop;
  if (!device || !backdrop.pTexture || !backdrop.pQuad) return;
  CSceneStatesChanged states(*device);
  states.RenderState(D3DRS_SPECULARENABLE, FALSE);
  // The quad's plane lies 620 units behind the logo's centre and no part of the logo comes 200
  // units from that centre however it turns or swings: the quad's depth would decide no pixel, so
  // it is neither tested nor written (the frame's depth work over the whole screen, saved).
  states.RenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetTexture(0, backdrop.pTexture);
  device->SetMaterial(&scene.m_mtrlBackdrop);
  device->SetStreamSource(0, backdrop.pQuad, 0, sizeof(TBackdropVertex));
  device->SetFVF(kBackdropFVF);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->SetTexture(0, nullptr);
  states.Restore();
}

void ReleaseBackdrop(CScene& scene) { scene.m_backdrop.Release(); }

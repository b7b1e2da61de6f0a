// The device's Set*/Get* states and its resource factories. States are only recorded here; the
// draw pushes what changed to GL (gl_device_draw.cpp).
#include <new>

#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_state_map.h"

namespace qrx::gl {

// ---- States ------------------------------------------------------------------------------------

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  // The state is used as an index, so the bound is checked first. Each state below it is stored
  // and accepted, whether or not a draw reads it.
  if (State >= kRenderStateCount) return D3DERR_INVALIDCALL;
  m_renderStates[State] = Value;  // the draw takes what it reads (gl_frame_record.h)
  return D3D_OK;
}

// The switch only picks the matrix to write, so an unsupported state is refused before anything is
// copied.
HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  if (pMatrix == nullptr) return D3DERR_INVALIDCALL;
  D3DMATRIX* target = nullptr;
  switch (State) {
    case D3DTS_WORLD:
      target = &m_world;
      break;
    case D3DTS_VIEW:
      target = &m_view;
      break;
    case D3DTS_PROJECTION:
      target = &m_projection;
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  *target = *pMatrix;
  return D3D_OK;
}

// Reads back what SetTransform stored. When the call fails, the caller's matrix is left as it was.
HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  if (pMatrix == nullptr) return D3DERR_INVALIDCALL;
  switch (State) {
    case D3DTS_WORLD:
      *pMatrix = m_world;
      return D3D_OK;
    case D3DTS_VIEW:
      *pMatrix = m_view;
      return D3D_OK;
    case D3DTS_PROJECTION:
      *pMatrix = m_projection;
      return D3D_OK;
    default:
      return D3DERR_INVALIDCALL;
  }
}

HRESULT GlDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  if (Index >= kMaxLights || pLight == nullptr) return D3DERR_INVALIDCALL;
  // A zero-filled light has Type 0, which is none of the three kinds, so it is refused and the
  // light already in the slot stays.
  if (pLight->Type != D3DLIGHT_POINT && pLight->Type != D3DLIGHT_SPOT &&
      pLight->Type != D3DLIGHT_DIRECTIONAL) {
    return D3DERR_INVALIDCALL;
  }
  m_lights[Index] = *pLight;
  // The mark keeps LightEnable from replacing this light with the default one. Setting a light
  // does not enable it.
  m_lightSet[Index] = true;
  return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD Index, BOOL Enable) {
  if (Index >= kMaxLights) return D3DERR_INVALIDCALL;
  // The default is stored even when the call disables the light, so that a later enable finds it.
  if (!m_lightSet[Index]) {
    // Enabling a light that was never set gives D3D's default light: white, directional, +z.
    D3DLIGHT9 light{};
    // The members not named here stay zero, so the default light adds no ambient or specular
    // colour.
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    m_lights[Index] = light;
    m_lightSet[Index] = true;
  }
  m_lightEnabled[Index] = Enable != FALSE;
  return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* pMaterial) {
  if (pMaterial == nullptr) return D3DERR_INVALIDCALL;
  m_material = *pMaterial;
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  if (Stage >= kMaxStages) return D3DERR_INVALIDCALL;
  if (pTexture == nullptr) {
    // Clearing a higher stage succeeds and does nothing, since a texture is held for stage 0
    // alone.
    if (Stage == 0) m_texture = nullptr;
    return D3D_OK;
  }
  // The cast gives null for a texture that is not a GlTexture. The call is then refused and the
  // bound texture stays.
  auto* texture = dynamic_cast<GlTexture*>(pTexture);
  if (texture == nullptr || Stage != 0) return D3DERR_INVALIDCALL;  // one texture stage only
  m_texture = texture;
  return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  if (Stage >= kMaxStages || Type >= kStageStateCount) return D3DERR_INVALIDCALL;
  m_stageStates[Stage][Type] = Value;  // stage 0 selects the program variant at the next draw
  return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  if (Sampler >= kMaxStages || Type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  // States of each sampler are kept, but CaptureStates copies only those of sampler 0 into a draw.
  m_samplerStates[Sampler][Type] = Value;
  return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                  UINT OffsetInBytes, UINT Stride) {
  if (pStreamData == nullptr) {
    // The offset and stride keep their old values, and DrawPrimitive refuses to draw while the
    // stream is null.
    if (StreamNumber == 0) m_stream = nullptr;
    return StreamNumber < 16 ? D3D_OK : D3DERR_INVALIDCALL;
  }
  auto* buffer = dynamic_cast<GlVertexBuffer*>(pStreamData);
  if (buffer == nullptr || StreamNumber != 0) return D3DERR_INVALIDCALL;  // one stream only
  m_stream = buffer;
  // Offset and stride are not checked here, because the vertex format may still change.
  // DrawPrimitive checks them against the format and the buffer's length.
  m_streamOffset = OffsetInBytes;
  m_streamStride = Stride;
  return D3D_OK;
}

HRESULT GlDevice::SetFVF(DWORD FVF) {
  FvfLayout layout;
  // The layout is worked out only to test the format. A refused one leaves the previous format in
  // place, and each draw works out its layout again.
  if (!LayoutOf(FVF, &layout)) return D3DERR_INVALIDCALL;
  m_fvf = FVF;
  return D3D_OK;
}

void GlDevice::ForgetResource(const void* resource) {
  // This has to come first. If recorded draws use the resource, they are drawn now, while it can
  // still be used, and that may set m_attribBuffer to it again.
  BeforeResourceChange(resource);
  if (m_texture == resource) m_texture = nullptr;
  if (m_stream == resource) m_stream = nullptr;
  // A new buffer could be given the same address. Execute would then take its vertex setup for the
  // old one and skip it.
  if (m_attribBuffer == resource) m_attribBuffer = nullptr;
}

// ---- Resources ---------------------------------------------------------------------------------

HRESULT GlDevice::CreateVertexBuffer(UINT Length, DWORD, DWORD FVF, D3DPOOL,
                                     IDirect3DVertexBuffer9** ppVertexBuffer, void* pSharedHandle) {
  // The result is set to null before the other checks, so a caller finds null after each later
  // failure. Usage and pool are accepted without being looked at.
  if (ppVertexBuffer == nullptr) return D3DERR_INVALIDCALL;
  *ppVertexBuffer = nullptr;
  if (Length == 0 || pSharedHandle != nullptr) return D3DERR_INVALIDCALL;
  GlVertexBuffer* vb = nullptr;
  const HRESULT hr = GlVertexBuffer::Create(this, Length, FVF, &vb);
  if (SUCCEEDED(hr)) *ppVertexBuffer = vb;
  return hr;
}

HRESULT GlDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD, D3DFORMAT Format,
                                D3DPOOL, IDirect3DTexture9** ppTexture, void* pSharedHandle) {
  if (ppTexture == nullptr) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  // The limit is cast to unsigned so that it compares directly with the sides asked for.
  const auto maxSide = static_cast<UINT>(m_maxTextureSize);
  // Only single-level textures are kept (Levels 0 asks for a full chain, which for 1x1 is one).
  const bool oneLevel = Levels == 1 || (Levels == 0 && Width == 1 && Height == 1);
  if (Width == 0 || Height == 0 || Width > maxSide || Height > maxSide || !oneLevel ||
      (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_X8R8G8B8) || pSharedHandle != nullptr) {
    return D3DERR_INVALIDCALL;
  }
  GlTexture* texture = nullptr;
  const HRESULT hr = GlTexture::Create(this, Width, Height, Format, &texture);
  if (SUCCEEDED(hr)) *ppTexture = texture;
  return hr;
}

HRESULT GlDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                              void* pSharedHandle) {
  if (ppSurface == nullptr) return D3DERR_INVALIDCALL;
  *ppSurface = nullptr;
  if (pSharedHandle != nullptr) return D3DERR_INVALIDCALL;
  GlSurface* surface = nullptr;
  // The surface is created without a pointer to the device, and its size, format and pool are
  // passed on unchecked for Create to judge.
  const HRESULT hr = GlSurface::Create(Width, Height, Format, Pool, &surface);
  if (SUCCEEDED(hr)) *ppSurface = surface;
  return hr;
}

}  // namespace qrx::gl

// (Device internal) One draw of a frame as the device keeps it until Present: everything that
// decides its pixels, compared byte for byte with the same draw of the frame before, and where on
// the screen it can draw. Depends on the device types and gl_damage.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/gl/gl_damage.h"

namespace qrx::gl {

class GlVertexBuffer;
class GlTexture;

// The render states a draw reads, in this order in DrawState::renderStates.
inline constexpr D3DRENDERSTATETYPE kDrawRenderStates[] = {
    D3DRS_ZENABLE,     D3DRS_ZWRITEENABLE,  D3DRS_ZFUNC,         D3DRS_CULLMODE,
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,     D3DRS_BLENDOP,
    D3DRS_LIGHTING,    D3DRS_AMBIENT,       D3DRS_COLORVERTEX,   D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS, D3DRS_SPECULARENABLE};
inline constexpr int kDrawRenderStateCount =
    static_cast<int>(sizeof kDrawRenderStates / sizeof kDrawRenderStates[0]);
// The first ones, depth, culling and blending, are the context's raster state.
inline constexpr int kRasterStateCount = 8;
// Stage 0's states up to D3DTSS_ALPHAARG2, the last the fragment stage reads; sampler 0's.
inline constexpr int kDrawStageStateCount = 7;
inline constexpr int kDrawSamplerStateCount = 14;

// Every member is 4 or 8 bytes wide and the whole is zeroed before it is filled, so two draws
// are the same exactly when their bytes are.
struct DrawState {
  std::uint64_t buffer = 0;  // the vertex buffer's serial and how often it was locked
  std::uint64_t bufferVersion = 0;
  std::uint64_t texture = 0;  // 0: none
  std::uint64_t textureVersion = 0;
  UINT offset = 0, stride = 0;
  DWORD fvf = 0, primitive = 0;
  UINT start = 0, primitives = 0;
  D3DMATRIX world{}, view{}, projection{};
  D3DMATERIAL9 material{};
  D3DLIGHT9 light{};  // the lit one, when lit
  DWORD lit = 0;
  DWORD renderStates[kDrawRenderStateCount] = {};
  DWORD stageStates[kDrawStageStateCount] = {};
  DWORD samplerStates[kDrawSamplerStateCount] = {};
  DWORD unused = 0;  // the size is a multiple of 8: no padding
};
static_assert(sizeof(DrawState) % 8 == 0 && sizeof(DrawState) == 568);

struct DrawRecord {
  DrawState state;
  // Valid for the frame being made only.
  GlVertexBuffer* buffer = nullptr;
  GlTexture* texture = nullptr;
  PixelRect bounds;  // where it can draw; empty: nowhere on the viewport

  bool SameAs(const DrawRecord& other) const {
    return std::memcmp(&state, &other.state, sizeof state) == 0;
  }
};

// The full clear a tracked frame starts with.
struct FrameClear {
  DWORD flags = 0;
  D3DCOLOR color = 0;
  float z = 0.0f;
  bool operator==(const FrameClear&) const = default;
};

}  // namespace qrx::gl

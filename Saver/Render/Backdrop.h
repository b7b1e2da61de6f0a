// The desktop backdrop: the screen as it was when the render window was created, as a texture on
// a quad (4:3, or the screen's shape for a round clock) behind the logo that the opening and
// closing effects fade in and out. Each scene owns one. Depends on the render scene (CScene), the
// device API and the D3DX vector type.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

class CScene;

// The quad's top-left corner as the camera sees it (+X right, +Z up); the start camera is fitted
// to it. The quad is 800 x 600 units (4:3) in the plane y = -620, centred on the Y axis.
inline constexpr D3DXVECTOR3 BackdropCorner(-400.0f, -620.0f, 300.0f);
// The corner of the scene's quad: BackdropCorner, or with the scene's m_bRound a quad as wide that
// has the screen's shape (m_nScreenWidth x m_nScreenHeight), so that a projection of the same
// shape shows the picture undistorted.
D3DXVECTOR3 BackdropCornerOf(const CScene& scene);

// One vertex of the quad: position, normal, texture coordinates.
struct TBackdropVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
inline constexpr DWORD kBackdropFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
static_assert(sizeof(TBackdropVertex) == 32);

// The backdrop's device objects. Releasing it, or its end, lets go of the quad, then the texture.
struct TBackdrop {
  CRef<IDirect3DTexture9> pTexture;
  CRef<IDirect3DVertexBuffer9> pQuad;  // declared after the texture, so it goes first

  void Release() {
    pQuad.Reset();
    pTexture.Reset();
  }
};

// Sets the fade's stage states (SceneStates.h) first, whatever follows; then copies the screen
// into the scene's backdrop texture and builds the quad. Returns 1 when both
// are ready, 0 when any step failed; a failure leaves nothing behind and is silent.
BOOL CaptureBackdrop(CScene& scene);
// Draws the quad with the scene's backdrop material; inside the scene, before the model.
void DrawBackdrop(CScene& scene);
// Releases the scene's quad, then its texture, each only if it exists.
void ReleaseBackdrop(CScene& scene);

// CScene: the render context of one render window: the device, the scene's state and the frame.
// Depends on the device API, the D3DX math, the 3D library and the framework's message boxes; its
// implementation also on the saver above it: the logo's script, the model file's place and texts.
#pragma once

#include <string>

#include "3d/3dObjs.h"
#include "Backdrop.h"
#include "FpsReadout.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

class CScene {
 public:
  CScene();
  // Whatever Cleanup has not released goes here, in the same order.
  ~CScene() { Cleanup(); }
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  // Device start-up and release (the render window's creation and destruction).
  // A window with no on-screen surface renders offscreen at nOffscreenWidth x nOffscreenHeight.
  // The Direct3D object comes from pfnCreate (tests give their own).
  BOOL InitD3D(HWND hWnd, UINT nOffscreenWidth = 0, UINT nOffscreenHeight = 0,
               IDirect3D9* (*pfnCreate)(UINT) = Direct3DCreate9);
  // Releases the frame-rate readout, the model's buffers, the backdrop, the device and the
  // Direct3D object, in this order; what is already gone is passed over.
  void Cleanup();

  // Scene set-up and the frame. The model is read from modelFile.
  BOOL InitScene(const std::string& modelFile);
  void SetupLight();
  void SetupCamera();
  // The projection: 4:3 whatever the window, or with m_bRound the viewport's own shape.
  void SetupProjection();
  // With m_bRound, after the window changed shape: the projection and the start camera follow
  // it; the view in force stays.
  void FollowWindowShape();
  HRESULT Render();
  // COLORREF 0x00BBGGRR to the clear colour 0xFFRRGGBB; the top byte is ignored.
  void SetBackgroundColor(COLORREF rgb);
  // Starts the frame-rate readout; FALSE when the device refuses it (the frames go on without).
  BOOL ShowFrameRate();

  HWND m_hWnd = nullptr;
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  CRef<IDirect3D9> m_pD3D;
  CRef<IDirect3DDevice9> m_pDevice;
  D3DCAPS9 m_caps{};
  D3DMATERIAL9 m_mtrlBackdrop{};
  D3DCOLOR m_clrBackground = 0;
  C3dModel m_model;
  D3DXVECTOR3 m_vStartEye{0, 0, 0}, m_vStartAt{0, 0, 0}, m_vStartUp{0, 0, 0};
  D3DXVECTOR3 m_vEye{0, 0, 0}, m_vAt{0, 0, 0}, m_vUp{0, 0, 0};
  BOOL m_bStartIntro = FALSE;
  BOOL m_bBackdropCaptured = FALSE;
  BOOL m_bDrawBackdrop = FALSE;
  // The backdrop's texture and quad, there while m_bBackdropCaptured is set.
  TBackdrop m_backdrop;
  // (Our extension) A closing effect may still show the backdrop after the opening. Where none can
  // (a preview, a host's window, the saver closing without the effect), the opening's end
  // releases it: the desktop picture's texture is the largest thing the saver holds.
  BOOL m_bBackdropAfterOpening = TRUE;
  // Whether the backdrop texture's sides are rounded up to powers of two; set from the device's
  // texture capabilities when the device starts.
  BOOL m_bTexWidthPow2 = FALSE;
  BOOL m_bTexHeightPow2 = FALSE;
  BOOL m_bPendulous = FALSE;
  // (Our extension) The projection takes the window's shape and the backdrop quad the screen's, so
  // the clock is round on a screen of any shape; set before InitScene.
  BOOL m_bRound = FALSE;
  // The frame-rate readout (-fps); drawn while created.
  CFpsReadout m_fps;
};

// Light 0 of the scene: a white point light up left in front of the logo.
D3DLIGHT9 SceneLight();

// One frame, from the timer to the screen (the one place this path is written down):
//   CNativeWindow::timerEvent   framework/native_window.cpp: Qt's precise timer, its period from
//                               -delay; a window whose host's window has gone stops here
//   CWnd::WindowProc(WM_TIMER)  framework/wnd_messages.cpp
//   CBaseWnd::OnTimer           Render/BaseWnd.cpp: a window not on the screen draws nothing
//   CScene::Render              below: Clear, BeginScene, then
//     AnimateFrame              LogoTimeline.cpp: view, fades, blending; a closing's end posts
//                               WM_CLOSE
//       UpdateClock             LogoClock.cpp: hands, turning text piece, ring spin, swing
//     DrawBackdrop              Render/Backdrop.cpp: while the opening or closing shows it
//     C3dModel::Draw            3d/3dObjs.cpp: the model's tree, each mesh with its material
//     CFpsReadout::Draw         Render/FpsReadout.cpp: with -fps
//     EndScene, Present         d3d9/gl/gl_device.cpp: the draws, kept since the frame's Clear,
//                               are drawn only where they differ from the frame before
//                               (gl_device_frame.cpp); it sleeps until the frame's time has come
//                               (present_pacer.h), then swaps or copies the changed part to the
//                               window; the scene sees neither
//     OpeningFrameShown         LogoTimeline.cpp: the opening's clock starts at its first frame
//   the first frame's trace     Render/BaseWnd.cpp (Saver/TraceLines.h)
#include "Scene.h"

#include <chrono>
#include <string>

#include "3d/Load3ds.h"
#include "Saver/MyScript.h"
#include "Saver/Resources.h"
#include "SceneStates.h"
#include "StartCamera.h"
#include "platform/framework/msgbox.h"
#include "platform/framework/sysinfo.h"
#include "platform/framework/systime.h"

namespace {

const char* DeviceFailureText(HRESULT hr) {
  switch (hr) {
    case D3DERR_OUTOFVIDEOMEMORY:
      return kOutOfVideoMemory;
    case D3DERR_NOTAVAILABLE:
      return kDeviceNotAvailable;
    default:
      return kDeviceUnknownFailure;
  }
}

}  // namespace

CScene::CScene() = default;

BOOL CScene::InitD3D(HWND hWnd, UINT nOffscreenWidth, UINT nOffscreenHeight,
                     IDirect3D9* (*pfnCreate)(UINT)) {
  m_hWnd = hWnd;
  m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (nOffscreenWidth > 0 && nOffscreenHeight > 0) {
    m_nScreenWidth = static_cast<int>(nOffscreenWidth);
    m_nScreenHeight = static_cast<int>(nOffscreenHeight);
  }

  m_pD3D = CRef<IDirect3D9>(pfnCreate(D3D_SDK_VERSION));
  if (!m_pD3D) {
    MessageBox(hWnd, kNoDirect3D, kErrorCaption, MB_OK | MB_ICONERROR);
    return FALSE;
  }

  D3DPRESENT_PARAMETERS pp{};
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  pp.BackBufferWidth = nOffscreenWidth;
  pp.BackBufferHeight = nOffscreenHeight;
  const HRESULT hr =
      m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd,
                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, m_pDevice.Receive());
  if (!m_pDevice.Received(hr)) {
    MessageBox(hWnd, DeviceFailureText(hr), kErrorCaption, MB_OK | MB_ICONERROR);
    return FALSE;
  }

  m_pDevice->GetDeviceCaps(&m_caps);
  m_bTexWidthPow2 = m_bTexHeightPow2 = (m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? TRUE : FALSE;

  SetSceneStates(*m_pDevice, SceneStates::DepthAndFaces);
  return TRUE;
}

// Whatever was made from the device goes before the device, and the device before the Direct3D
// object.
void CScene::Cleanup() {
  m_fps.Release();
  m_model.Clear();
  ReleaseBackdrop(*this);  // empty unless captured
  m_bBackdropCaptured = FALSE;
  m_pDevice.Reset();
  m_pD3D.Reset();
}

void CScene::SetBackgroundColor(COLORREF rgb) {
  m_clrBackground = D3DCOLOR_ARGB(0xFF, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

BOOL CScene::InitScene(const std::string& modelFile) {
  m_mtrlBackdrop = D3DMATERIAL9{};
  m_mtrlBackdrop.Diffuse = {1, 1, 1, 1};
  m_mtrlBackdrop.Ambient = {1, 1, 1, 1};
  m_mtrlBackdrop.Specular = {0, 0, 0, 1};
  m_mtrlBackdrop.Emissive = {0, 0, 0, 1};
  m_mtrlBackdrop.Power = 1.0f;

  {
    T3dsScene records;  // freed on every way out
    CLoad3ds reader;
    if (!reader.Load(modelFile.c_str(), records)) return FALSE;
    if (!m_model.Build(m_pDevice, records)) return FALSE;
  }

  m_bBackdropCaptured = m_bDrawBackdrop = CaptureBackdrop(*this);
  SetupLogo(*this);
  SetupLight();
  SetupCamera();
  m_bStartIntro = TRUE;
  return TRUE;
}

D3DLIGHT9 SceneLight() {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Specular = {1, 1, 1, 1};
  light.Ambient = {0, 0, 0, 1};
  light.Position = {-450.0f, 450.0f, 450.0f};
  light.Range = 4000.0f;
  // The linear and quadratic terms stay zero, so the light does not weaken with distance; it only
  // ends at its range. The origin is about 779 units away, well inside 4000.
  light.Attenuation0 = 1.0f;
  return light;
}

void CScene::SetupLight() {
  const D3DLIGHT9 light = SceneLight();
  m_pDevice->SetLight(0, &light);
  m_pDevice->LightEnable(0, TRUE);
  SetSceneStates(*m_pDevice, SceneStates::Light);
}

void CScene::SetupProjection() {
  float aspect = 1.3333334f;
  D3DVIEWPORT9 viewport{};
  if (m_bRound && SUCCEEDED(m_pDevice->GetViewport(&viewport)) && viewport.Width > 0 &&
      viewport.Height > 0)
    aspect = static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 10.0f, 4000.0f);
  m_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

void CScene::FollowWindowShape() {
  if (!m_bRound || !m_pDevice) return;
  D3DXMATRIX view;
  m_pDevice->GetTransform(D3DTS_VIEW, &view);
  SetupProjection();
  FitStartCamera(*this);
  m_pDevice->SetTransform(D3DTS_VIEW, &view);
}

void CScene::SetupCamera() {
  D3DXMATRIX world, view;
  SetupProjection();
  D3DXMatrixIdentity(&world);
  m_pDevice->SetTransform(D3DTS_WORLD, &world);

  m_vEye = D3DXVECTOR3(0, 500, 0);
  m_vAt = D3DXVECTOR3(0, 0, 0);
  m_vUp = D3DXVECTOR3(0, 0, 1);
  D3DXMatrixLookAtLH(&view, &m_vEye, &m_vAt, &m_vUp);
  m_pDevice->SetTransform(D3DTS_VIEW, &view);
  FitStartCamera(*this);
}

HRESULT CScene::Render() {
  const auto start = std::chrono::steady_clock::now();
  const bool firstOfIntro = m_bStartIntro;
  m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, m_clrBackground, 1.0f, 0);
  if (SUCCEEDED(m_pDevice->BeginScene())) {
    AnimateFrame(*this);
    if (m_bDrawBackdrop) DrawBackdrop(*this);
    m_model.Draw();
    // The effects blend while they play; the rest of the time nothing does.
    if (m_fps.IsCreated()) m_fps.Draw(g_script.introActive || g_script.closingActive);
    m_pDevice->EndScene();
  }
  const HRESULT hr = m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
  if (firstOfIntro) OpeningFrameShown();
  if (m_fps.IsCreated()) {
    const std::chrono::duration<double, std::milli> busy = std::chrono::steady_clock::now() - start;
    m_fps.CountFrame(timeGetTime(), busy.count());
  }
  return hr;
}

// Call after InitScene, or there is no model root and the count is 0. The text is sized by the
// viewport, not the screen, so a small preview gets small letters.
BOOL CScene::ShowFrameRate() {
  D3DVIEWPORT9 viewport{};
  m_pDevice->GetViewport(&viewport);
  const int triangles = m_model.m_pRoot ? m_model.m_pRoot->CountTriangles() : 0;
  return m_fps.Create(m_pDevice, viewport.Height, m_bTexWidthPow2 || m_bTexHeightPow2, triangles);
}

/*
 * Runs the opening and the closing as timed phases whose state lives in g_script. A set
 * m_bStartIntro makes the next AnimateFrame begin the opening, and BeginClosingEffect replaces it
 * with the closing. Both phases measure from the same effectStart.
 */
#include "MyScript.h"

#include "platform/framework/messages.h"
#include "platform/framework/systime.h"
#include "platform/framework/wnd.h"

LogoScript g_script;

namespace {

// Elapsed milliseconds in unsigned 32-bit arithmetic, so a wrap of the clock does no harm.
float Elapsed(DWORD now, DWORD start) { return static_cast<float>(now - start); }

// Posted rather than sent, so the current frame finishes before the window handles the close.
void PostClose(HWND hWnd) {
  if (CWnd* pWnd = hWnd ? CWnd::FromHandle(hWnd) : nullptr) pWnd->PostMessage(WM_CLOSE, 0, 0);
}

}  // namespace

void AnimateFrame(CScene& scene) {
  LogoScript& s = g_script;
  if (scene.m_bStartIntro) {
    s.effectStart = timeGetTime();
    scene.m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    scene.m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    scene.m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    s.introActive = TRUE;
    scene.m_bStartIntro = FALSE;
  }
  // Read after effectStart: an earlier reading could make the unsigned difference wrap, 999 - 1000
  // giving 4294967295, and end the opening at once.
  s.frameTime = timeGetTime();

  if (s.introActive) {
    s.introElapsed = Elapsed(s.frameTime, s.effectStart);
    if (s.introElapsed >= IntroDuration) {
      D3DXMATRIX view;
      D3DXMatrixLookAtLH(&view, &scene.m_vEye, &scene.m_vAt, &scene.m_vUp);
      scene.m_pDevice->SetTransform(D3DTS_VIEW, &view);
      scene.m_bDrawBackdrop = FALSE;
      scene.m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      s.introActive = FALSE;
    }
  }

  if (s.closingActive) {
    s.closingElapsed = Elapsed(s.frameTime, s.effectStart);
    // Every frame after the effect asks again, until the window is gone.
    if (s.closingElapsed >= ClosingDuration) PostClose(scene.m_hWnd);
  }
}

void BeginClosingEffect(CScene& scene) {
  LogoScript& s = g_script;
  // Were the opening left active, its end branch would switch off the blending and backdrop that
  // the closing needs.
  s.introActive = FALSE;
  s.effectStart = timeGetTime();
  scene.m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  scene.m_bDrawBackdrop = scene.m_bBackdropCaptured;
  s.closingActive = TRUE;
}

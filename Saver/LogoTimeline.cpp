// The timeline: a ten-second opening that pulls the camera back from the desktop picture while
// the logo fades in, the running clock, and a one-second closing that plays the opening backwards
// and then asks the window to close.
#include <cmath>

#include "MyScript.h"
#include "Render/Backdrop.h"
#include "Render/SceneStates.h"
#include "platform/framework/messages.h"
#include "platform/framework/systime.h"
#include "platform/framework/wnd.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// Rises from 0 to 1 with zero slope at both ends.
float Ease(float t) { return (std::sin(t * kPi - kHalfPi) + 1.0f) * 0.5f; }

D3DXVECTOR3 Lerp(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float s) {
  return D3DXVECTOR3(from.x + s * (to.x - from.x), from.y + s * (to.y - from.y),
                     from.z + s * (to.z - from.z));
}

void SetView(CScene& scene, const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up) {
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  scene.m_pDevice->SetTransform(D3DTS_VIEW, &view);
}

// Elapsed milliseconds in unsigned 32-bit arithmetic, so a wrap of the clock does no harm.
float Elapsed(DWORD now, DWORD start) { return static_cast<float>(now - start); }

void PostClose(HWND hWnd) {
  if (CWnd* pWnd = hWnd ? CWnd::FromHandle(hWnd) : nullptr) pWnd->PostMessage(WM_CLOSE, 0, 0);
}

}  // namespace

void ApplyFade(CScene& scene, FadeKind kind) {
  const LogoScript& g = g_script;
  const float t =
      kind == FadeKind::Intro ? g.introElapsed / IntroDuration : g.closingElapsed / ClosingDuration;
  float s = Ease(t);
  if (kind == FadeKind::Closing) s = 1.0f - s;

  C3dModel& model = scene.m_model;
  for (int i = 0; i < model.m_nMaterials; ++i) model.m_materials[i].material.Diffuse.a = s;
  scene.m_mtrlBackdrop.Diffuse.a = 1.0f - s;

  SetView(scene, Lerp(scene.m_vStartEye, scene.m_vEye, s), Lerp(scene.m_vStartAt, scene.m_vAt, s),
          Lerp(scene.m_vStartUp, scene.m_vUp, s));
}

void AnimateFrame(CScene& scene) {
  LogoScript& g = g_script;
  g.frameTime = timeGetTime();
  // The opening's clock starts once its first frame is on the screen (OpeningFrameShown): until
  // then the opening stands at its start.
  const bool openingStarts = scene.m_bStartIntro;
  if (openingStarts) {
    scene.m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetSceneStates(*scene.m_pDevice, SceneStates::Blend);
    g.introActive = TRUE;
    scene.m_bStartIntro = FALSE;
  }

  if (g.introActive) {
    g.introElapsed = openingStarts ? 0.0f : Elapsed(g.frameTime, g.effectStart);
    if (g.introElapsed < IntroDuration) {
      ApplyFade(scene, FadeKind::Intro);
    } else {
      SetView(scene, scene.m_vEye, scene.m_vAt, scene.m_vUp);
      scene.m_bDrawBackdrop = FALSE;
      if (!scene.m_bBackdropAfterOpening && scene.m_bBackdropCaptured) {
        ReleaseBackdrop(scene);
        scene.m_bBackdropCaptured = FALSE;
      }
      scene.m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      g.introActive = FALSE;
    }
  }

  if (g.closingActive) {
    g.closingElapsed = Elapsed(g.frameTime, g.effectStart);
    if (g.closingElapsed < ClosingDuration) {
      ApplyFade(scene, FadeKind::Closing);
    } else {
      // Every later frame asks again, until the window is gone.
      PostClose(scene.m_hWnd);
    }
  }

  UpdateClock(scene);
}

void OpeningFrameShown() {
  if (g_script.introActive) g_script.effectStart = timeGetTime();
}

void BeginClosingEffect(CScene& scene) {
  LogoScript& g = g_script;
  g.introActive = FALSE;
  g.effectStart = timeGetTime();
  scene.m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  scene.m_bDrawBackdrop = scene.m_bBackdropCaptured;
  g.closingActive = TRUE;
}

// The logo's script: arranges the model's named parts under "Main" and moves them: the opening
// and closing effects, the clock, the idle motions and the pendulum swing. All its state is one
// process-wide record, LogoScript, which owns nothing. Depends on the render scene and the model.
#pragma once

#include "3d/3dObjs.h"
#include "Render/Scene.h"
#include "ScriptDurations.h"

inline constexpr int kLetterCount = 7;
inline constexpr int kTextPieceCount = 27;

struct LogoScript {
  // Set-up: the groups and the meshes the animation moves (null where the model lacks them).
  T3dGroup* mainGroup = nullptr;
  T3dGroup* lettersGroup = nullptr;
  T3dGroup* textGroup = nullptr;
  T3dGroup* numbersGroup = nullptr;
  T3dMesh* ringOuter = nullptr;
  T3dMesh* ringMiddle = nullptr;
  T3dMesh* ringInner = nullptr;
  T3dMesh* secondHand = nullptr;
  T3dMesh* minuteHand = nullptr;
  T3dMesh* hourHand = nullptr;
  T3dMesh* letters[kLetterCount] = {};
  T3dMesh* textPieces[kTextPieceCount] = {};

  // Timeline.
  DWORD frameTime = 0;
  DWORD effectStart = 0;
  BOOL introActive = FALSE;
  BOOL closingActive = FALSE;
  float introElapsed = 0;
  float closingElapsed = 0;

  // Clock.
  int currentSecond = 0;
  int previousSecond = -1;
  int textIndex = 0;
  int previousTextIndex = 0;
  BOOL ringSpinActive = FALSE;
  float ringSpinElapsed = 0;
  D3DXVECTOR3 ringAxes[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // outer, middle, inner
};

// As the process starts it until ResetProcessState (ProcessState.h) puts it back so.
extern LogoScript g_script;

enum class FadeKind { Intro, Closing };

// Once per render window, right after the model is built: the tree under "Main" becomes the
// model's root.
void SetupLogo(CScene& scene);

// Once per frame, before anything is drawn: view, fades, blending, clock. The scene's frame calls
// it inside the scene; a snapshot's replay of the seconds before its frame, with no scene begun.
void AnimateFrame(CScene& scene);
void ApplyFade(CScene& scene, FadeKind kind);
// The opening's first frame is on the screen: its clock starts now. That frame can take long to
// make (shaders built on first use, a slow or busy machine), and the time must not be cut from
// the opening.
void OpeningFrameShown();
// The user ends the saver with the closing effect on: play it, then close the window.
void BeginClosingEffect(CScene& scene);

// The hands from the local time, the turning text piece, the minute's ring spin and the swing.
void UpdateClock(CScene& scene);

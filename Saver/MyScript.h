// The logo's script: the opening and closing effects and the clock. One process-wide record,
// LogoScript, holds its state. Depends on the render scene.
#pragma once

#include "Render/Scene.h"

struct LogoScript {
  DWORD frameTime = 0;
  DWORD effectStart = 0;
  BOOL introActive = FALSE;
  BOOL closingActive = FALSE;
  float introElapsed = 0;
  float closingElapsed = 0;
};

extern LogoScript g_script;

inline constexpr float IntroDuration = 10000.0f;
inline constexpr float ClosingDuration = 1000.0f;

// Once per frame, inside the scene and before anything is drawn.
void AnimateFrame(CScene& scene);
// The user ends the saver with the closing effect on: play it, then close the window.
void BeginClosingEffect(CScene& scene);

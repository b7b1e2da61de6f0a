// Poses a logo arranged by the saver's set-up at one moment: hands at a time of day, one text
// piece turned, the rings turned, an optional swing. Depends on the saver's logo script.
#pragma once

#include "Saver/MyScript.h"

struct TLogoPose {
  int hour = 10, minute = 9, second = 36;
  const char* spinningPiece = nullptr;  // a text piece name, or none
  float spinDegrees = 0;
  float swingDegrees = 0;     // about the vertical axis, as the pendulum option does
  float ringTurnDegrees = 0;  // rings turned about three axes in the dial plane, 120 apart
  bool showLeaves = false;
};

// Arranges the scene's built model as the saver does (SetupLogo) and applies the pose.
void ArrangeLogo(CScene& scene, const TLogoPose& pose);

// Arranges a built logo model the way the saver shows it, frozen at one moment: parts grouped
// and shrunk as at set-up, hands at a time of day, one text piece turned, an optional swing.
// Depends on the 3D library (3d/3dObjs.h).
#pragma once

#include "3d/3dObjs.h"

struct TLogoPose {
  int hour = 10, minute = 9, second = 36;
  const char* spinningPiece = nullptr;  // a text piece name, or none
  float spinDegrees = 0;
  float swingDegrees = 0;     // about the vertical axis, as the pendulum option does
  float ringTurnDegrees = 0;  // rings turned about three axes in the dial plane, 120 apart
  bool showLeaves = false;
};

// Groups the named meshes under a new root "Main" (rings and hands double-sided, letters,
// text and leaves shrunk by 0.8, text pieces re-centred) and applies the pose.
void ArrangeLogo(IDirect3DDevice9* device, C3dModel& model, const TLogoPose& pose);

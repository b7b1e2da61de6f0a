// What a render window is given when it is made: how its run draws, where the model file is,
// what makes its device, and whom to tell when it cannot start. Depends on the device API and
// the standard library.
#pragma once

#include <functional>
#include <string>

#include "platform/d3d9/d3d9.h"

struct TRenderOptions {
  COLORREF rgbBackground = 0;  // 0x00BBGGRR, red in the low byte
  BOOL bPendulous = FALSE;
  BOOL bRound = FALSE;    // the projection takes the window's shape, the backdrop the screen's
  BOOL bShowFps = FALSE;  // the frame-rate readout
  int nFrameDelay = 0;    // µs between frames; 0: as fast as the display allows
  std::string modelFile;
  // The Direct3D object the device is made from; tests give one of their own.
  IDirect3D9* (*pfnDirect3DCreate9)(UINT nSDKVersion) = Direct3DCreate9;
  // Called when the device or the model cannot start, after the box that says why.
  std::function<void()> onStartFailed;
};

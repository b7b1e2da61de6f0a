// IDirect3D9 over OpenGL: Direct3DCreate9 and CreateDevice, which picks the context host (a
// window's surface through Qt, or EGL offscreen) and builds the device.
// Depends on gl_device.h.
//
// Environment variables, read at each call:
//   QRXLOGO_FORCE_D3D_FAILURE   for tests of the failure paths:
//       "create"            Direct3DCreate9 returns null
//       "notavailable"      CreateDevice returns D3DERR_NOTAVAILABLE
//       "outofvideomemory"  CreateDevice returns D3DERR_OUTOFVIDEOMEMORY
//       "other"             CreateDevice returns E_FAIL
//       unset or anything else: normal operation.
//   QRXLOGO_GL_NO_CLIP_CONTROL  set (not "0"): devices remap depth in the shader even where
//       glClipControl exists, so that both depth paths can be tested on one machine.
#pragma once

#include "platform/d3d9/gl/gl_refcounted.h"

namespace qrx::gl {

class GlDirect3D9 final : public RefCounted<IDirect3D9> {
 public:
  GlDirect3D9() = default;

  // hFocusWindow (or pp->hDeviceWindow) non-null: renders into that window's surface, the back
  // buffer sized from pp or, when pp gives 0, from the window. Null: renders offscreen into a
  // BackBufferWidth x BackBufferHeight framebuffer. On success pp holds the sizes and formats
  // actually used.
  HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                       D3DPRESENT_PARAMETERS* pPresentationParameters,
                       IDirect3DDevice9** ppReturnedDeviceInterface) override;

 private:
  ~GlDirect3D9() override = default;
};

}  // namespace qrx::gl

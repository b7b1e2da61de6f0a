// IDirect3D9 over OpenGL: Direct3DCreate9 and CreateDevice, which picks the context host (a
// window's surface through Qt, or EGL offscreen) and builds the device.
// Depends on gl_device.h. Tests can make either fail (QRXLOGO_FORCE_D3D_FAILURE:
// platform/test_switches.h).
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

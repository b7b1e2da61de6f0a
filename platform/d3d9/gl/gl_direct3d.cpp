/*
 * Creates the Direct3D object and, through it, devices that draw with OpenGL. Direct3DCreate9
 * checks the SDK version and returns the object. CreateDevice then finds a surface host for the
 * window, or an offscreen one, settles the back buffer size and hands both to GlDevice::Create.
 * Both can be made to fail by a test switch.
 */
#include "platform/d3d9/gl/gl_direct3d.h"

#include <QWindow>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/gl/gl_context.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_trace.h"
#include "platform/test_switches.h"

namespace qrx::gl {

namespace {

bool ForcedFailureIs(const char* value) {
  const char* v = test_switches::Value(test_switches::kForceD3DFailure);
  return v != nullptr && std::strcmp(v, value) == 0;
}

}  // namespace

HRESULT GlDirect3D9::CreateDevice(UINT Adapter, D3DDEVTYPE, HWND hFocusWindow, DWORD,
                                  D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppDevice) {
  if (ppDevice == nullptr || pp == nullptr) return D3DERR_INVALIDCALL;
  *ppDevice = nullptr;
  if (ForcedFailureIs("notavailable")) return D3DERR_NOTAVAILABLE;
  if (ForcedFailureIs("outofvideomemory")) return D3DERR_OUTOFVIDEOMEMORY;
  if (ForcedFailureIs("other")) return E_FAIL;
  if (Adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;

  // The device window wins over the focus window. Without either, the device draws offscreen.
  HWND window = pp->hDeviceWindow != nullptr ? pp->hDeviceWindow : hFocusWindow;
  std::unique_ptr<GlSurfaceHost> host;
  UINT width = pp->BackBufferWidth;
  UINT height = pp->BackBufferHeight;
  if (window != nullptr) {
    QWindow* surface = window->SurfaceWindow();
    // The window's own Wayland surface is asked for only when it has no QWindow.
    wayland::DrawSurface* ownSurface = surface == nullptr ? window->WaylandSurface() : nullptr;
    if (surface == nullptr && ownSurface == nullptr) return D3DERR_INVALIDCALL;
    host = ownSurface != nullptr
               ? CreateWaylandSurfaceHost(ownSurface)
               : CreateWindowSurfaceHost(surface,
                                         pp->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    if (host == nullptr) {
      DeviceTrace("no OpenGL 3.3 core context on the window: %s", LastSurfaceHostError());
      return D3DERR_NOTAVAILABLE;
    }
    // Both start at 0, so a size that is not filled in ends up as 1 below.
    int ww = 0, wh = 0;
    host->WindowPixelSize(&ww, &wh);
    // A zero-sized client area still gets a 1x1 back buffer.
    if (width == 0) width = static_cast<UINT>(std::max(ww, 1));
    if (height == 0) height = static_cast<UINT>(std::max(wh, 1));
  } else {
    // There is no window to take a missing size from.
    if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
    host = CreateOffscreenSurfaceHost();
    if (host == nullptr) {
      DeviceTrace("no offscreen OpenGL 3.3 core context: %s", LastSurfaceHostError());
      return D3DERR_NOTAVAILABLE;
    }
  }

  GlDevice* device = nullptr;
  // The host is given away here. The caller's parameters are filled in only after success, so a
  // failed call leaves them unchanged.
  const HRESULT hr = GlDevice::Create(this, std::move(host), width, height, *pp, &device);
  if (FAILED(hr)) return hr;
  pp->BackBufferWidth = width;
  pp->BackBufferHeight = height;
  if (pp->BackBufferFormat == D3DFMT_UNKNOWN) pp->BackBufferFormat = D3DFMT_X8R8G8B8;
  if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
  *ppDevice = device;
  return D3D_OK;
}

}  // namespace qrx::gl

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION || qrx::gl::ForcedFailureIs("create")) return nullptr;
  // If memory runs out, the caller gets null, as for a wrong version, and no exception.
  return new (std::nothrow) qrx::gl::GlDirect3D9();
}

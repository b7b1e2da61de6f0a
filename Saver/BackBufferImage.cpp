/*
 * Copies the device's back or front buffer into a temporary system-memory surface and returns the
 * pixels as a QImage, which stays null if any step fails.
 */
#include "BackBufferImage.h"

namespace {

QImage ReadInto(IDirect3DDevice9* device, UINT width, UINT height, bool front) {
  CRef<IDirect3DSurface9> surface;
  if (!surface.Received(device->CreateOffscreenPlainSurface(
          width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, surface.Receive(), nullptr)))
    return {};
  QImage image;
  D3DLOCKED_RECT locked{};
  const HRESULT read =
      front ? device->GetFrontBufferData(0, surface) : device->GetBackBufferData(surface);
  if (SUCCEEDED(read) && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    // Rows are stepped by Pitch, which may exceed width * 4 bytes; Format_RGB32 ignores the alpha
    // byte, so whatever the buffer holds there cannot make the image translucent.
    image = QImage(static_cast<const uchar*>(locked.pBits), static_cast<int>(width),
                   static_cast<int>(height), locked.Pitch, QImage::Format_RGB32)
                .copy();  // the surface's memory goes with it
    // Must follow copy(), which still reads the locked bits.
    surface->UnlockRect();
  }
  return image;
}

}  // namespace

QImage ReadBackBuffer(IDirect3DDevice9* device, UINT width, UINT height) {
  return ReadInto(device, width, height, false);
}

QImage ReadFrontBuffer(IDirect3DDevice9* device, UINT width, UINT height) {
  return ReadInto(device, width, height, true);
}

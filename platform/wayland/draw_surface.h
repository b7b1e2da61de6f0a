// (Our extension) A Wayland surface the device draws into with EGL: what the device's context
// needs of it, and the compositor's word on when the next frame is wanted. Depends on nothing;
// the device and the surfaces include libwayland themselves.
#pragma once

struct wl_display;
struct wl_surface;

namespace qrx::wayland {

class DrawSurface {
 public:
  virtual wl_display* Display() const = 0;
  virtual wl_surface* Surface() const = 0;
  // The size the compositor gave it, in pixels; false before it gave one.
  virtual bool PixelSize(int* width, int* height) const = 0;
  // Called just before the swap that commits a frame: the compositor is asked to say when it
  // wants the next one, and until it does WantsFrame is false.
  virtual void FrameCommitting() = 0;
  // A surface that is not shown (under a locker) is never asked for another frame.
  virtual bool WantsFrame() const = 0;

 protected:
  ~DrawSurface() = default;
};

}  // namespace qrx::wayland

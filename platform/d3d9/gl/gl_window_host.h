// (Device internal) What both window hosts share: the window's size as X reports it, whether it
// is gone, its refresh rate, and a swap only while it is on screen. The context is each host's:
// GLX on X11 (gl_context_glx.cpp), Qt's own elsewhere (gl_context_window.cpp).
#pragma once

#include <QPointer>
#include <QWindow>
#include <memory>

#include "platform/d3d9/gl/gl_context.h"
#include "platform/x11/windows.h"

namespace qrx::gl {

class WindowHostBase : public GlSurfaceHost {
 public:
  explicit WindowHostBase(QWindow* window);

  bool IsWindow() const override { return true; }
  bool WindowPixelSize(int* width, int* height) const override;
  unsigned DefaultFramebuffer() const override { return 0; }
  void SwapBuffers() override;
  double RefreshRateHz() const override;
  bool TakeExposed() override;

 protected:
  // A window that is not on screen (not yet shown, minimised) has nothing to show.
  virtual void SwapShownBuffers() = 0;
  // After a frame went to a window on screen: traces the first.
  void NoteShown();
  // Not on a window X has destroyed (driver workaround mesa-swrast-gone-window, slow there and
  // drawing nothing): the device then frees its objects with the context instead.
  bool Drawable() const { return !m_window.isNull() && (m_size == nullptr || !m_size->Gone()); }

  QPointer<QWindow> m_window;

 private:
  std::unique_ptr<x11::WindowSizeWatch> m_size;  // null where Qt does not run on X11
  bool m_bSwapped = false;                         // traced at the first swap
  unsigned m_exposuresSeen = 0;
};

// The GLX host, or null with LastSurfaceHostError set; `handled` is false where Qt does not run
// on X11, for the caller to try Qt's own context instead.
std::unique_ptr<GlSurfaceHost> CreateGlxWindowHost(QWindow* window, bool vsync, bool* handled);

}  // namespace qrx::gl

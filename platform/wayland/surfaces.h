// A surface of ours over one whole output, above everything: a wlr-layer-shell overlay anchored
// to every edge with the keyboard to itself where the compositor offers the layer shell, a
// full-screen xdg-toplevel on that output elsewhere. The saver's draws through the device
// (DrawSurface); a cover shows a colour. Depends on connection.h and libwayland-client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/wayland/draw_surface.h"

struct wl_surface;
struct wl_callback;
struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;

namespace qrx::wayland {

class Connection;
class ShmBuffer;
struct Output;

class OutputSurface final : public DrawSurface {
 public:
  // Asks for the surface (nothing is shown yet: the compositor first says its size, which
  // WaitForSize waits for).
  static std::unique_ptr<OutputSurface> Create(Connection& connection, const Output& output);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  // Start-up only: round trips until the compositor has said the size; false when it did not.
  bool WaitForSize();
  // Shows the colour (0xRRGGBB) over the whole surface, now or once the compositor has said the
  // size, and again at every new size: a cover. False without memory.
  bool ShowColour(std::uint32_t rgb);

  const Output& OnOutput() const { return *m_output; }
  bool IsLayer() const { return m_layer != nullptr; }
  int Scale() const { return m_scale; }

  // DrawSurface
  wl_display* Display() const override;
  wl_surface* Surface() const override { return m_surface; }
  bool PixelSize(int* width, int* height) const override;
  void FrameCommitting() override;
  bool WantsFrame() const override { return m_frame == nullptr; }

  // (Listeners)
  void Configured(std::uint32_t serial, int width, int height);
  void ToplevelSize(int width, int height);
  void Closed();
  void FrameDone();
  // The compositor has taken the surface away or asked it to go.
  std::function<void()> m_onClosed;
  // The compositor has shown a frame (its frame callback; for a cover the colour's): the count so
  // far, 1 for the first.
  std::function<void(int shown)> m_onShown;
  // The size (pixels) changed after the first configure.
  std::function<void(int width, int height)> m_onResize;

 private:
  OutputSurface() = default;
  void MarkOpaque();  // for the next commit

  Connection* m_connection = nullptr;
  const Output* m_output = nullptr;
  wl_surface* m_surface = nullptr;
  zwlr_layer_surface_v1* m_layer = nullptr;
  xdg_surface* m_xdgSurface = nullptr;
  xdg_toplevel* m_toplevel = nullptr;
  wl_callback* m_frame = nullptr;
  std::unique_ptr<ShmBuffer> m_colour;
  std::uint32_t m_colourRgb = 0;
  bool m_showsColour = false;
  int m_scale = 1;
  int m_width = 0, m_height = 0;  // surface-local, as configured
  int m_pendingWidth = 0, m_pendingHeight = 0;  // an xdg-toplevel's, until its surface configure
  bool m_configured = false;
  int m_shown = 0;
};

}  // namespace qrx::wayland

/*
 * Puts a surface over a whole output and carries it from its first, empty commit to frames on the
 * screen. Both shells' listeners end in the same OutputSurface methods: Configured settles the
 * size, acknowledges it and repaints a cover, Closed passes the end on to the owner, and FrameDone
 * counts what was shown. Nothing may be drawn before the first configure, so PixelSize fails until
 * then and ShowColour only remembers its colour. The listeners run while the connection
 * dispatches, as in WaitForSize.
 */
#include "platform/wayland/surfaces.h"

#include <wayland-client.h>

#include "layer-shell-client.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/shm_buffer.h"
#include "xdg-shell-client.h"

namespace qrx::wayland {

namespace {

constexpr char kNamespace[] = "qrxlogo";

void LayerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                    uint32_t height) {
  static_cast<OutputSurface*>(data)->Configured(serial, static_cast<int>(width),
                                                static_cast<int>(height));
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<OutputSurface*>(data)->Closed(); }
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

// An xdg_surface's configure carries no size; -1 tells Configured to take the one ToplevelSize
// stored.
void SurfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
  static_cast<OutputSurface*>(data)->Configured(serial, -1, -1);
}
const xdg_surface_listener kXdgSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  static_cast<OutputSurface*>(data)->ToplevelSize(width, height);
}
void ToplevelClose(void* data, xdg_toplevel*) { static_cast<OutputSurface*>(data)->Closed(); }
// Nothing to do for these two, but libwayland aborts on an event whose listener entry is null.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

void FrameCallbackDone(void* data, wl_callback*, uint32_t) {
  static_cast<OutputSurface*>(data)->FrameDone();
}
const wl_callback_listener kFrameListener = {FrameCallbackDone};

}  // namespace

// The surface keeps pointers to the connection and the output, so both must outlive it. The
// listeners get the object's address, which stays the same when the unique_ptr is moved.
std::unique_ptr<OutputSurface> OutputSurface::Create(Connection& connection,
                                                     const Output& output) {
  auto s = std::unique_ptr<OutputSurface>(new OutputSurface);
  s->m_connection = &connection;
  s->m_output = &output;
  s->m_scale = output.scale;
  s->m_surface = wl_compositor_create_surface(connection.Compositor());
  if (s->m_scale > 1) wl_surface_set_buffer_scale(s->m_surface, s->m_scale);
  if (connection.LayerShell() != nullptr) {
    s->m_layer = zwlr_layer_shell_v1_get_layer_surface(connection.LayerShell(), s->m_surface,
                                                       output.output,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
    zwlr_layer_surface_v1_add_listener(s->m_layer, &kLayerListener, s.get());
    // Anchored to all four edges with no size set, the surface gets its size from the compositor.
    zwlr_layer_surface_v1_set_anchor(
        s->m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                        ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1: over the panels' reserved edges too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(s->m_layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(s->m_layer, 1);
  } else {
    s->m_xdgSurface = xdg_wm_base_get_xdg_surface(connection.WmBase(), s->m_surface);
    xdg_surface_add_listener(s->m_xdgSurface, &kXdgSurfaceListener, s.get());
    s->m_toplevel = xdg_surface_get_toplevel(s->m_xdgSurface);
    xdg_toplevel_add_listener(s->m_toplevel, &kToplevelListener, s.get());
    xdg_toplevel_set_title(s->m_toplevel, "QRX Logo");
    xdg_toplevel_set_app_id(s->m_toplevel, kNamespace);
    xdg_toplevel_set_fullscreen(s->m_toplevel, output.output);
  }
  // The first commit carries no picture: the compositor answers with the size.
  wl_surface_commit(s->m_surface);
  return s;
}

// The callback goes first, so no FrameDone can reach a dead object. Then the role objects go
// before what they were made from: toplevel, xdg_surface, wl_surface, as the protocol demands. The
// flush comes last, after the colour's buffer too, because the requests would otherwise sit in the
// queue and the surface could stay on the screen.
OutputSurface::~OutputSurface() {
  if (m_frame != nullptr) wl_callback_destroy(m_frame);
  if (m_layer != nullptr) zwlr_layer_surface_v1_destroy(m_layer);
  if (m_toplevel != nullptr) xdg_toplevel_destroy(m_toplevel);
  if (m_xdgSurface != nullptr) xdg_surface_destroy(m_xdgSurface);
  if (m_surface != nullptr) wl_surface_destroy(m_surface);
  m_colour.reset();
  m_connection->Flush();
}

bool OutputSurface::WaitForSize() {
  // One round trip may end before the configure arrives, so up to four are made; a compositor that
  // stays silent cannot hold up the start for ever.
  for (int i = 0; i < 4 && !m_configured; ++i)
    if (!m_connection->Roundtrip()) return false;
  return m_configured;
}

wl_display* OutputSurface::Display() const { return m_connection->Display(); }

// Configured sizes are surface-local: 1920 x 1080 at scale 2 gives 3840 x 2160 pixels. The outputs
// are left untouched when it returns false.
bool OutputSurface::PixelSize(int* width, int* height) const {
  if (!m_configured) return false;
  *width = m_width * m_scale;
  *height = m_height * m_scale;
  return true;
}

void OutputSurface::Configured(uint32_t serial, int width, int height) {
  if (width < 0) {  // an xdg-surface's configure: the toplevel's size came before it
    width = m_pendingWidth;
    height = m_pendingHeight;
  }
  // A compositor that leaves the size to us (0) gets the output's.
  if (width <= 0 || height <= 0) {
    // The output's size is in pixels, so it is divided back: 3840 at scale 2 is 1920.
    width = m_output->width / m_scale;
    height = m_output->height / m_scale;
  }
  // The acknowledgement must precede the commit that answers this configure, and ShowColour below
  // commits.
  if (m_layer != nullptr)
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
  else
    xdg_surface_ack_configure(m_xdgSurface, serial);
  const bool first = !m_configured;
  // The first size is no change: m_onResize stays quiet for it, and whoever waits for it asks
  // PixelSize.
  const bool changed = !first && (width != m_width || height != m_height);
  m_width = width;
  m_height = height;
  m_configured = true;
  if (first || changed) MarkOpaque();
  if (m_showsColour && (first || changed)) ShowColour(m_colourRgb);
  if (changed && m_onResize) m_onResize(width * m_scale, height * m_scale);
}

// Nothing of ours is to be blended with what lies under it, whatever alpha a buffer carries: a
// compositor that takes the alpha at its word shows a frame with alpha below one washed out.
void OutputSurface::MarkOpaque() {
  // The region is in surface-local units, not pixels, and the surface takes a copy of it, so it
  // can be destroyed straight away. It follows the size, hence the call at each new one.
  wl_region* region = wl_compositor_create_region(m_connection->Compositor());
  wl_region_add(region, 0, 0, m_width, m_height);
  wl_surface_set_opaque_region(m_surface, region);
  wl_region_destroy(region);
}

// Only stored: the size takes effect with the xdg_surface's configure that closes the sequence,
// where it is acknowledged.
void OutputSurface::ToplevelSize(int width, int height) {
  m_pendingWidth = width;
  m_pendingHeight = height;
}

void OutputSurface::Closed() {
  if (m_onClosed) m_onClosed();
}

bool OutputSurface::ShowColour(uint32_t rgb) {
  m_colourRgb = rgb;
  m_showsColour = true;
  int w = 0, h = 0;
  // No size yet is no failure: the colour is kept, and Configured calls back here with it.
  if (!PixelSize(&w, &h)) return true;  // at the first configure
  auto colour = ShmBuffer::Create(m_connection->Shm(), w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
  if (colour == nullptr) return false;
  colour->Fill(rgb);
  wl_surface_attach(m_surface, colour->Buffer(), 0, 0);
  wl_surface_damage_buffer(m_surface, 0, 0, w, h);
  // Until a first frame has been reported, the commit asks for a callback, so a cover also tells
  // when it is visible. Later repaints ask for none.
  if (m_shown == 0) FrameCommitting();
  wl_surface_commit(m_surface);
  // The compositor keeps what it needs of the buffer this one replaces.
  m_colour = std::move(colour);
  return m_connection->Flush();
}

// Call it before the commit it is meant for, since the request belongs to the surface's pending
// state. One callback is out at a time; a second call before FrameDone does nothing.
void OutputSurface::FrameCommitting() {
  if (m_frame != nullptr) return;
  m_frame = wl_surface_frame(m_surface);
  wl_callback_add_listener(m_frame, &kFrameListener, this);
}

void OutputSurface::FrameDone() {
  if (m_frame != nullptr) wl_callback_destroy(m_frame);
  // Cleared before m_onShown runs, so a handler that draws at once finds WantsFrame true and can
  // ask for the next callback.
  m_frame = nullptr;
  // The count stops at 1000, and each later frame reports 1000 again.
  if (m_shown < 1000) ++m_shown;  // the first few are what tell
  if (m_onShown) m_onShown(m_shown);
}

}  // namespace qrx::wayland

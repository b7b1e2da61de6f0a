// The program's own connection to the Wayland compositor, beside Qt's: the globals the saver's
// surfaces need, the outputs, and the seat's keyboard and pointer, read on Qt's event loop.
// Qt 6.4 can make no layer surface, so the saver's windows live on this connection. Depends on
// libwayland-client and Qt Core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/outputs.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_surface;
struct xdg_wm_base;
struct zxdg_output_manager_v1;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;

namespace qrx::wayland {

// Who hears what happens on the connection. Positions are surface-local, in pixels.
class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  virtual void OnKey(wl_surface* surface) = 0;
  // The keyboard's focus has left a surface of ours (null: any); another may follow at once.
  virtual void OnKeyboardLeft(wl_surface* surface) = 0;
  // button: the kernel's code (BTN_LEFT 0x110, BTN_RIGHT 0x111, BTN_MIDDLE 0x112).
  virtual void OnButton(wl_surface* surface, std::uint32_t button, double x, double y) = 0;
  // The pointer entering a surface, or moving over it.
  virtual void OnPointer(wl_surface* surface, double x, double y) = 0;
  // An output came (with its name and size known) or is about to go.
  virtual void OnOutputAdded(Output& output) = 0;
  virtual void OnOutputRemoved(Output& output) = 0;
  // The compositor has gone or refused us: nothing more will come.
  virtual void OnConnectionLost() = 0;
};

class Connection {
 public:
  // Connects to $WAYLAND_DISPLAY and learns its globals and outputs (two round trips). Null,
  // with the reason, when there is no compositor, or it offers no way to cover an output
  // (neither wlr-layer-shell nor xdg-shell), no shared memory or no output.
  static std::unique_ptr<Connection> Open(std::string* why);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // From here on the connection is read whenever the compositor sends, and what we asked is
  // sent before Qt's loop sleeps. Once the QCoreApplication exists.
  void DriveFromEventLoop();
  // Start-up only: waits for the compositor to answer all we asked so far. False when the
  // connection is broken.
  bool Roundtrip();
  // Sends what is queued; false when the connection is broken.
  bool Flush();
  bool Broken() const;
  // The seat has a keyboard (a seat without one cannot have its focus taken).
  bool HasKeyboard() const { return m_keyboard != nullptr; }

  void SetEvents(ConnectionEvents* events) { m_events = events; }

  wl_display* Display() const { return m_display; }
  wl_compositor* Compositor() const { return m_compositor; }
  wl_shm* Shm() const { return m_shm; }
  zwlr_layer_shell_v1* LayerShell() const { return m_layerShell; }
  xdg_wm_base* WmBase() const { return m_wmBase; }
  zwlr_screencopy_manager_v1* Screencopy() const { return m_screencopy; }
  // In the order the compositor announced them.
  const std::vector<std::unique_ptr<Output>>& Outputs() const { return m_outputs; }

  // (Listeners) What the compositor told us.
  void AddGlobal(std::uint32_t name, const char* interface, std::uint32_t version);
  void RemoveGlobal(std::uint32_t name);
  void SeatCapabilities(std::uint32_t capabilities);
  void OutputReady(Output& output);
  ConnectionEvents* Events() const { return m_events; }
  // The surfaces that have the keyboard's focus and the pointer (null: none of ours), and where
  // the pointer was last.
  wl_surface* m_keyboardSurface = nullptr;
  wl_surface* m_pointerSurface = nullptr;
  double m_pointerX = 0, m_pointerY = 0;

 private:
  Connection() = default;
  void Read();
  void LostConnection();
  void BindOutput(std::uint32_t name, std::uint32_t version);

  wl_display* m_display = nullptr;
  wl_registry* m_registry = nullptr;
  wl_compositor* m_compositor = nullptr;
  wl_shm* m_shm = nullptr;
  wl_seat* m_seat = nullptr;
  wl_keyboard* m_keyboard = nullptr;
  wl_pointer* m_pointer = nullptr;
  xdg_wm_base* m_wmBase = nullptr;
  zxdg_output_manager_v1* m_xdgOutputs = nullptr;
  zwlr_layer_shell_v1* m_layerShell = nullptr;
  zwlr_screencopy_manager_v1* m_screencopy = nullptr;
  std::vector<std::unique_ptr<Output>> m_outputs;
  ConnectionEvents* m_events = nullptr;
  bool m_lost = false;
  bool m_started = false;  // the first round trips are over: outputs from now on are news
};

// The process's connection once the saver has opened one (OpenSession); null otherwise.
Connection* Session();
// Opens the process's connection; false (with the reason) as Connection::Open.
bool OpenSession(std::string* why);
// Closes it, after every surface on it has gone.
void CloseSession();

}  // namespace qrx::wayland

/*
 * Keeps one connection to a Wayland compositor and turns its callbacks into calls on
 * ConnectionEvents. The C listeners at the top receive the Connection as their data pointer:
 * registry events bind globals and outputs, seat events create or drop the keyboard and pointer,
 * and input events update the focus fields before being passed on. Open waits for two round trips
 * and checks what was offered; afterwards DriveFromEventLoop lets Qt's loop read, dispatch and
 * flush. A failed read, dispatch or flush ends in LostConnection, and m_lost then stops further
 * traffic. Events can be set only after Open, so outputs found at the start are read from
 * Outputs().
 */
#include "platform/wayland/connection.h"

#include <unistd.h>
#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "layer-shell-client.h"
#include "screencopy-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace qrx::wayland {

namespace {

std::unique_ptr<Connection> g_session;

// ---- Registry -----------------------------------------------------------------------------------

void Global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
  static_cast<Connection*>(data)->AddGlobal(name, interface, version);
}
void GlobalRemove(void* data, wl_registry*, uint32_t name) {
  static_cast<Connection*>(data)->RemoveGlobal(name);
}
// libwayland picks a listener's function by the event's number, so the entries here and in the
// tables below must keep the protocol's order.
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The serial goes back unchanged, as it tells the compositor which ping is answered; a client that
// stays silent may be treated as hung.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {Ping};

// ---- Seat ---------------------------------------------------------------------------------------

void Capabilities(void* data, wl_seat*, uint32_t capabilities) {
  static_cast<Connection*>(data)->SeatCapabilities(capabilities);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {Capabilities, SeatName};

// The keymap is not needed: any key ends the saver. Its descriptor must still be closed.
void Keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
// Keys held as the focus came are not presses of the user's to us.
void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  static_cast<Connection*>(data)->m_keyboardSurface = surface;
}
void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
  auto* c = static_cast<Connection*>(data);
  // Only a leave of the surface on record clears the focus, so one for another surface cannot wipe
  // a newer enter.
  if (c->m_keyboardSurface == surface) c->m_keyboardSurface = nullptr;
  if (c->Events() != nullptr) c->Events()->OnKeyboardLeft(surface);
}
void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  auto* c = static_cast<Connection*>(data);
  // Releases are dropped: the release of a key that was held when the focus came would otherwise
  // count as input.
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && c->Events() != nullptr)
    c->Events()->OnKey(c->m_keyboardSurface);
}
void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {Keymap, KeyboardEnter, KeyboardLeave,
                                                Key,    Modifiers,     RepeatInfo};

// The cursor is hidden on every surface of ours: no cursor surface at each enter.
void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y) {
  auto* c = static_cast<Connection*>(data);
  // The request is valid only with the serial of this enter event, so it has to be repeated at
  // each enter.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  c->m_pointerSurface = surface;
  c->m_pointerX = wl_fixed_to_double(x);
  c->m_pointerY = wl_fixed_to_double(y);
  if (c->Events() != nullptr) c->Events()->OnPointer(surface, c->m_pointerX, c->m_pointerY);
}
void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
  auto* c = static_cast<Connection*>(data);
  if (c->m_pointerSurface == surface) c->m_pointerSurface = nullptr;
}
void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* c = static_cast<Connection*>(data);
  c->m_pointerX = wl_fixed_to_double(x);
  c->m_pointerY = wl_fixed_to_double(y);
  if (c->Events() != nullptr && c->m_pointerSurface != nullptr)
    c->Events()->OnPointer(c->m_pointerSurface, c->m_pointerX, c->m_pointerY);
}
// The event carries no position, so the place of the last enter or motion is passed on.
void Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  auto* c = static_cast<Connection*>(data);
  if (state == WL_POINTER_BUTTON_STATE_PRESSED && c->Events() != nullptr)
    c->Events()->OnButton(c->m_pointerSurface, button, c->m_pointerX, c->m_pointerY);
}
void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, uint32_t) {}
void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
// The seat is bound at version 5 at most, which has no AxisValue120 event. The empty handlers must
// stay all the same: libwayland aborts when an event arrives whose entry is null.
const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave, Motion,       Button,      Axis,
    Frame,        AxisSource,   AxisStop,     AxisDiscrete, AxisValue120};

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
  // Asking for more than the compositor offers is a protocol error, and asking for more than
  // wanted could bring events the tables do not know. With 5 wanted, an offer of 9 binds 5 and an
  // offer of 3 binds 3.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

// ---- The connection -----------------------------------------------------------------------------

std::unique_ptr<Connection> Connection::Open(std::string* why) {
  // The constructor is private, out of reach of make_unique. Each early return below destroys the
  // object, and the destructor then undoes as much as was set up.
  auto c = std::unique_ptr<Connection>(new Connection);
  c->m_display = wl_display_connect(nullptr);
  if (c->m_display == nullptr) {
    if (why) *why = "no Wayland compositor answers at $WAYLAND_DISPLAY";
    return nullptr;
  }
  c->m_registry = wl_display_get_registry(c->m_display);
  // The raw pointer stays good when the unique_ptr is returned, since the object itself does not
  // move.
  wl_registry_add_listener(c->m_registry, &kRegistryListener, c.get());
  // The globals, then what the outputs and the seat say of themselves.
  if (!c->Roundtrip() || !c->Roundtrip()) {
    if (why) *why = "the Wayland compositor broke the connection";
    return nullptr;
  }
  c->m_started = true;
  // Only the first thing missing is named. Either shell will do, while the seat, xdg-output and
  // screencopy may be absent, so code that uses them must expect null.
  const char* missing = nullptr;
  if (c->m_compositor == nullptr)
    missing = "wl_compositor";
  else if (c->m_shm == nullptr)
    missing = "wl_shm";
  else if (c->m_layerShell == nullptr && c->m_wmBase == nullptr)
    missing = "zwlr_layer_shell_v1 or xdg_wm_base";
  else if (c->m_outputs.empty())
    missing = "an output";
  if (missing != nullptr) {
    if (why) *why = std::string("the Wayland compositor offers no ") + missing;
    return nullptr;
  }
  return c;
}

Connection::~Connection() {
  if (m_display == nullptr) return;
  // Objects go before the managers they came from, and the display goes last because every proxy
  // belongs to it.
  for (auto& o : m_outputs) ReleaseOutput(*o);
  if (m_pointer != nullptr) wl_pointer_destroy(m_pointer);
  if (m_keyboard != nullptr) wl_keyboard_destroy(m_keyboard);
  if (m_seat != nullptr) wl_seat_destroy(m_seat);
  if (m_screencopy != nullptr) zwlr_screencopy_manager_v1_destroy(m_screencopy);
  if (m_layerShell != nullptr) zwlr_layer_shell_v1_destroy(m_layerShell);
  if (m_xdgOutputs != nullptr) zxdg_output_manager_v1_destroy(m_xdgOutputs);
  if (m_wmBase != nullptr) xdg_wm_base_destroy(m_wmBase);
  if (m_shm != nullptr) wl_shm_destroy(m_shm);
  if (m_compositor != nullptr) wl_compositor_destroy(m_compositor);
  if (m_registry != nullptr) wl_registry_destroy(m_registry);
  // The destroy calls above only queue their requests; this tries to send them before the socket
  // closes. A failure no longer matters here.
  wl_display_flush(m_display);
  wl_display_disconnect(m_display);
}

// Called once for each global, at the start and for later arrivals. The order is the compositor's,
// so no branch may count on another global being bound already; an unknown interface is ignored.
void Connection::AddGlobal(uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    m_compositor = Bind<wl_compositor>(m_registry, name, &wl_compositor_interface, version, 4);
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    m_shm = Bind<wl_shm>(m_registry, name, &wl_shm_interface, version, 1);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && m_seat == nullptr) {
    m_seat = Bind<wl_seat>(m_registry, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(m_seat, &kSeatListener, this);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    BindOutput(name, version);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    m_wmBase = Bind<xdg_wm_base>(m_registry, name, &xdg_wm_base_interface, version, 1);
    xdg_wm_base_add_listener(m_wmBase, &kWmBaseListener, this);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    m_xdgOutputs = Bind<zxdg_output_manager_v1>(m_registry, name,
                                                &zxdg_output_manager_v1_interface, version, 2);
    // Outputs announced before this manager get their xdg-output here, later ones in BindOutput.
    // With the order output A, manager, output B, A is described by this loop and B as it is
    // bound.
    for (auto& o : m_outputs)
      if (o->xdg == nullptr) DescribeOutput(*o, m_xdgOutputs);
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    m_layerShell = Bind<zwlr_layer_shell_v1>(m_registry, name, &zwlr_layer_shell_v1_interface,
                                             version, 1);
  } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
    m_screencopy = Bind<zwlr_screencopy_manager_v1>(
        m_registry, name, &zwlr_screencopy_manager_v1_interface, version, 1);
  }
}

void Connection::BindOutput(uint32_t name, uint32_t version) {
  // The listeners keep the Output's address, so each one is allocated by itself: the vector may
  // grow or erase without moving it.
  auto o = std::make_unique<Output>();
  o->connection = this;
  o->global = name;
  o->output = Bind<wl_output>(m_registry, name, &wl_output_interface, version, 3);
  ListenToOutput(*o);
  // Without xdg-output yet, the manager adds it once announced.
  if (m_xdgOutputs != nullptr) DescribeOutput(*o, m_xdgOutputs);
  m_outputs.push_back(std::move(o));
}

void Connection::RemoveGlobal(uint32_t name) {
  auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                         [name](const auto& o) { return o->global == name; });
  // The name may belong to another kind of global, whose removal is ignored.
  if (it == m_outputs.end()) return;
  // The order matters: the receiver sees the Output while its objects still live, then these are
  // destroyed, and only then is the memory freed. An output that never became ready is not
  // reported.
  if ((*it)->announced && m_events != nullptr) m_events->OnOutputRemoved(**it);
  ReleaseOutput(**it);
  m_outputs.erase(it);
}

void Connection::OutputReady(Output& output) {
  // The compositor sends done again after each later change, such as a new mode; the flag keeps
  // that from looking like a new output.
  if (output.announced) return;
  output.announced = true;
  if (m_started && m_events != nullptr) m_events->OnOutputAdded(output);
}

// Each event states the whole set, so it is compared with the objects held. A value of 3 (pointer
// 1, keyboard 2) creates both; a following 1 leaves the pointer alone and destroys the keyboard,
// clearing its focus.
void Connection::SeatCapabilities(uint32_t capabilities) {
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && m_keyboard == nullptr) {
    m_keyboard = wl_seat_get_keyboard(m_seat);
    wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
  } else if (!keyboard && m_keyboard != nullptr) {
    wl_keyboard_destroy(m_keyboard);
    m_keyboard = nullptr;
    m_keyboardSurface = nullptr;
  }
  if (pointer && m_pointer == nullptr) {
    m_pointer = wl_seat_get_pointer(m_seat);
    wl_pointer_add_listener(m_pointer, &kPointerListener, this);
  } else if (!pointer && m_pointer != nullptr) {
    wl_pointer_destroy(m_pointer);
    m_pointer = nullptr;
    m_pointerSurface = nullptr;
  }
}

bool Connection::Roundtrip() {
  // Blocks until the compositor has answered, running the listeners meanwhile, so globals and
  // outputs may change during the call.
  if (m_lost || wl_display_roundtrip(m_display) < 0) {
    LostConnection();
    return false;
  }
  return true;
}

bool Connection::Flush() {
  if (m_lost) return false;
  // A full socket (EAGAIN) sends the rest at the next flush; anything else has broken it.
  if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
    LostConnection();
    return false;
  }
  return true;
}

// Also asks libwayland, which may have recorded a fatal error that none of our own calls has met
// yet.
bool Connection::Broken() const { return m_lost || wl_display_get_error(m_display) != 0; }

void Connection::LostConnection() {
  if (m_lost) return;
  // Set before the callback, so that a Flush or Roundtrip made from within it returns false at
  // once and the loss is reported only once.
  m_lost = true;
  if (m_events != nullptr) m_events->OnConnectionLost();
}

// Mesa's EGL reads the same socket for its own queue, so events of ours can wait in the queue
// without the socket being readable: they are dispatched before the loop sleeps too.
void Connection::Read() {
  if (m_lost) return;
  // A read can be prepared only while the queue is empty, so waiting events are dispatched until
  // it is. Once prepared, the read must be carried out, which the next call does.
  while (wl_display_prepare_read(m_display) != 0) {
    if (wl_display_dispatch_pending(m_display) < 0) return LostConnection();
  }
  if (wl_display_read_events(m_display) < 0) return LostConnection();
  // Reading only sorts the events into their queues; the listeners run here.
  if (wl_display_dispatch_pending(m_display) < 0) return LostConnection();
}

void Connection::DriveFromEventLoop() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr || m_lost) return;
  auto* notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
    Read();
    // A socket whose other end has closed stays readable and would wake the loop without end.
    if (m_lost) notifier->setEnabled(false);
  });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   notifier, [this, notifier] {
                     if (m_lost) return;
                     // Dispatching comes before the flush because listeners queue requests of
                     // their own, such as the pong, which should leave before the loop sleeps.
                     if (wl_display_dispatch_pending(m_display) < 0) {
                       notifier->setEnabled(false);
                       return LostConnection();
                     }
                     if (!Flush()) notifier->setEnabled(false);
                   });
}

// ---- The process's connection -------------------------------------------------------------------

Connection* Session() { return g_session.get(); }

bool OpenSession(std::string* why) {
  // With a session already open nothing is done and the reason is left untouched. After a failure
  // g_session stays null, so a later call tries again.
  if (g_session) return true;
  g_session = Connection::Open(why);
  return g_session != nullptr;
}

void CloseSession() { g_session.reset(); }

}  // namespace qrx::wayland

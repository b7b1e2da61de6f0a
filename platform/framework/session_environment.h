// What the program takes from the session it starts in, for hosts that pass little of it (a
// daemon started from .xinitrc, a display manager without a user bus, a locker, mate-screensaver
// with a handful of variables): D-Bus only on a session bus that is there, and the toolkit started
// without a runtime folder quietly, leaving nothing behind. Depends on the C library and signals.h.
#pragma once

#include <string>

#include "platform/framework/signals.h"

// Without a session bus (no DBUS_SESSION_BUS_ADDRESS, no bus socket in XDG_RUNTIME_DIR) the
// program runs without D-Bus: its address is set to one that no D-Bus library connects to, so
// none starts a bus of its own (libdbus would otherwise launch a dbus-daemon that outlives us).
// A bus that is there is used as before. Call before the toolkit starts.
void UseOnlyASessionBusThatIsThere();

// While it lives, a private runtime folder stands in for a missing XDG_RUNTIME_DIR: Qt looks
// into one as it starts, and without it warns and makes /tmp/runtime-USER for good. The folder
// and the variable go with the object. Does nothing when XDG_RUNTIME_DIR is set. A termination
// signal meanwhile (a host ending its saver as it starts) waits until the folder is gone.
class CStartupRuntimeFolder {
 public:
  CStartupRuntimeFolder();
  ~CStartupRuntimeFolder();
  CStartupRuntimeFolder(const CStartupRuntimeFolder&) = delete;
  CStartupRuntimeFolder& operator=(const CStartupRuntimeFolder&) = delete;

 private:
  CTerminationSignalsHeld m_held;  // first made, last gone
  std::string m_path;              // empty: none was needed (or none could be made)
};

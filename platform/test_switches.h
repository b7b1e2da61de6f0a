// The environment variables that exist for tests, all of them, with what each does; the program
// reads them through this header and nowhere else. Depends on the C library only.
//
//   QRXLOGO_FAKE_TIME="2026-12-15T15:30:00.000"   (framework, systime.cpp, at the first clock call)
//       the clocks start at this local time (milliseconds optional) and run on from it
//   QRXLOGO_FAKE_TICKS="4294967000"               (with FAKE_TIME)
//       timeGetTime at that time (default 0)
//   QRXLOGO_FAKE_CLOCK_FROZEN=1                   (with FAKE_TIME)
//       the clocks stay there: a picture held still
//   QRXLOGO_FORCE_D3D_FAILURE=...                 (device, gl_direct3d.cpp, at each call)
//       "create"            Direct3DCreate9 returns null
//       "notavailable"      CreateDevice returns D3DERR_NOTAVAILABLE
//       "outofvideomemory"  CreateDevice returns D3DERR_OUTOFVIDEOMEMORY
//       "other"             CreateDevice returns E_FAIL
//   QRXLOGO_GL_NO_CLIP_CONTROL=1                  (device, gl_device.cpp, at each device creation)
//       devices remap depth in the shader even where glClipControl exists, so that both depth
//       paths can be tested on one machine
//   QRXLOGO_WORKAROUNDS_OFF="name,name"           (platform/workarounds.h, where each is done, once)
//       the named driver and toolkit workarounds are off, to show the test that needs each
//   QRXLOGO_GL_NO_DAMAGE=1                        (device, gl_device.cpp, at each device creation)
//       devices draw every frame whole, as it comes, and swap: the reference that frames drawn
//       only where they changed are held to
//   QRXLOGO_GL_NO_COPY_SUB_BUFFER=1               (device, gl_device.cpp, at each device creation)
//       window devices draw their frames into a framebuffer of their own and copy it whole to the
//       window even where the window can show a part of its back buffer (with damage tracking
//       off too, as its reference), so that both ways of showing a partial frame can be tested
//       on one machine
//   QRXLOGO_WAYLAND_NO_SCREENCOPY=1               (framework, wnd_wayland.cpp, at the start)
//       the native Wayland saver takes its output's picture as if the compositor offered no
//       screencopy (from the desktop portal, else none), so that path can be tested under sway
//
// A malformed clock value is named on stderr and ignored (without a start time, the real clocks
// run); any other value of FORCE_D3D_FAILURE is normal operation.
#pragma once

#include <cstdlib>
#include <cstring>

namespace qrx::test_switches {

inline constexpr char kFakeTime[] = "QRXLOGO_FAKE_TIME";
inline constexpr char kFakeTicks[] = "QRXLOGO_FAKE_TICKS";
inline constexpr char kFakeClockFrozen[] = "QRXLOGO_FAKE_CLOCK_FROZEN";
inline constexpr char kForceD3DFailure[] = "QRXLOGO_FORCE_D3D_FAILURE";
inline constexpr char kGlNoClipControl[] = "QRXLOGO_GL_NO_CLIP_CONTROL";
inline constexpr char kWorkaroundsOff[] = "QRXLOGO_WORKAROUNDS_OFF";
inline constexpr char kGlNoDamage[] = "QRXLOGO_GL_NO_DAMAGE";
inline constexpr char kGlNoCopySubBuffer[] = "QRXLOGO_GL_NO_COPY_SUB_BUFFER";
inline constexpr char kWaylandNoScreencopy[] = "QRXLOGO_WAYLAND_NO_SCREENCOPY";

// The switch's value; null when it is unset or empty.
inline const char* Value(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

// Whether the switch is set to anything but "" or "0".
inline bool IsOn(const char* name) {
  const char* v = Value(name);
  return v != nullptr && std::strcmp(v, "0") != 0;
}

}  // namespace qrx::test_switches

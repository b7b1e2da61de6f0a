// Debian's mate-screensaver as a host for a test: its daemon on a session bus of its own
// (dbus-run-session) with its GSettings (one theme, our desktop entry; no lock), driven by
// mate-screensaver-command, run as the host user (host_user.h). It starts only savers from the
// folders where hacks are installed, so the run gets a mount namespace of its own in which a
// folder holding the program stands at /usr/libexec/xscreensaver; that takes root. Depends on the
// harness.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/host_user.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace e2e {

class MateScreensaver {
 public:
  // Why it cannot run here (not installed, not root, no unshare, setpriv or dbus-run-session);
  // empty when it can.
  static std::string Missing();

  // Nothing runs yet. The sandbox outlives the object.
  MateScreensaver(const Sandbox& sandbox, std::string display);
  ~MateScreensaver();  // stops the daemon
  MateScreensaver(const MateScreensaver&) = delete;
  MateScreensaver& operator=(const MateScreensaver&) = delete;

  uid_t Uid() const { return m_user.Uid(); }
  // Starts the daemon with savers from saverFolder (the program and its model, in the sandbox's
  // home) and desktop entries from dataFolder (a share/ folder holding
  // applications/screensavers/qrxlogo.desktop), and waits until it answers.
  bool Start(const std::string& saverFolder, const std::string& dataFolder, std::string* why);
  // mate-screensaver-command with one request ("--activate", "--deactivate"); true when it took
  // it.
  bool Command(const std::string& request) const;
  // The daemon's session (the bus, the daemon, what it started); the savers' stderr goes to its
  // stderr.
  ChildProcess& Process() const { return *m_session; }
  // Asks the daemon to exit and waits for its session to end.
  void Stop();

 private:
  const Sandbox& m_sandbox;
  std::string m_display;
  HostUser m_user;
  std::unique_ptr<ChildProcess> m_session;
  std::string m_bus;  // the session bus's address
};

}  // namespace e2e

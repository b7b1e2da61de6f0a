// Debian's XScreenSaver daemon as a host for a test: run in the test's sandbox as a user it
// accepts (it refuses to run hacks as root, so tests run as root hand it to a user of their own),
// with one programs line, driven by xscreensaver-command. Depends on the harness (host_user.h).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/host_user.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/xclient.h"

namespace e2e {

class XScreenSaverDaemon {
 public:
  // Why the daemon cannot run here (not installed; as root, no setpriv); empty when it can.
  static std::string Missing();

  // Nothing runs yet. The sandbox outlives the object.
  XScreenSaverDaemon(const Sandbox& sandbox, std::string display);
  ~XScreenSaverDaemon();  // stops the daemon (its hacks end with it)
  XScreenSaverDaemon(const XScreenSaverDaemon&) = delete;
  XScreenSaverDaemon& operator=(const XScreenSaverDaemon&) = delete;

  // The user the daemon and its hacks run as.
  uid_t Uid() const { return m_user.Uid(); }
  // Writes its settings: one mode (the one programs line, our command with its flags), no lock,
  // no splash, no fades; then hands the sandbox's home to its user.
  bool Configure(const std::string& command, std::string* why) const;
  // A variable for the daemon's environment, which the hacks it starts inherit; before Start.
  void SetEnvironment(const std::string& name, const std::string& value) { m_env[name] = value; }
  // Starts the daemon and waits until it answers.
  bool Start(std::string* why);
  // xscreensaver-command with one request ("-activate", "-deactivate"); true when it took it.
  bool Command(const std::string& request) const;
  // What its -verbose log has said so far about ending its hacks: take it before asking the
  // daemon to unblank, for AwaitHacksSignalled.
  struct EndingSaid {
    size_t killingGfx = 0;      // the daemon: it is killing xscreensaver-gfx
    size_t gfxUnblanking = 0;   // xscreensaver-gfx: it acts on that signal
    size_t hacksSignalled = 0;  // xscreensaver-gfx: it has signalled its hacks
  };
  EndingSaid Said() const;
  // Waits up to `timeout` until xscreensaver-gfx has signalled its hacks since `before`. The
  // release tested here (6.06) can sleep through the SIGTERM the daemon sends it to unblank: it
  // notes the signal for its event loop, which then waits for the next X event (the hacks left
  // running until something woke it 13 s later, in CI and in a loop of deactivations). When the
  // daemon has said it is killing xscreensaver-gfx and nothing followed for a moment, a client
  // message of no meaning to it, sent to its window `saverWindow`, gives it that event. The
  // hacks' own end is then theirs to keep.
  bool AwaitHacksSignalled(const EndingSaid& before, XClient& x, XWindow saverWindow,
                           std::chrono::milliseconds timeout) const;
  // Its own process; the hacks' stderr goes to its stderr.
  ChildProcess& Process() const { return *m_daemon; }
  void Stop();

  // A command run as the daemon's user in its home on the display, with the trace on for our
  // program.
  ProcessOptions AsDaemonUser(const std::string& command, std::vector<std::string> args) const;

 private:
  const Sandbox& m_sandbox;
  std::string m_display;
  HostUser m_user;
  std::unique_ptr<ChildProcess> m_daemon;
  std::map<std::string, std::string> m_env;
};

}  // namespace e2e

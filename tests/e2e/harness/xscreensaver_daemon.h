// Debian's XScreenSaver daemon as a host for a test: run in the test's sandbox as a user it
// accepts (it refuses to run hacks as root, so tests run as root hand it to nobody), with one
// programs line, driven by xscreensaver-command. Depends on the harness (host_user.h).
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/host_user.h"
#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"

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

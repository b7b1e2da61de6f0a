#include "xscreensaver_daemon.h"

#include <unistd.h>

#include <fstream>

#include "tests/e2e/harness/timeouts.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {

namespace {

// The user that tests run as root hand the daemon to.
constexpr uid_t kNobody = 65534;

}  // namespace

std::string XScreenSaverDaemon::Missing() {
  for (const char* tool : {"xscreensaver", "xscreensaver-command"})
    if (FindOnPath(tool).empty())
      return std::string("Debian's xscreensaver (apt-get install xscreensaver): no ") + tool;
  if (geteuid() == 0 && FindOnPath("setpriv").empty())
    return "setpriv, to start the daemon as another user when running as root";
  return {};
}

XScreenSaverDaemon::XScreenSaverDaemon(const Sandbox& sandbox, std::string display)
    : m_sandbox(sandbox), m_display(std::move(display)) {
  m_asRoot = geteuid() == 0;
  m_uid = m_asRoot ? kNobody : geteuid();
}

XScreenSaverDaemon::~XScreenSaverDaemon() { Stop(); }

bool XScreenSaverDaemon::Configure(const std::string& command, std::string* why) const {
  const std::string path = m_sandbox.Home() + "/.xscreensaver";
  std::ofstream(path) << "mode: one\n"
                         "selected: 0\n"
                         "lock: False\n"
                         "splash: False\n"
                         "fade: False\n"
                         "unfade: False\n"
                         "programs: \"QRX Logo\" "
                      << command << "\n";
  if (!m_sandbox.GiveTo(m_uid, m_asRoot ? kNobody : getegid())) {
    if (why) *why = "cannot hand the sandbox to user " + std::to_string(m_uid);
    return false;
  }
  return true;
}

bool XScreenSaverDaemon::Start(std::string* why) {
  ProcessOptions o = AsDaemonUser("xscreensaver", {"-no-splash"});
  for (const auto& [name, value] : m_env) o.env[name] = value;
  m_daemon = ChildProcess::Start(o, why);
  if (!m_daemon) return false;
  if (!WaitFor([&] { return Command("-version"); }, kStart)) {
    if (why) *why = "the daemon did not answer:\n" + m_daemon->Stderr();
    return false;
  }
  return true;
}

bool XScreenSaverDaemon::Command(const std::string& request) const {
  return RunProgram(AsDaemonUser("xscreensaver-command", {request}), kStart).exitCode == 0;
}

void XScreenSaverDaemon::Stop() {
  if (!m_daemon) return;
  m_daemon->Terminate();
  m_daemon->WaitExit(kExit);
  m_daemon.reset();
}

ProcessOptions XScreenSaverDaemon::AsDaemonUser(const std::string& command,
                                                std::vector<std::string> args) const {
  ProcessOptions o;
  if (m_asRoot) {
    o.path = FindOnPath("setpriv");
    o.args = {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
              "--clear-groups", "--", FindOnPath(command.c_str())};
    o.args.insert(o.args.end(), args.begin(), args.end());
  } else {
    o.path = FindOnPath(command.c_str());
    o.args = std::move(args);
  }
  o.env = m_sandbox.Env();
  o.env["DISPLAY"] = m_display;
  o.env["PATH"] = "/usr/bin:/bin";
  o.env["QT_LOGGING_RULES"] = "qrxlogo.*=true";
  // A desktop session gives its programs a bus; here there is none, and none is started on the
  // side (with dbus-x11 installed, a D-Bus client would start one that outlives the test).
  o.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
  o.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW",
             "QRXLOGO_FORCE_D3D_FAILURE"};
  o.workdir = m_sandbox.Home();
  return o;
}

}  // namespace e2e

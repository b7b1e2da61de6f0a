#include "tests/support/mate_screensaver.h"

#include <unistd.h>

#include <fstream>

#include "tests/support/timeouts.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

namespace e2e {

namespace {

// One of the folders mate-screensaver takes savers from.
constexpr char kHackFolder[] = "/usr/libexec/xscreensaver";

// Inside the session: the settings (our desktop entry's theme), the bus's address for the test,
// then the daemon itself.
constexpr char kSessionScript[] =
    "gsettings set org.mate.screensaver mode single &&\n"
    "gsettings set org.mate.screensaver themes \"['screensavers-qrxlogo']\" &&\n"
    "gsettings set org.mate.screensaver lock-enabled false || exit 1\n"
    "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$HOME/.session-bus\"\n"
    "exec mate-screensaver --no-daemon\n";

// The session bus as Debian's session.conf makes it, but with its socket in the sandbox's runtime
// folder rather than /tmp, so that a run leaves nothing where other tests look for leftovers.
std::string SessionBusConfig(const std::string& runtimeDir) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <keep_umask/>\n"
         "  <listen>unix:dir=" +
         runtimeDir +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <standard_session_servicedirs/>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

}  // namespace

std::string MateScreensaver::Missing() {
  for (const char* tool :
       {"mate-screensaver", "mate-screensaver-command", "dbus-run-session", "gsettings"})
    if (FindOnPath(tool).empty())
      return std::string("Debian's mate-screensaver (apt-get install mate-screensaver): no ") +
             tool;
  if (geteuid() != 0 || FindOnPath("unshare").empty())
    return "root and unshare, to stand the program among the installed savers in a mount "
           "namespace of the test's own";
  return HostUser::Missing();
}

MateScreensaver::MateScreensaver(const Sandbox& sandbox, std::string display)
    : m_sandbox(sandbox), m_display(std::move(display)) {}

MateScreensaver::~MateScreensaver() { Stop(); }

bool MateScreensaver::Start(const std::string& saverFolder, const std::string& dataFolder,
                            std::string* why) {
  const std::string script = m_sandbox.Home() + "/mate-session.sh";
  const std::string busConfig = m_sandbox.Home() + "/session-bus.conf";
  std::ofstream(script) << kSessionScript;
  std::ofstream(busConfig) << SessionBusConfig(m_sandbox.RuntimeDir());
  if (!m_user.Take(m_sandbox)) {
    if (why) *why = "cannot hand the sandbox to user " + std::to_string(m_user.Uid());
    return false;
  }
  // As root: the folder over the hack folder, in a mount namespace of this run only; then, as the
  // host user, the bus and the daemon.
  const ProcessOptions user = m_user.Run(m_sandbox, m_display, "dbus-run-session",
                                         {"--config-file=" + busConfig, "--", "sh", script});
  ProcessOptions o = user;
  o.path = FindOnPath("unshare");
  o.args = {"--mount",   "--propagation",
            "private",   "sh",
            "-c",        std::string("mount --bind \"$0\" ") + kHackFolder + " && exec \"$@\"",
            saverFolder, user.path};
  o.args.insert(o.args.end(), user.args.begin(), user.args.end());
  o.env["XDG_CURRENT_DESKTOP"] = "MATE";  // the desktop entry is for MATE only
  o.env["XDG_DATA_DIRS"] = dataFolder + ":/usr/share";
  o.env["PATH"] = std::string("/usr/bin:/bin:") + kHackFolder;
  m_session = ChildProcess::Start(o, why);
  if (!m_session) return false;
  const std::string busFile = m_sandbox.Home() + "/.session-bus";
  if (!WaitFor(
          [&] {
            m_bus = ReadFile(busFile);
            while (!m_bus.empty() && m_bus.back() == '\n') m_bus.pop_back();
            return !m_bus.empty() && Command("--query");
          },
          kStart)) {
    if (why) *why = "the daemon did not answer:\n" + m_session->Stderr();
    return false;
  }
  return true;
}

bool MateScreensaver::Command(const std::string& request) const {
  if (m_bus.empty()) return false;
  ProcessOptions o = m_user.Run(m_sandbox, m_display, "mate-screensaver-command", {request});
  o.env["DBUS_SESSION_BUS_ADDRESS"] = m_bus;
  return RunProgram(o, kStart).exitCode == 0;
}

void MateScreensaver::Stop() {
  if (!m_session) return;
  Command("--exit");
  if (!m_session->WaitExit(kExit)) {
    m_session->Terminate();
    m_session->WaitExit(kExit);
  }
  m_session.reset();
  m_bus.clear();
}

}  // namespace e2e

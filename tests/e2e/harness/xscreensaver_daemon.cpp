/*
 * Keeps one xscreensaver process as a child and talks to it through xscreensaver-command.
 * Configure writes the settings and gives the home to the host user, so it comes before Start. The
 * daemon and its requests both take their launch options from AsDaemonUser, and so share user,
 * home and display. Start uses Command as its readiness probe, and Stop also runs from the
 * destructor.
 */
#include "xscreensaver_daemon.h"

#include <fstream>

#include "tests/e2e/harness/timeouts.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {

std::string XScreenSaverDaemon::Missing() {
  for (const char* tool : {"xscreensaver", "xscreensaver-command"})
    if (FindOnPath(tool).empty())
      return std::string("Debian's xscreensaver (apt-get install xscreensaver): no ") + tool;
  return HostUser::Missing();
}

XScreenSaverDaemon::XScreenSaverDaemon(const Sandbox& sandbox, std::string display)
    : m_sandbox(sandbox), m_display(std::move(display)) {}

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
  // Comes after the write so that the new settings file is handed over too; the temporary stream
  // has closed the file by then.
  if (!m_user.Take(m_sandbox)) {
    if (why) *why = "cannot hand the sandbox to user " + std::to_string(m_user.Uid());
    return false;
  }
  return true;
}

bool XScreenSaverDaemon::Start(std::string* why) {
  ProcessOptions o = AsDaemonUser("xscreensaver", {"-no-splash"});
  // Applied last, so a variable set here replaces one of the same name from AsDaemonUser.
  for (const auto& [name, value] : m_env) o.env[name] = value;
  m_daemon = ChildProcess::Start(o, why);
  if (!m_daemon) return false;
  // A started process may not serve requests yet, so a harmless request is repeated until one
  // succeeds. On a timeout m_daemon stays set, and Stop or the destructor ends the process.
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
  // Makes a second Stop do nothing; Process() must not be called from here until the next Start,
  // as it dereferences this pointer.
  m_daemon.reset();
}

ProcessOptions XScreenSaverDaemon::AsDaemonUser(const std::string& command,
                                                std::vector<std::string> args) const {
  return m_user.Run(m_sandbox, m_display, command, std::move(args));
}

}  // namespace e2e

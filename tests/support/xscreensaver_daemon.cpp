/*
 * Writes a settings file with one program, runs xscreensaver as the sandbox's host user and steers
 * it through xscreensaver-command. Configure comes before Start so that the daemon finds its
 * settings, and Start copies m_env once, so a variable set later does not reach a running daemon.
 * Said and AwaitHacksSignalled learn how the hacks ended by counting lines in the daemon's stderr,
 * which rests on the -verbose flag that Start passes.
 */
#include "xscreensaver_daemon.h"

#include <cstdio>
#include <fstream>
#include <optional>

#include "tests/support/timeouts.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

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
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // Take hands the home over.
  std::ofstream(path) << "mode: one\n"
                         "selected: 0\n"
                         "lock: False\n"
                         "splash: False\n"
                         "fade: False\n"
                         "unfade: False\n"
                         "programs: \"QRX Logo\" "
                      << command << "\n";
  if (!m_user.Take(m_sandbox)) {
    if (why) *why = "cannot hand the sandbox to user " + std::to_string(m_user.Uid());
    return false;
  }
  return true;
}

bool XScreenSaverDaemon::Start(std::string* why) {
  // Verbose: what it did with its hacks is in a failure's message.
  ProcessOptions o = AsDaemonUser("xscreensaver", {"-no-splash", "-verbose"});
  // Set after AsDaemonUser has filled the options, so a test's value replaces one of the same name
  // from there.
  for (const auto& [name, value] : m_env) o.env[name] = value;
  m_daemon = ChildProcess::Start(o, why);
  if (!m_daemon) return false;
  // A started process may not answer requests yet, so -version is asked until it succeeds. On a
  // timeout m_daemon stays set: its stderr goes into the message, and Stop or the destructor still
  // ends it.
  if (!WaitFor([&] { return Command("-version"); }, kStart)) {
    if (why) *why = "the daemon did not answer:\n" + m_daemon->Stderr();
    return false;
  }
  return true;
}

bool XScreenSaverDaemon::Command(const std::string& request) const {
  return RunProgram(AsDaemonUser("xscreensaver-command", {request}), kStart).exitCode == 0;
}

namespace {

size_t Occurrences(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// Its -verbose log: the daemon's decision, then xscreensaver-gfx acting on it.
constexpr char kKillingGfx[] = ": killing xscreensaver-gfx\n";
// The closing newline is part of each of these texts, so a line that has only partly arrived in
// the log is not counted yet.
constexpr char kGfxUnblanking[] = "SIGTERM: unblanking\n";
constexpr char kGfxSignalledHacks[] = "SIGTERM: exiting\n";

}  // namespace

XScreenSaverDaemon::EndingSaid XScreenSaverDaemon::Said() const {
  if (!m_daemon) return {};
  const std::string log = m_daemon->Stderr();
  return {Occurrences(log, kKillingGfx), Occurrences(log, kGfxUnblanking),
          Occurrences(log, kGfxSignalledHacks)};
}

// The log grows over the daemon's whole life, so only a count above the one in `before` means
// something new; lines from an earlier deactivation do not end the wait.
bool XScreenSaverDaemon::AwaitHacksSignalled(const EndingSaid& before, XClient& x,
                                             XWindow saverWindow,
                                             std::chrono::milliseconds timeout) const {
  if (!m_daemon) return false;
  std::optional<std::chrono::steady_clock::time_point> killSeen;
  return WaitFor(
      [&] {
        const EndingSaid now = Said();
        if (now.hacksSignalled > before.hacksSignalled) return true;
        const auto at = std::chrono::steady_clock::now();
        if (!killSeen && now.killingGfx > before.killingGfx) killSeen = at;
        // With the kill first seen at 1000 ms and no new unblanking line, the first poll after
        // 1300 ms sends the message. killSeen then moves to that moment, so another goes out only
        // after 300 ms more. Once the unblanking count rises, no more are sent and only the hacks'
        // line is awaited.
        if (killSeen && at > *killSeen + std::chrono::milliseconds(300) &&
            now.gfxUnblanking == before.gfxUnblanking) {
          std::fprintf(stderr, "xscreensaver-gfx has not acted on its SIGTERM for 300 ms: woken\n");
          x.SendClientMessage(saverWindow, "_QRX_TEST_WAKE_UP");
          killSeen = at;
        }
        return false;
      },
      timeout, std::chrono::milliseconds(5));
}

// Dropping the process makes a second call do nothing, so the destructor may follow an explicit
// Stop.
void XScreenSaverDaemon::Stop() {
  if (!m_daemon) return;
  m_daemon->Terminate();
  m_daemon->WaitExit(kExit);
  m_daemon.reset();
}

ProcessOptions XScreenSaverDaemon::AsDaemonUser(const std::string& command,
                                                std::vector<std::string> args) const {
  return m_user.Run(m_sandbox, m_display, command, std::move(args));
}

}  // namespace e2e

/*
 * Starts an Xvfb server on a display number the server picks itself, and reshapes its screen and
 * monitors by running xrandr against that display. Start forks the server and reads the number
 * from a pipe; only then does an XvfbServer exist, whose destructor stops the process. SetMonitors
 * keeps the names it has made in m_monitors so that the next call can remove them first.
 * FindOnPath serves both programs, and an empty result means not installed.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "process.h"
#include "timeouts.h"
#include "wait.h"

namespace e2e {

std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    // For "/usr/bin:/bin" the first end is 8; the second find gives npos, replaced by the size 13,
    // so start becomes 14 and the loop ends.
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::unique_ptr<XvfbServer> XvfbServer::Start(int width, int height, std::string* why,
                                              const std::vector<std::string>& extraArgs) {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    if (why) *why = "Xvfb is not installed (apt-get install xvfb)";
    return nullptr;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    if (why) *why = "pipe failed";
    return nullptr;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The child inherits the pipe's write end across exec, and this number tells Xvfb where to
  // write.
  const std::string fd = std::to_string(fds[1]);
  // Built before the fork: the child only execs.
  std::vector<const char*> argv = {"Xvfb",         "-displayfd", fd.c_str(),  "-screen", "0",
                                   screen.c_str(), "-noreset",   "-nolisten", "tcp"};
  for (const std::string& arg : extraArgs) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execv(xvfb.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  // With the parent's copy closed, a child that exits early leaves no writer, so read returns 0
  // and Start fails at once instead of waiting for the deadline.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    if (why) *why = "fork failed";
    return nullptr;
  }
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStart;
  for (;;) {
    // Worked out anew on each turn, so a number arriving in pieces still has to fit into the one
    // kStart limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) {
    // The child may still be running here, and no object owns it yet: it is killed, then waited
    // for so that no zombie stays behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (why) *why = "Xvfb did not report a display number in time";
    return nullptr;
  }
  auto server = std::unique_ptr<XvfbServer>(new XvfbServer);
  server->m_pid = pid;
  server->m_display = ":" + number;
  server->m_width = width;
  server->m_height = height;
  return server;
}

namespace {

bool RunXrandr(const std::string& display, std::vector<std::string> args, std::string* why) {
  ProcessOptions o;
  o.path = FindOnPath("xrandr");
  if (o.path.empty()) {
    if (why) *why = "xrandr is not installed (apt-get install x11-xserver-utils)";
    return false;
  }
  o.args = std::move(args);
  o.env["DISPLAY"] = display;
  const RunResult r = RunProgram(o, kStart);
  if (r.exitCode != 0 && why) *why = "xrandr failed: " + r.err;
  return r.exitCode == 0;
}

// "W/MMxH/MM+X+Y" from "WxH+X+Y", at 96 dots per inch.
std::string XrandrGeometry(const std::string& geometry) {
  int w = 0, h = 0, x = 0, y = 0;
  if (std::sscanf(geometry.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4) return geometry;
  // An inch is 25.4 mm, so px * 25.4 / 96 in whole numbers, rounded down: "1920x1080+0+0" becomes
  // "1920/508x1080/285+0+0". Text of another form goes to xrandr unchanged.
  const auto mm = [](int px) { return std::to_string(px * 254 / 960); };
  return std::to_string(w) + "/" + mm(w) + "x" + std::to_string(h) + "/" + mm(h) + "+" +
         std::to_string(x) + "+" + std::to_string(y);
}

}  // namespace

bool XvfbServer::SetMonitors(const std::vector<std::string>& monitors, std::string* why) {
  for (const std::string& name : m_monitors)
    if (!RunXrandr(m_display, {"--delmonitor", name}, why)) return false;
  m_monitors.clear();
  for (const std::string& monitor : monitors) {
    std::istringstream words(monitor);
    std::string name, geometry, output;
    words >> name >> geometry >> output;
    if (geometry.empty() || !RunXrandr(m_display,
                                       {"--setmonitor", name, XrandrGeometry(geometry),
                                        output.empty() ? "none" : output},
                                       why))
      return false;
    // A leading '*' tells xrandr to make the monitor primary and is not part of the name that
    // --delmonitor needs. Each name is noted as soon as its monitor exists, so after a failure
    // part way the next call still removes those already made.
    m_monitors.push_back(name[0] == '*' ? name.substr(1) : name);
  }
  return true;
}

bool XvfbServer::SetScreenSize(int width, int height, std::string* why) {
  // Shrinking past an output's mode, xrandr switches the output off, sets the size, then fails to
  // switch it on again and says so: the size it leaves is what counts.
  std::string ignored;
  RunXrandr(m_display, {"--fb", std::to_string(width) + "x" + std::to_string(height)}, &ignored);
  ProcessOptions o;
  o.path = FindOnPath("xrandr");
  o.args = {"--current"};
  o.env["DISPLAY"] = m_display;
  const RunResult r = RunProgram(o, kStart);
  const size_t at = r.out.find("current ");
  int w = 0, h = 0;
  // Output holding "current 1280 x 720" gives w = 1280 and h = 720. Both must equal the request
  // before m_width and m_height change; otherwise the first call's error joins the message.
  if (at == std::string::npos || std::sscanf(r.out.c_str() + at, "current %d x %d", &w, &h) != 2 ||
      w != width || h != height) {
    if (why)
      *why = "the screen did not take " + std::to_string(width) + "x" + std::to_string(height) +
             ": " + ignored + r.out.substr(0, 200);
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

XvfbServer::~XvfbServer() { StopServer(m_pid); }

}  // namespace e2e

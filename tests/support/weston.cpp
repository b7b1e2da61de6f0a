/*
 * Runs weston as a child process and learns from its log which X display its XWayland serves.
 * Start writes a configuration, forks, then polls the log until the display's name appears; the
 * finished object carries that name, the socket and the pid that the destructor stops. Screenshot
 * runs a second program as a client of that socket and finds the picture by looking through the
 * folder it ran in.
 */
#include "weston.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "process.h"
#include "timeouts.h"
#include "wait.h"
#include "xvfb.h"

namespace e2e {

std::unique_ptr<WestonServer> WestonServer::Start(int width, int height,
                                                  const std::string& runtimeDir, std::string* why,
                                                  const std::string& onX) {
  const std::string weston = FindOnPath("weston");
  if (weston.empty() || FindOnPath("Xwayland").empty()) {
    if (why) *why = "weston or Xwayland is not installed (apt-get install weston xwayland)";
    return nullptr;
  }
  // Owned from here on, so that a return after the fork, as when XWayland never comes up, also
  // stops weston through the destructor.
  auto server = std::unique_ptr<WestonServer>(new WestonServer);
  server->m_runtime = runtimeDir;
  server->m_socket = "qrx-wayland-" + std::to_string(getpid());
  server->m_log = runtimeDir + "/weston.log";
  const std::string size[] = {"--width=" + std::to_string(width),
                              "--height=" + std::to_string(height)};
  const std::string socket = "--socket=" + server->m_socket;
  const std::string log = "--log=" + server->m_log;
  // The shell's start-up fade from black would darken the first half second of every client.
  const std::string configPath = runtimeDir + "/weston.ini";
  {
    // The inner scope closes the stream, and so writes the text out, before weston is started to
    // read it.
    std::ofstream ini(configPath);
    ini << "[shell]\nstartup-animation=none\n";
    if (!ini) {
      if (why) *why = "cannot write " + configPath;
      return nullptr;
    }
  }
  const std::string config = "--config=" + configPath;
  const std::string backend = onX.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so";
  const pid_t pid = fork();
  if (pid == 0) {
    // Its chatter (and XWayland's) is not the test's.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (onX.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", onX.c_str(), 1);
    // --debug lets weston-screenshooter take pictures.
    execl(weston.c_str(), "weston", backend.c_str(), "--use-pixman", "--xwayland", config.c_str(),
          "--debug", "--idle-time=0", socket.c_str(), size[0].c_str(), size[1].c_str(),
          log.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffered output copied from
    // the test process. The parent does not look at this status: it waits kStart out and reports
    // the log.
    _exit(127);
  }
  if (pid < 0) {
    if (why) *why = "fork failed";
    return nullptr;
  }
  server->m_pid = pid;
  // weston names XWayland's display in its log once it listens there.
  const std::string marker = "xserver listening on display ";
  // Lives outside the lambda so that the last reading is at hand afterwards, to be parsed or
  // quoted in the reason.
  std::string text;
  WaitFor(
      [&] {
        text = ReadFile(server->m_log);
        return text.find(marker) != std::string::npos;
      },
      kStart, std::chrono::milliseconds(20));
  const size_t at = text.find(marker);
  if (at == std::string::npos) {
    if (why) *why = "weston did not start XWayland in time; its log:\n" + text;
    return nullptr;
  }
  std::istringstream rest(text.substr(at + marker.size()));
  // Extraction stops at white space: from ":1" and a line end it takes ":1".
  rest >> server->m_display;
  return server;
}

WestonServer::~WestonServer() { StopServer(m_pid); }

std::string WestonServer::Screenshot(const std::string& dir) const {
  namespace fs = std::filesystem;
  ProcessOptions o;
  o.path = FindOnPath("weston-screenshooter");
  if (o.path.empty()) return {};
  o.workdir = dir;
  o.env["XDG_RUNTIME_DIR"] = m_runtime;
  o.env["WAYLAND_DISPLAY"] = m_socket;
  const RunResult r = RunProgram(o, kStart);
  if (r.exitCode != 0) return {};
  std::string newest;
  fs::file_time_type newestTime;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("wayland-screenshot", 0) != 0 || entry.path().extension() != ".png") continue;
    // Pictures of earlier calls may lie in dir too; the latest modification time picks out the new
    // one.
    if (newest.empty() || entry.last_write_time() > newestTime) {
      newest = entry.path().string();
      newestTime = entry.last_write_time();
    }
  }
  return newest;
}

}  // namespace e2e

/*
 * Makes a system user for the test when it runs as root, builds the options that start a command
 * as that user, and finds the files the user leaves in temporary places. The constructor settles
 * the uid and gid that Take and Run rely on. A non-empty m_name marks a user made here, and the
 * destructor removes only such a user. LeftBehind compares fresh scans by TemporaryFilesOf with an
 * earlier one, so the caller scans once before starting the host.
 */
#include "tests/support/host_user.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>

#include "tests/support/timeouts.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The second prefix is the one ChildProcess::Start gives its capture folders under /tmp; the two
// must change together.
constexpr const char* kHarnessFolders[] = {"qrx-home-", "qrx-proc-"};
// qrx-e2e-PID-N: the test process that made the user, so one whose process has gone is known.
constexpr char kUserPrefix[] = "qrx-e2e-";

// Looks in /usr/sbin as well, since PATH may lack it and useradd and userdel often live there.
// Empty when neither has the tool.
std::string Tool(const char* name) {
  const std::string onPath = FindOnPath(name);
  if (!onPath.empty()) return onPath;
  const std::string sbin = std::string("/usr/sbin/") + name;
  return access(sbin.c_str(), X_OK) == 0 ? sbin : std::string();
}

// A tool that is not found leaves the path empty. ChildProcess::Start refuses that and exitCode
// stays -1, so a caller's check of the exit code covers this case too.
RunResult RunTool(const char* name, std::vector<std::string> args) {
  ProcessOptions o;
  o.path = Tool(name);
  o.args = std::move(args);
  return RunProgram(o, kRun);
}

// The users that tests made whose process has ended (killed before their clean-up, say).
std::vector<std::string> UsersLeftByEndedTests() {
  std::vector<std::string> left;
  std::ifstream passwd("/etc/passwd");
  std::string line;
  while (std::getline(passwd, line)) {
    const std::string name = line.substr(0, line.find(':'));
    if (name.rfind(kUserPrefix, 0) != 0) continue;
    // sizeof counts the terminating null, hence the - 1. For qrx-e2e-412-3 the number starts after
    // the prefix and atol stops at the next dash, giving 412.
    const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + sizeof kUserPrefix - 1));
    // Signal 0 only probes. ESRCH alone means the process is gone; EPERM would mean it lives under
    // another user. A name without a number gives 0, which kill would take as the caller's own
    // process group.
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) left.push_back(name);
  }
  return left;
}

}  // namespace

std::string HostUser::Missing() {
  // Without root no user is made, so no tool is needed.
  if (geteuid() != 0) return {};
  for (const char* tool : {"setpriv", "useradd", "userdel"})
    if (Tool(tool).empty())
      return std::string(tool) +
             ", to start a host as a user of the test's own when running as root";
  return {};
}

HostUser::HostUser() : m_asRoot(geteuid() == 0) {
  // These values stay when no user is made.
  m_uid = geteuid();
  m_gid = getegid();
  if (!m_asRoot || !Missing().empty()) return;
  // The result is ignored: a test running beside this one may have removed the same user first.
  for (const std::string& name : UsersLeftByEndedTests()) RunTool("userdel", {"-f", name});
  // Keeps names apart within one process: process 412 makes qrx-e2e-412-1, then qrx-e2e-412-2.
  static std::atomic<int> made{0};
  m_name = kUserPrefix + std::to_string(getpid()) + "-" + std::to_string(++made);
  const RunResult r =
      RunTool("useradd", {"--system", "--user-group", "--no-create-home", "--home-dir",
                          "/nonexistent", "--shell", "/usr/sbin/nologin", m_name});
  // getpwnam returns storage that a later call may overwrite, so the ids are copied out below and
  // the pointer is not kept.
  const passwd* user = r.exitCode == 0 ? getpwnam(m_name.c_str()) : nullptr;
  if (!user) {
    ADD_FAILURE() << "cannot make the host's user " << m_name << ": " << r.err;
    // An empty name keeps the destructor from removing a user that was not made.
    m_name.clear();
    return;
  }
  m_uid = user->pw_uid;
  m_gid = user->pw_gid;
}

HostUser::~HostUser() {
  if (m_name.empty()) return;
  // Forced: a process of the user that outlived its host is the test's to report, not a reason to
  // keep the user.
  const RunResult r = RunTool("userdel", {"-f", m_name});
  if (r.exitCode != 0) ADD_FAILURE() << "cannot remove the host's user " << m_name << ": " << r.err;
}

bool HostUser::Take(const Sandbox& sandbox) const { return sandbox.GiveTo(m_uid, m_gid); }

ProcessOptions HostUser::Run(const Sandbox& sandbox, const std::string& display,
                             const std::string& command, std::vector<std::string> args) const {
  // A bare name is resolved here, before the child's PATH is narrowed below.
  const std::string program =
      command.find('/') == std::string::npos ? FindOnPath(command.c_str()) : command;
  ProcessOptions o;
  if (m_asRoot) {
    // setpriv changes the ids and then becomes the program, so the started pid is the program's
    // own. The "--" keeps setpriv from reading the program's arguments as its options.
    o.path = FindOnPath("setpriv");
    o.args = {"--reuid=" + std::to_string(m_uid), "--regid=" + std::to_string(m_gid),
              "--clear-groups", "--", program};
    o.args.insert(o.args.end(), args.begin(), args.end());
  } else {
    o.path = program;
    o.args = std::move(args);
  }
  o.env = sandbox.Env();
  o.env["DISPLAY"] = display;
  o.env["PATH"] = "/usr/bin:/bin";
  o.env["QT_LOGGING_RULES"] = "qrxlogo.*=true";
  // A desktop session gives its programs a bus; here there is none, and none is started on the
  // side (with dbus-x11 installed, a D-Bus client would start one that outlives the test).
  o.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
  o.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW",
             "QRXLOGO_FORCE_D3D_FAILURE"};
  o.workdir = sandbox.Home();
  return o;
}

std::set<std::string> TemporaryFilesOf(uid_t uid, const std::vector<fs::path>& places) {
  std::set<std::string> files;
  for (const fs::path& place : places) {
    // The place's device number, against which entries are compared to recognise other file
    // systems mounted below it.
    struct stat top {};
    if (stat(place.c_str(), &top) != 0) continue;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             place, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const bool harnessFolder = it.depth() == 0 && (name.rfind(kHarnessFolders[0], 0) == 0 ||
                                                     name.rfind(kHarnessFolders[1], 0) == 0);
      struct stat st {};
      if (harnessFolder || lstat(it->path().c_str(), &st) != 0 || st.st_dev != top.st_dev) {
        // Without this the walk would still descend into the skipped folder.
        it.disable_recursion_pending();
        continue;
      }
      if (st.st_uid == uid) files.insert(it->path());
    }
  }
  return files;
}

std::vector<std::string> LeftBehind(uid_t uid, const std::vector<fs::path>& places,
                                    const std::set<std::string>& before) {
  std::vector<std::string> left;
  WaitFor(
      [&] {
        // Each poll starts afresh, so after a timeout the list holds just what the last scan
        // found.
        left.clear();
        for (const std::string& f : TemporaryFilesOf(uid, places))
          if (!before.count(f)) left.push_back(f);
        return left.empty();
      },
      std::chrono::seconds(2), std::chrono::milliseconds(50));
  return left;
}

}  // namespace e2e

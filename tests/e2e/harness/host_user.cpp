/*
 * Runs a host program as an ordinary user, even when the tests themselves run as root, and finds
 * the files that user leaves in temporary places. The constructor settles the user and group ids;
 * Take gives the sandbox to them, and Run builds a start that switches to them through setpriv
 * when root. TemporaryFilesOf serves twice: for the caller's snapshot before a run, and inside
 * LeftBehind, which reports what has been added since.
 */
#include "tests/e2e/harness/host_user.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kHarnessFolders[] = {"qrx-home-", "qrx-proc-"};

}  // namespace

std::string HostUser::Missing() {
  if (geteuid() == 0 && FindOnPath("setpriv").empty())
    return "setpriv, to start a host as another user when running as root";
  return {};
}

HostUser::HostUser() : m_asRoot(geteuid() == 0) {
  m_uid = m_asRoot ? kNobody : geteuid();
  m_gid = m_asRoot ? kNobody : getegid();
}

bool HostUser::Take(const Sandbox& sandbox) const { return sandbox.GiveTo(m_uid, m_gid); }

ProcessOptions HostUser::Run(const Sandbox& sandbox, const std::string& display,
                             const std::string& command, std::vector<std::string> args) const {
  const std::string program =
      command.find('/') == std::string::npos ? FindOnPath(command.c_str()) : command;
  ProcessOptions o;
  if (m_asRoot) {
    o.path = FindOnPath("setpriv");
    // Root's supplementary groups are dropped as well, or the host would keep their access rights;
    // "--" ends setpriv's own options.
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
  // Taken out so that values from the tester's own session cannot steer the host or the saver it
  // starts.
  o.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW",
             "QRXLOGO_FORCE_D3D_FAILURE"};
  o.workdir = sandbox.Home();
  return o;
}

std::set<std::string> TemporaryFilesOf(uid_t uid, const std::vector<fs::path>& places) {
  std::set<std::string> files;
  for (const fs::path& place : places) {
    struct stat top {};
    if (stat(place.c_str(), &top) != 0) continue;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             place, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // Only a folder directly inside a place is skipped by its name; deeper down the same prefix
      // means nothing.
      const std::string name = it->path().filename().string();
      const bool harnessFolder = it.depth() == 0 && (name.rfind(kHarnessFolders[0], 0) == 0 ||
                                                     name.rfind(kHarnessFolders[1], 0) == 0);
      struct stat st {};
      // lstat judges a symbolic link by its own owner, not its target's. A different device number
      // means another file system is mounted there, which is not searched.
      if (harnessFolder || lstat(it->path().c_str(), &st) != 0 || st.st_dev != top.st_dev) {
        // Without this the next increment would still descend into the skipped folder.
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
  // Files may disappear shortly after a host ends, so the search repeats for up to two seconds.
  // The wait's result is not needed: left holds what the last look found.
  WaitFor(
      [&] {
        // Each look starts afresh, or a file deleted since the previous one would still be
        // reported.
        left.clear();
        for (const std::string& f : TemporaryFilesOf(uid, places))
          if (!before.count(f)) left.push_back(f);
        return left.empty();
      },
      std::chrono::seconds(2), std::chrono::milliseconds(50));
  return left;
}

}  // namespace e2e

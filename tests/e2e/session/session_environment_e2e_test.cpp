// The real qrxlogo where its host passes little of a session: no session bus (with dbus-x11
// installed, any D-Bus client that finds none starts one that outlives it), a bus that is there,
// and a host that passes only DISPLAY, HOME, PATH and XSCREENSAVER_WINDOW. Nothing it starts
// outlives it, it leaves nothing behind and says nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/host_processes.h"
#include "tests/support/host_user.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

bool IsEmptyFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_empty(path, ec) && !ec;
}

std::string Listing(const std::string& folder) {
  std::ostringstream out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    out << "\n  " << it->path().string();
  return out.str();
}

std::string CommandOf(pid_t pid) {
  std::string line = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

// What the user owns where any program can write: the temporary places, and one level into the
// folders there that everyone may write to (/tmp/.X11-unix, say).
std::set<std::string> TemporaryEntriesOf(uid_t uid) {
  std::set<std::string> found;
  for (const char* place : {"/tmp", "/var/tmp", "/dev/shm"}) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(place, ec)) {
      struct stat st {};
      if (lstat(e.path().c_str(), &st) != 0) continue;
      if (st.st_uid == uid) found.insert(e.path());
      if (!S_ISDIR(st.st_mode) || !(st.st_mode & S_IWOTH)) continue;
      std::error_code ec2;
      for (const fs::directory_entry& inner : fs::directory_iterator(e.path(), ec2)) {
        struct stat ist {};
        if (lstat(inner.path().c_str(), &ist) == 0 && ist.st_uid == uid) found.insert(inner.path());
      }
    }
  }
  return found;
}

// The process ids of the connections a bus has, asked with dbus-send.
std::set<pid_t> BusClients(const std::string& address) {
  const std::string send = FindOnPath("dbus-send");
  auto ask = [&](std::vector<std::string> call) {
    ProcessOptions o;
    o.path = send;
    o.args = {"--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
              "/org/freedesktop/DBus"};
    o.args.insert(o.args.end(), call.begin(), call.end());
    return RunProgram(o, kWindow).out;
  };
  std::set<pid_t> pids;
  std::istringstream names(ask({"org.freedesktop.DBus.ListNames"}));
  for (std::string word; names >> word;) {
    if (word.rfind("\":", 0) != 0) continue;  // unique names only
    const std::string name = word.substr(1, word.size() - 2);
    std::istringstream reply(
        ask({"org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name}));
    std::string type;
    long pid = 0;
    while (reply >> type)
      if (type == "uint32" && reply >> pid) pids.insert(static_cast<pid_t>(pid));
  }
  return pids;
}

class SessionEnvironment : public ProgramTest {
 protected:
  SessionEnvironment() : ProgramTest({1024, 768}) {}

  // Kills what the program left running (the failure has been reported), so it outlives no test.
  void KillLeftovers(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) kill(pid, SIGKILL);
  }
};

// dbus-x11 makes libdbus start "dbus-launch --autolaunch" for a client that finds no bus; that
// dbus-daemon would outlive the program (and its X server) and leave its files behind.
TEST_F(SessionEnvironment, WithoutASessionBusNoneIsStartedInAnyMode) {
  if (FindOnPath("dbus-launch").empty())
    GTEST_SKIP() << "needs dbus-x11, which starts a bus for any D-Bus client that finds none";
  const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  const std::string tmp = sandbox_.Root() + "/tmp";
  fs::create_directories(tmp);
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool inDaemonsWindow;
  } modes[] = {
      {"saver", {"/s"}, false},
      {"preview", {"/p", std::to_string(host)}, false},
      {"in the daemon's window", {"-root"}, true},
      {"dialog", {"/c"}, false},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.what);
    ProcessOptions o = Options(mode.args);
    o.unset.push_back("DBUS_SESSION_BUS_ADDRESS");
    o.env["TMPDIR"] = tmp;
    if (mode.inDaemonsWindow) o.env["XSCREENSAVER_WINDOW"] = HexId(host);
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    p->Signal(SIGTERM);
    ASSERT_TRUE(EndsWith(*p, "signal 15", kEndLimit));
    const std::vector<pid_t> left = ProcessesWithEnvironment("HOME", sandbox_.Home());
    EXPECT_TRUE(left.empty()) << left.size() << " processes outlived it, the first "
                              << CommandOf(left[0]);
    KillLeftovers(left);
    EXPECT_TRUE(IsEmptyFolder(sandbox_.RuntimeDir())) << Listing(sandbox_.RuntimeDir());
    EXPECT_TRUE(IsEmptyFolder(tmp)) << Listing(tmp);
    EXPECT_FALSE(fs::exists(sandbox_.Home() + "/.dbus")) << Listing(sandbox_.Home() + "/.dbus");
  }
}

// A session bus that is there is used as before: given by its address, or as the user bus in the
// runtime folder.
TEST_F(SessionEnvironment, ABusThatIsThereIsUsed) {
  const std::string daemon = FindOnPath("dbus-daemon");
  if (daemon.empty() || FindOnPath("dbus-send").empty())
    GTEST_SKIP() << "needs dbus-daemon and dbus-send";
  const std::string socket = sandbox_.RuntimeDir() + "/bus";
  const std::string address = "unix:path=" + socket;
  for (const bool byAddress : {true, false}) {
    SCOPED_TRACE(byAddress ? "its address given" : "its socket in the runtime folder");
    ProcessOptions d;
    d.path = daemon;
    d.args = {"--session", "--nofork", "--address=" + address};
    d.env = sandbox_.Env();
    auto bus = StartWith(d);
    ASSERT_NE(bus, nullptr);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, kStart)) << bus->Stderr();

    ProcessOptions o = Options({"/s"});
    o.unset.push_back("DBUS_SESSION_BUS_ADDRESS");
    if (byAddress) o.env["DBUS_SESSION_BUS_ADDRESS"] = address;
    auto p = StartWith(o);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(WaitForFirstFrame(*p)) << p->Stderr();
    EXPECT_TRUE(WaitFor([&] { return BusClients(address).count(p->Pid()) == 1; }, kRepaint,
                        milliseconds(200)));
    p->Signal(SIGTERM);
    EXPECT_TRUE(EndsWith(*p, "signal 15", kEndLimit));
    Stop(*bus);
    fs::remove(socket);
  }
}

// mate-screensaver gives its themes a handful of variables: no XDG_RUNTIME_DIR, no bus. The
// program says nothing and leaves nothing where temporary files go (Qt alone would warn and make
// /tmp/runtime-USER). It runs as a user of its own, so that what it leaves is told apart from
// what the tests beside it make.
TEST_F(SessionEnvironment, AHandfulOfVariablesIsEnough) {
  if (geteuid() != 0 || !HostUser::Missing().empty())
    GTEST_SKIP() << "runs the program as a user of its own: needs root, setpriv and useradd";
  const HostUser user;
  const uid_t uid = user.Uid();
  ASSERT_NE(uid, 0u);
  // The build tree may lie where the user cannot enter (a clone under /root).
  const std::string program = sandbox_.CopyOfProgram(ProgramPath(), true);
  ASSERT_FALSE(program.empty());
  ASSERT_TRUE(sandbox_.GiveTo(uid, user.Gid()));
  const XWindow host = x_->CreateHostWindow(40, 30, 320, 240, 0xFF0000);
  const std::set<std::string> before = TemporaryEntriesOf(uid);

  ProcessOptions o;
  o.inheritEnvironment = false;
  o.path = FindOnPath("setpriv");
  o.args = {"--reuid=" + std::to_string(uid),
            "--regid=" + std::to_string(user.Gid()),
            "--clear-groups",
            "--",
            program,
            "-root"};
  o.env = {{"DISPLAY", Display()},
           {"HOME", sandbox_.Home()},
           {"PATH", "/usr/bin:/bin"},
           {"XSCREENSAVER_WINDOW", HexId(host)}};
  // The build's own: a sanitizer build keeps its options, and a workaround switched off for the
  // run (QRXLOGO_WORKAROUNDS_OFF) stays off.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "QRXLOGO_WORKAROUNDS_OFF"})
    if (const char* value = std::getenv(name)) o.env[name] = value;
  o.workdir = sandbox_.Home();
  auto p = StartWith(o);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !x_->ViewableChildren(host).empty(); }, kStart)) << p->Stderr();
  p->Signal(SIGTERM);
  ASSERT_TRUE(EndsWith(*p, "signal 15", kEndLimit));
  EXPECT_EQ(p->Stderr(), "");
  const std::set<std::string> after = TemporaryEntriesOf(uid);
  for (const std::string& entry : after)
    EXPECT_TRUE(before.count(entry)) << "left behind: " << entry;
  for (const std::string& entry : after)
    if (!before.count(entry)) fs::remove_all(entry);
}

}  // namespace
}  // namespace e2e

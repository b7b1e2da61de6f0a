// Reading the files the program needs: only a regular file is read; a FIFO, folder or device in
// its place (or behind a link) cannot be opened and is never waited on; a termination signal ends
// a process that waits on a file, and never one that would leave its start-up runtime folder
// behind.
#include "platform/framework/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct Read {
  FileRead result;
  std::string bytes;
};

Read ReadAll(const fs::path& path, size_t maxSize = 1 << 20) {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  const FileRead result = ReadRegularFile(path.c_str(), maxSize, &bytes, &size);
  return {result, result == FileRead::kRead
                      ? std::string(reinterpret_cast<const char*>(bytes.get()), size)
                      : std::string()};
}

TEST(RegularFile, ReadsARegularFileAndALinkToOneWhole) {
  e2e::Sandbox sandbox;
  const fs::path file = fs::path(sandbox.Home()) / "model";
  std::ofstream(file, std::ios::binary) << std::string("MM\0\x06", 4) << "rest";
  fs::create_symlink(file, fs::path(sandbox.Home()) / "link");
  for (const char* name : {"model", "link"}) {
    const Read r = ReadAll(fs::path(sandbox.Home()) / name);
    EXPECT_EQ(r.result, FileRead::kRead) << name;
    EXPECT_EQ(r.bytes, std::string("MM\0\x06rest", 8)) << name;
    EXPECT_TRUE(IsRegularFile((fs::path(sandbox.Home()) / name).string())) << name;
  }
  EXPECT_EQ(ReadAll(file, 7).result, FileRead::kTooLarge) << "larger than allowed";
  EXPECT_EQ(ReadAll(file, 8).result, FileRead::kRead) << "as large as allowed";
  EXPECT_EQ(ReadAll(fs::path(sandbox.Home()) / "empty").result, FileRead::kCannotOpen);
}

// /dev/zero would never end and a FIFO without a writer would hold the open for good.
TEST(RegularFile, WhatIsNotARegularFileCannotBeOpened) {
  e2e::Sandbox sandbox;
  const fs::path home = sandbox.Home();
  ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0644), 0);
  fs::create_symlink(home / "fifo", home / "link to a FIFO");
  fs::create_symlink("/dev/zero", home / "link to a device");
  fs::create_symlink(home / "nowhere", home / "dangling link");
  fs::create_directory(home / "folder");
  for (const char* name :
       {"fifo", "link to a FIFO", "link to a device", "dangling link", "folder", "missing"}) {
    EXPECT_EQ(ReadAll(home / name).result, FileRead::kCannotOpen) << name;
    EXPECT_FALSE(IsRegularFile((home / name).string())) << name;
  }
}

e2e::ProcessOptions Probe(std::vector<std::string> args) {
  e2e::ProcessOptions o;
  o.path = FRAMEWORK_PROBE;
  o.args = std::move(args);
  o.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  return o;
}

// The probe run without XDG_RUNTIME_DIR and with a temporary folder of its own, `tmp`, where its
// start-up runtime folder is made.
e2e::RunResult RunWithoutARuntimeFolder(std::vector<std::string> args, const fs::path& tmp) {
  fs::create_directory(tmp);
  e2e::ProcessOptions o = Probe(std::move(args));
  o.env["TMPDIR"] = tmp.string();
  o.unset = {"XDG_RUNTIME_DIR"};
  return e2e::RunProgram(o, milliseconds(20000));
}

// A read that never returns stands for a file on a hung network mount: the probe waits in it with
// the signals routed to its event loop, which cannot run meanwhile.
TEST(FileWait, TerminationSignalsEndAProcessWaitingOnAFile) {
  e2e::Sandbox sandbox;
  const fs::path fifo = fs::path(sandbox.Home()) / "never";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    std::string why;
    auto p = e2e::ChildProcess::Start(Probe({"filewait", fifo.string()}), &why);
    ASSERT_NE(p, nullptr) << why;
    ASSERT_TRUE(e2e::WaitFor([&] { return p->Stdout().find("waiting") != std::string::npos; },
                             milliseconds(20000)))
        << p->Stderr();
    p->Signal(number);
    ASSERT_TRUE(p->WaitExit(milliseconds(5000))) << "still waiting";
    EXPECT_EQ(p->TermSignal(), number);
    EXPECT_EQ(p->Stdout().find("read"), std::string::npos);
  }
}

// A signal that came while nothing waited is the event loop's; it ends the process at once when a
// wait on a file begins, as the loop may not run again. Outside a wait it stays with the loop,
// which ends the process by it after the orderly close.
TEST(FileWait, ASignalHeldForTheLoopEndsTheProcessWhenAWaitBegins) {
  const e2e::RunResult held = e2e::RunProgram(Probe({"filewait", "held"}), milliseconds(20000));
  EXPECT_EQ(held.signal, SIGTERM) << held.err;
  EXPECT_EQ(held.out, "init\nsignalled\n");

  const e2e::RunResult after = e2e::RunProgram(Probe({"filewait", "after"}), milliseconds(20000));
  EXPECT_EQ(after.signal, SIGTERM) << after.err;
  EXPECT_EQ(after.out, "init\nwaited\nsignalled\nsurvived\n");
}

// A host may end its saver as it starts (xsecurelock did, and the folder stayed in /tmp): the
// signal waits until the folder is gone, then ends the process.
TEST(FileWait, ASignalWhileTheStartUpRuntimeFolderLivesWaitsUntilItIsGone) {
  e2e::Sandbox sandbox;
  const fs::path tmp = fs::path(sandbox.Home()) / "tmp";
  const e2e::RunResult r = RunWithoutARuntimeFolder({"runtimefolder"}, tmp);
  EXPECT_EQ(r.signal, SIGTERM) << r.err;
  EXPECT_EQ(r.out, "made\n");
  EXPECT_TRUE(fs::is_empty(tmp)) << "left in " << tmp;
}

// A close that cannot finish (an X server that does not answer holds it) is cut short: the
// process ends by its signal all the same, also while the main thread waits in the kernel where a
// caught signal cannot reach it (a page fault on a busy disk: a full test run once saw a saver
// still there 1.5 s after SIGTERM).
TEST(CloseWatchdog, ASignalEndsAProcessWhoseCloseCannotFinish) {
  for (const char* stuck : {"stuck", "kernel"}) {
    SCOPED_TRACE(stuck);
    const e2e::RunResult r = e2e::RunProgram(Probe({"watchdog", stuck}), milliseconds(20000));
    EXPECT_FALSE(r.timedOut) << "still waiting";
    EXPECT_EQ(r.signal, SIGTERM) << r.err;
    EXPECT_EQ(r.out, "init\nsignalled\n");
  }
}

// The watchdog lets the start-up runtime folder go first, however long it lives past the close's
// time; then it ends the process.
TEST(CloseWatchdog, TheStartUpRuntimeFolderGoesBeforeTheWatchdogEndsTheProcess) {
  e2e::Sandbox sandbox;
  const fs::path tmp = fs::path(sandbox.Home()) / "tmp";
  const e2e::RunResult r = RunWithoutARuntimeFolder({"watchdog", "held"}, tmp);
  EXPECT_FALSE(r.timedOut) << "still waiting";
  EXPECT_EQ(r.signal, SIGTERM) << r.err;
  EXPECT_EQ(r.out, "init\nmade\n");
  EXPECT_TRUE(fs::is_empty(tmp)) << "left in " << tmp;
}

}  // namespace

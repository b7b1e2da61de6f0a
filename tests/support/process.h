// Running the program under test: a child process with its own arguments and environment, its
// stdout and stderr captured in files, waited on with a timeout and killed if it overstays. A
// sanitizer's report in a child's stderr fails the running test. Depends on POSIX and GoogleTest.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/timeouts.h"

namespace e2e {

struct ProcessOptions {
  std::string path;
  std::vector<std::string> args;           // without the program name
  std::map<std::string, std::string> env;  // set (over the inherited environment)
  std::vector<std::string> unset;          // removed from the inherited environment
  // false: env is the whole environment, as a host that passes a few variables gives it.
  bool inheritEnvironment = true;
  std::string workdir;  // empty: the current folder
  // Run even a root process under the file permission bits (without CAP_DAC_OVERRIDE), so that
  // a read-only folder is read-only to it as it is to a user.
  bool obeyFilePermissions = false;
};

class ChildProcess {
 public:
  static std::unique_ptr<ChildProcess> Start(const ProcessOptions& options,
                                             std::string* why = nullptr);
  // Kills a process that is still running; fails the running test when the process's stderr holds
  // a sanitizer's report (whatever else the test checked).
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  bool Running();
  // True when the process has ended within the timeout.
  bool WaitExit(std::chrono::milliseconds timeout);
  void Terminate();  // SIGTERM
  void Signal(int number);
  void Kill();  // SIGKILL, then reaped

  bool Exited() const { return m_bReaped && WIFEXITED(m_status); }
  // The exit status; -1 while running or when a signal ended it.
  int ExitCode() const { return Exited() ? WEXITSTATUS(m_status) : -1; }
  // The signal that ended it; 0 otherwise.
  int TermSignal() const { return m_bReaped && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }
  // The wait status in words, to compare in one check: "exit 0", "signal 15" or "running".
  std::string Status() const;
  // Everything written so far.
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  ChildProcess() = default;
  bool Reap(bool block);
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_bReaped = false;
  std::string m_path;
  std::string m_dir;  // holds the capture files
};

struct RunResult {
  bool started = false;
  bool timedOut = false;  // killed after the timeout
  int exitCode = -1;
  int signal = 0;
  std::string out;
  std::string err;
};

// Ends a server this process started: SIGTERM, then SIGKILL when it is still there after grace;
// reaped either way.
void StopServer(pid_t pid, std::chrono::milliseconds grace = kExit);

// The first line of a report by AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer in
// a program's stderr, or of a sanitizer's own fatal error; empty when there is none (always, in
// builds without them).
std::string SanitizerReport(const std::string& stderrText);

// The whole contents of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Starts, waits up to timeout (then kills) and collects the result.
RunResult RunProgram(const ProcessOptions& options, std::chrono::milliseconds timeout);

}  // namespace e2e

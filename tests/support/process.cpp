/*
 * Starts programs with fork and execve, captures their output in files and follows them to their
 * end. ChildProcess waits only through Reap, which records the wait status once; after that
 * m_bReaped holds back signals, since the kernel may give the pid to another process. Output can
 * be read while the child runs, but the destructor deletes its folder, so callers copy what they
 * need first. RunProgram puts the steps together for a single run.
 */
#include "process.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "wait.h"

extern char** environ;

namespace e2e {

// A null result covers failures up to and including fork. Later ones show as the child's exit
// code: 126 when its set-up fails, 127 when execve does.
std::unique_ptr<ChildProcess> ChildProcess::Start(const ProcessOptions& options, std::string* why) {
  if (access(options.path.c_str(), X_OK) != 0) {
    if (why) *why = "not an executable: " + options.path;
    return nullptr;
  }
  // A writable array, because mkdtemp puts the chosen name in place of the X's.
  char dirTemplate[] = "/tmp/qrx-proc-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    if (why) *why = "mkdtemp failed";
    return nullptr;
  }
  auto child = std::unique_ptr<ChildProcess>(new ChildProcess);
  // Set before fork, so that the destructor removes the folder when fork fails.
  child->m_dir = dirTemplate;
  child->m_path = options.path;

  // Everything the child needs is built before fork: after it only exec-safe calls remain.
  std::map<std::string, std::string> env;
  for (char** e = environ; options.inheritEnvironment && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  // Removal comes before setting, so a name in both unset and env ends up set.
  for (const std::string& name : options.unset) env.erase(name);
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into envStrings, which must not grow or change from here until execve; the
  // same holds for argStrings below.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{options.path};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string outPath = child->m_dir + "/stdout", errPath = child->m_dir + "/stderr";

  const pid_t pid = fork();
  if (pid == 0) {
    // A child that reads its input gets end of file at once instead of waiting on the terminal.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit, not exit: the parent's exit handlers and unflushed output, copied by fork, must not
    // run or appear a second time.
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (!options.workdir.empty() && chdir(options.workdir.c_str()) != 0) _exit(126);
    setpgid(0, 0);  // a group of its own, so nothing else is hit by a kill
    // Fails (harmlessly) where the process has no such capability to give up.
    if (options.obeyFilePermissions) prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    // The bounding set limits what a root process gains at execve, so the drop above has to come
    // first.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) {
    if (why) *why = "fork failed";
    return nullptr;
  }
  child->m_pid = pid;
  return child;
}

ChildProcess::~ChildProcess() {
  // Ends the process before its stderr is read, and leaves no zombie.
  if (m_pid > 0 && !m_bReaped) Kill();
  if (m_pid > 0) {
    // Under the sanitizer build a memory error must fail the test even when the program still
    // ended as the test expected. Benchmarks (no test running) only hear of it.
    const std::string report = SanitizerReport(Stderr());
    if (!report.empty()) {
      if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << m_path << " had a sanitizer report:\n" << Stderr();
      else
        std::fprintf(stderr, "%s had a sanitizer report: %s\n", m_path.c_str(), report.c_str());
    }
  }
  if (!m_dir.empty()) {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
}

bool ChildProcess::Reap(bool block) {
  if (m_bReaped) return true;
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child runs, which leaves the stored status untouched.
  const pid_t r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
  if (r == m_pid) {
    m_status = status;
    m_bReaped = true;
  }
  return m_bReaped;
}

bool ChildProcess::Running() { return !Reap(false); }

// Polls every 5 ms. On a timeout the process is left running, and the caller decides whether to
// end it.
bool ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  return WaitFor([this] { return Reap(false); }, timeout, std::chrono::milliseconds(5));
}

void ChildProcess::Terminate() {
  if (!m_bReaped) kill(m_pid, SIGTERM);
}

void ChildProcess::Signal(int number) {
  if (!m_bReaped) kill(m_pid, number);
}

void ChildProcess::Kill() {
  if (m_bReaped) return;
  kill(m_pid, SIGKILL);
  // May block, since SIGKILL cannot be caught or ignored.
  Reap(true);
}

std::string ChildProcess::Status() const {
  if (!m_bReaped) return "running";
  if (WIFSIGNALED(m_status)) return "signal " + std::to_string(WTERMSIG(m_status));
  return "exit " + std::to_string(WEXITSTATUS(m_status));
}

std::string ChildProcess::Stdout() const { return ReadFile(m_dir + "/stdout"); }
std::string ChildProcess::Stderr() const { return ReadFile(m_dir + "/stderr"); }

// The pid must be a child of this process, as waitpid both detects the end and reaps it. Zero and
// negative values are turned away because kill would take them as process groups.
void StopServer(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitFor([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, grace)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string SanitizerReport(const std::string& stderrText) {
  // The order of the marks decides, not their place in the text: an AddressSanitizer error is
  // returned even when a "runtime error:" line stands before it.
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                           "runtime error:", "Sanitizer has encountered a fatal error"}) {
    const size_t at = stderrText.find(mark);
    if (at == std::string::npos) continue;
    // Widens the match to its whole line: in "a\nx.cpp:3: runtime error: y\nb" the mark is at 11
    // and the newline before it at 1, so the text from 2 up to the next newline is returned. A
    // last line without a newline is taken to its end.
    const size_t start = stderrText.rfind('\n', at);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return stderrText.substr(from, stderrText.find('\n', at) - from);
  }
  return "";
}

RunResult RunProgram(const ProcessOptions& options, std::chrono::milliseconds timeout) {
  RunResult result;
  std::string why;
  auto child = ChildProcess::Start(options, &why);
  if (!child) {
    // The reason takes the place of stderr; started stays false and exitCode -1.
    result.err = why;
    return result;
  }
  result.started = true;
  if (!child->WaitExit(timeout)) {
    result.timedOut = true;
    // Kill also reaps, so the status read below is final: normally signal 9 with exitCode -1.
    child->Kill();
  }
  result.exitCode = child->ExitCode();
  result.signal = child->TermSignal();
  result.out = child->Stdout();
  result.err = child->Stderr();
  return result;
}

}  // namespace e2e

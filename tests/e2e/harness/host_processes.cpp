/*
 * Answers questions about running processes from Linux's /proc: which ones run a given executable
 * or carry a given environment value, and what one process is called, who owns it and what its
 * threads are doing. Nothing is cached, so an answer describes the moment of the read, and a
 * process may vanish between the listing and the reading of its files. The searches take the
 * all-digit names in /proc as pids, and the one by environment is built on Ended and
 * EnvironmentValue.
 */
#include "host_processes.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "process.h"

namespace e2e {

namespace fs = std::filesystem;

// Compares the target of each exe link with program as a path, without resolving it, so program
// has to be absolute and free of symbolic links.
std::vector<pid_t> ProcessesOf(const std::string& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec2;
    if (fs::read_symlink(e.path() / "exe", ec2) == fs::path(program))
      pids.push_back(std::stoi(name));
  }
  return pids;
}

// A zombie counts as ended too: it has exited and only waits for its parent to collect it.
bool Ended(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // The name in parentheses may itself hold spaces or a ")", so the last one is sought: in "12 (a)
  // b) Z 1" the state stands two characters after it.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Reads the environment the process was started with; an unset variable and an empty one both give
// "".
std::string EnvironmentValue(pid_t pid, const std::string& name) {
  const std::string env = ReadFile("/proc/" + std::to_string(pid) + "/environ");
  std::istringstream in(env);
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  return {};
}

std::vector<pid_t> ProcessesWithEnvironment(const std::string& name, const std::string& value) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
    const std::string id = e.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(id);
    if (!Ended(pid) && EnvironmentValue(pid, name) == value) pids.push_back(pid);
  }
  return pids;
}

std::string ProcessName(pid_t pid) {
  // The kernel keeps at most 15 characters here, so a longer program name comes back cut.
  std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

uid_t OwnerOf(pid_t pid) {
  struct stat st {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return static_cast<uid_t>(-1);
  return st.st_uid;
}

namespace {

std::string FirstWord(const std::string& text) { return text.substr(0, text.find_first_of(" \n")); }

}  // namespace

std::string DescribeProcess(pid_t pid) {
  const std::string root = "/proc/" + std::to_string(pid);
  std::ostringstream out;
  out << "process " << pid;
  std::istringstream status(ReadFile(root + "/status"));
  for (std::string line; std::getline(status, line);)
    for (const char* key : {"State:", "SigPnd:", "ShdPnd:", "SigBlk:", "SigCgt:"})
      if (line.rfind(key, 0) == 0) out << "; " << line;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root + "/task", ec)) {
    const std::string task = e.path().string();
    std::string stat = ReadFile(task + "/stat");
    const size_t close = stat.rfind(')');
    const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    std::string comm = ReadFile(task + "/comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    // wchan names the kernel function a thread sleeps in; the first word of syscall is the call's
    // number, or "running".
    out << "\n  thread " << e.path().filename().string() << " " << comm << " " << state
        << " in " << ReadFile(task + "/wchan") << ", syscall " << FirstWord(ReadFile(task + "/syscall"));
  }
  return out.str();
}

}  // namespace e2e

/*
 * Finds processes by executable or by an environment value, and tells the state, name, owner and
 * threads of one, all from /proc. Nothing is kept between calls, and a process can end between two
 * reads, so an answer holds only for the moment it was read.
 */
#include "host_processes.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "process.h"

namespace e2e {

namespace fs = std::filesystem;

std::vector<pid_t> ProcessesOf(const std::string& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    // Only all-digit names are processes; this also keeps std::stoi from meeting a word such as
    // "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec2;
    if (fs::read_symlink(e.path() / "exe", ec2) == fs::path(program))
      pids.push_back(std::stoi(name));
  }
  return pids;
}

namespace {

std::string ProcFolder(pid_t pid) { return "/proc/" + std::to_string(pid); }

// The state letter in a process's or thread's stat file (R, S, Z...); 0 when it is gone.
char StateIn(const std::string& folder) {
  const std::string stat = ReadFile(folder + "/stat");
  // The name in parentheses may itself hold spaces and parentheses, so the last one counts: "7 (a)
  // b) S 1" has it at index 7 and the state S at 9.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

std::string FirstLine(const std::string& path) {
  const std::string text = ReadFile(path);
  return text.substr(0, text.find('\n'));
}

}  // namespace

bool Ended(pid_t pid) {
  const char state = StateIn(ProcFolder(pid));
  // A zombie keeps its /proc folder until its parent reaps it, yet runs no more.
  return state == '\0' || state == 'Z';
}

std::string EnvironmentValue(pid_t pid, const std::string& name) {
  const std::string env = ReadFile("/proc/" + std::to_string(pid) + "/environ");
  std::istringstream in(env);
  // Entries end in NUL, not newline. Matching the name with its "=" keeps HOME from finding
  // HOMEPAGE.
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
    // An unset variable reads as empty, so an empty value also matches processes without it.
    if (!Ended(pid) && EnvironmentValue(pid, name) == value) pids.push_back(pid);
  }
  return pids;
}

std::string ProcessName(pid_t pid) { return FirstLine(ProcFolder(pid) + "/comm"); }

uid_t OwnerOf(pid_t pid) {
  struct stat st {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return static_cast<uid_t>(-1);
  return st.st_uid;
}

std::string DescribeProcess(pid_t pid) {
  const std::string root = ProcFolder(pid);
  std::ostringstream out;
  out << "process " << pid;
  std::istringstream status(ReadFile(root + "/status"));
  for (std::string line; std::getline(status, line);)
    for (const char* key : {"State:", "SigPnd:", "ShdPnd:", "SigBlk:", "SigCgt:"})
      if (line.rfind(key, 0) == 0) out << "; " << line;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root + "/task", ec)) {
    const std::string task = e.path().string();
    const std::string syscall = FirstLine(task + "/syscall");
    out << "\n  thread " << e.path().filename().string() << " " << FirstLine(task + "/comm") << " "
        << StateIn(task) << " in " << FirstLine(task + "/wchan") << ", syscall "
        << syscall.substr(0, syscall.find(' '));
  }
  return out.str();
}

}  // namespace e2e

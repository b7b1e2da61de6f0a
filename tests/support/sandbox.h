// A private home for one test: temporary HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR folders,
// removed afterwards, so settings written by the program under test never touch the user's; the
// program's settings file in it, and a copy of the program with a model file of the test's own.
// Depends on POSIX only.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace e2e {

// Where the program keeps its options, relative to the config home.
inline constexpr char kSettingsFolder[] = "Veltran/Screen Saver QRX Logo";
inline constexpr char kSettingsFile[] = "Veltran/Screen Saver QRX Logo/qrxlogo.ini";

// Each entry of a folder, a line each in name order: its name, mode, size, device numbers, link
// target and, for a regular file, its contents; what a test compares to see that nothing changed.
std::string FolderListing(const std::string& folder);

class Sandbox {
 public:
  Sandbox();   // makes /tmp/qrx-home-XXXXXX with home/, home/.config/ and runtime/
  ~Sandbox();  // removes it
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The folder that holds the rest: room for a test's own files beside the home.
  const std::string& Root() const { return m_root; }
  const std::string& Home() const { return m_home; }
  const std::string& ConfigHome() const { return m_config; }
  const std::string& RuntimeDir() const { return m_runtime; }
  // HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR for the program's environment.
  std::map<std::string, std::string> Env() const;
  // Options to run path with args in this home on the X display (":N"), over xcb, with nothing
  // inherited that changes what the program does (Wayland, host windows, forced failures, fake
  // clocks, trace rules).
  ProcessOptions Program(const std::string& path, std::vector<std::string> args,
                         const std::string& display) const;
  // The same with no display at all, as on a console.
  ProcessOptions Console(const std::string& path, std::vector<std::string> args) const;

  // Writes a file (folders made as needed) at a path relative to the config home.
  bool WriteConfigFile(const std::string& relativePath, const std::string& contents) const;
  // The contents of a file relative to the config home; empty when absent.
  std::string ReadConfigFile(const std::string& relativePath) const;
  // The program's settings file: its full path, its [Options] section written from lines
  // ("Name=value\n" each), and its contents (empty when absent).
  std::string SettingsPath() const { return m_config + "/" + kSettingsFile; }
  bool StoreOptions(const std::string& lines) const;
  std::string Settings() const { return ReadConfigFile(kSettingsFile); }

  // A copy of the program in a folder of its own here (the copy's path), so a test can give it
  // a model file of its own beside it; with withModel, the model beside the original is copied
  // too. Empty when the copy fails.
  std::string CopyOfProgram(const std::string& program, bool withModel = false) const;
  // The model file the program looks for first: the one beside it.
  static std::string ModelBeside(const std::string& program);

  // Hands the home and the runtime folder to another user (a host that refuses to run as root),
  // and lets that user through the folders above them.
  bool GiveTo(uid_t uid, gid_t gid) const;

 private:
  std::string m_root;
  std::string m_home;
  std::string m_config;
  std::string m_runtime;
};

}  // namespace e2e

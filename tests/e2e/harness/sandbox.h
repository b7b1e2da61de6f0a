// A private home for one test: temporary HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR folders,
// removed afterwards, so settings written by the program under test never touch the user's.
// Depends on POSIX only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness/process.h"

namespace e2e {

class Sandbox {
 public:
  Sandbox();   // makes /tmp/qrx-home-XXXXXX with home/ and home/.config/
  ~Sandbox();  // removes it
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Home() const { return m_home; }
  const std::string& ConfigHome() const { return m_config; }
  // HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR for the program's environment.
  std::map<std::string, std::string> Env() const;
  // Options to run path with args in this home on the X display (":N"), over xcb, with nothing
  // inherited that changes what the program does (Wayland, forced failures, trace rules).
  ProcessOptions Program(const std::string& path, std::vector<std::string> args,
                         const std::string& display) const;
  // Writes a file (folders made as needed) at a path relative to the config home.
  bool WriteConfigFile(const std::string& relativePath, const std::string& contents) const;
  // The contents of a file relative to the config home; empty when absent.
  std::string ReadConfigFile(const std::string& relativePath) const;

 private:
  std::string m_root;
  std::string m_home;
  std::string m_config;
  std::string m_runtime;
};

}  // namespace e2e

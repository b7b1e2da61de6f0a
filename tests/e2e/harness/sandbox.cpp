/*
 * Makes a folder tree under /tmp for one test, points a program's environment at it and removes it
 * at the end. The constructor fixes the paths once; Env, Program and the two config file methods
 * build on them. The folders go with the object, so it must outlive the programs started in it.
 */
#include "sandbox.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

Sandbox::Sandbox() {
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char dirTemplate[] = "/tmp/qrx-home-XXXXXX";
  if (mkdtemp(dirTemplate)) m_root = dirTemplate;
  m_home = m_root + "/home";
  m_config = m_home + "/.config";
  std::error_code ec;
  std::filesystem::create_directories(m_config, ec);
  // Qt warns on stderr about a missing runtime folder; one of our own keeps stderr to the point.
  m_runtime = m_root + "/runtime";
  std::filesystem::create_directories(m_runtime, ec);
  // Access for the owner alone is what the XDG rules ask of a runtime folder, and Qt warns about
  // other permissions.
  std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all, ec);
}

Sandbox::~Sandbox() {
  if (m_root.empty()) return;
  // With an error_code the filesystem calls report failures there instead of throwing out of the
  // destructor.
  std::error_code ec;
  // A test may have made the settings unreadable; removal must still succeed.
  std::filesystem::permissions(m_root, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_root, ec);
}

std::map<std::string, std::string> Sandbox::Env() const {
  return {{"HOME", m_home}, {"XDG_CONFIG_HOME", m_config}, {"XDG_RUNTIME_DIR", m_runtime}};
}

ProcessOptions Sandbox::Program(const std::string& path, std::vector<std::string> args,
                                const std::string& display) const {
  ProcessOptions o;
  o.path = path;
  o.args = std::move(args);
  o.env = Env();
  o.env["DISPLAY"] = display;
  o.env["QT_QPA_PLATFORM"] = "xcb";
  o.unset = {"WAYLAND_DISPLAY", "QRXLOGO_FORCE_D3D_FAILURE", "QT_LOGGING_RULES"};
  return o;
}

bool Sandbox::WriteConfigFile(const std::string& relativePath, const std::string& contents) const {
  const std::filesystem::path path = std::filesystem::path(m_config) / relativePath;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return static_cast<bool>(out);
}

std::string Sandbox::ReadConfigFile(const std::string& relativePath) const {
  std::ifstream in(std::filesystem::path(m_config) / relativePath, std::ios::binary);
  std::ostringstream text;
  // An absent file inserts no characters, which only sets the failbit of text, so the result is an
  // empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace e2e

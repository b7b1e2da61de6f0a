/*
 * Builds a throwaway folder tree, fills in the process options that point a child process at it,
 * and reads, writes and hands over the files in it. The constructor settles the four paths once
 * and the other methods derive theirs from them. Failures in WriteConfigFile, CopyOfProgram and
 * GiveTo come back as false or an empty string, for the test to assert on.
 */
#include "sandbox.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Saver/ModelFile.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Variables that change what the program does; a test sets the ones it means.
const std::vector<std::string> kProgramSwitches = {
    "WAYLAND_DISPLAY",   "XSCREENSAVER_WINDOW",       "QRXLOGO_FORCE_D3D_FAILURE",
    "QRXLOGO_FAKE_TIME", "QRXLOGO_FAKE_CLOCK_FROZEN", "QRXLOGO_FAKE_TICKS",
    "QT_LOGGING_RULES"};

}  // namespace

Sandbox::Sandbox() {
  char dirTemplate[] = "/tmp/qrx-home-XXXXXX";
  if (mkdtemp(dirTemplate)) m_root = dirTemplate;
  m_home = m_root + "/home";
  m_config = m_home + "/.config";
  std::error_code ec;
  fs::create_directories(m_config, ec);
  // Qt warns on stderr about a missing runtime folder; one of our own keeps stderr to the point.
  m_runtime = m_root + "/runtime";
  fs::create_directories(m_runtime, ec);
  // Replaces the mode rather than adding to it, giving 0700 whatever the umask: the owner-only
  // mode that the XDG rules ask of a runtime folder.
  fs::permissions(m_runtime, fs::perms::owner_all, ec);
}

Sandbox::~Sandbox() {
  if (m_root.empty()) return;
  std::error_code ec;
  // A test may have made the settings unreadable; removal must still succeed.
  fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_root, ec);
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
  o.unset = kProgramSwitches;
  return o;
}

ProcessOptions Sandbox::Console(const std::string& path, std::vector<std::string> args) const {
  ProcessOptions o;
  o.path = path;
  o.args = std::move(args);
  o.env = Env();
  o.unset = kProgramSwitches;
  // Env() says nothing of these two, so values inherited from the test's own session have to be
  // removed by name.
  o.unset.insert(o.unset.end(), {"DISPLAY", "QT_QPA_PLATFORM"});
  return o;
}

std::string FolderListing(const std::string& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry.path());
  // directory_iterator gives entries in no fixed order; unsorted, two listings of an unchanged
  // folder could differ.
  std::sort(entries.begin(), entries.end());
  std::string listing;
  for (const fs::path& path : entries) {
    struct stat st {};
    lstat(path.c_str(), &st);
    // read_symlink fails for anything but a link and gives an empty path, which leaves that field
    // blank. A file "a" of mode 0644 holding abc gives "a 33188 3 0  abc": the mode is decimal and
    // includes the file type bits.
    listing += path.filename().string() + " " + std::to_string(st.st_mode) + " " +
               std::to_string(st.st_size) + " " + std::to_string(st.st_rdev) + " " +
               fs::read_symlink(path, ec).string();
    // The type is tested first because reading a pipe here could block.
    if (S_ISREG(st.st_mode)) listing += " " + ReadFile(path.string());
    listing += "\n";
  }
  return listing;
}

bool Sandbox::WriteConfigFile(const std::string& relativePath, const std::string& contents) const {
  const fs::path path = fs::path(m_config) / relativePath;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return static_cast<bool>(out);
}

std::string Sandbox::ReadConfigFile(const std::string& relativePath) const {
  return ReadFile((fs::path(m_config) / relativePath).string());
}

bool Sandbox::StoreOptions(const std::string& lines) const {
  // Replaces the file whole: a second call drops the options of the first.
  return WriteConfigFile(kSettingsFile, "[Options]\n" + lines);
}

std::string Sandbox::CopyOfProgram(const std::string& program, bool withModel) const {
  const fs::path folder = fs::path(m_home) / "program";
  const fs::path copy = folder / fs::path(program).filename();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec)) return {};
  // A failed copy of the model gives an empty path too, though the program's copy is in place by
  // then.
  if (withModel && !fs::copy_file(ModelBeside(program), ModelBeside(copy),
                                  fs::copy_options::overwrite_existing, ec))
    return {};
  return copy;
}

std::string Sandbox::ModelBeside(const std::string& program) {
  return (fs::path(program).parent_path() / kModelFileName).string();
}

// Covers what exists at the time of the call; files a test writes afterwards keep the test's own
// user.
bool Sandbox::GiveTo(uid_t uid, gid_t gid) const {
  std::error_code ec;
  fs::permissions(m_root,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  ec);
  if (ec) return false;
  for (const std::string& top : {m_home, m_runtime}) {
    // The iterator below does not yield its starting folder, so that one is changed here.
    if (chown(top.c_str(), uid, gid) != 0) return false;
    for (auto it = fs::recursive_directory_iterator(top, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (lchown(it->path().c_str(), uid, gid) != 0) return false;
    if (ec) return false;
  }
  return true;
}

}  // namespace e2e

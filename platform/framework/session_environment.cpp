#include "session_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/framework/toolkit_workarounds.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Where libdbus looks for the session bus when no address is given: the user bus of a systemd or
// dbus-user-session login.
bool HasUserBusSocket() {
  if (!IsSet("XDG_RUNTIME_DIR")) return false;
  const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

void UseOnlyASessionBusThatIsThere() {
  if (!qrx::WorkaroundOn(kQtDbusAutolaunch)) return;
  if (IsSet("DBUS_SESSION_BUS_ADDRESS") || HasUserBusSocket()) return;
  // Without an address libdbus would run "dbus-launch --autolaunch" (dbus-x11); a transport that
  // no library knows makes every connection fail at once instead.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

CStartupRuntimeFolder::CStartupRuntimeFolder() {
  if (IsSet("XDG_RUNTIME_DIR") || !qrx::WorkaroundOn(kQtRuntimeFolder)) return;
  std::string pattern = IsSet("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  pattern += "/qrxlogo-runtime-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  // mkdtemp makes it 0700 and ours, as the runtime folder must be.
  if (mkdtemp(path.data()) == nullptr) return;
  m_path = path.data();
  setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
}

CStartupRuntimeFolder::~CStartupRuntimeFolder() {
  if (m_path.empty()) return;
  unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

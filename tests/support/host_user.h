// The user a real host runs as in a test: when the tests run as root, a system user this test
// makes for itself and removes after (XScreenSaver's daemon refuses to start hacks as root, and
// every file such a user leaves is then the test's own, whatever else runs beside it), the tests'
// own user otherwise; commands started as that user in the test's sandbox, and the temporary
// files that user owns. Depends on the harness and POSIX.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace e2e {

class HostUser {
 public:
  // Why hosts cannot run as another user here (as root, no setpriv, useradd or userdel); empty
  // when they can.
  static std::string Missing();

  // As root, makes the user (qrx-e2e-PID-N, no home, no login), first removing those that tests
  // which have ended without their clean-up left; a failure fails the running test.
  HostUser();
  // Removes the user made for the test.
  ~HostUser();
  HostUser(const HostUser&) = delete;
  HostUser& operator=(const HostUser&) = delete;
  uid_t Uid() const { return m_uid; }
  gid_t Gid() const { return m_gid; }
  // Hands the sandbox's home and runtime folder to the user.
  bool Take(const Sandbox& sandbox) const;
  // The command (found on PATH, or a path) as the user in the sandbox's home on the display,
  // with what a desktop session would give it and no more: no session bus (none is started on
  // the side), no Wayland, no host window, our program's trace on.
  ProcessOptions Run(const Sandbox& sandbox, const std::string& display, const std::string& command,
                     std::vector<std::string> args) const;

 private:
  bool m_asRoot = false;
  std::string m_name;  // the user made for the test, as root
  uid_t m_uid = 0;
  gid_t m_gid = 0;
};

// The files the user owns in the places where temporary files go, other file systems mounted
// there and the harness's own folders (sandboxes, captured output, which come and go while tests
// run beside each other) left out.
std::set<std::string> TemporaryFilesOf(uid_t uid, const std::vector<std::filesystem::path>& places);
// Of the files the user owns there now and did not before, those still there once the others have
// gone, waiting up to two seconds: tests run beside each other as the same user, and a program
// another one starts keeps a runtime folder while its toolkit starts.
std::vector<std::string> LeftBehind(uid_t uid, const std::vector<std::filesystem::path>& places,
                                    const std::set<std::string>& before);

}  // namespace e2e

// Debian's xsecurelock as a host for a test: it locks the screen and runs our program as its
// saver on each monitor (XSECURELOCK_SAVER, through its saver_multiplex), with an authentication
// module that needs no PAM and unlocks at the first key (XSECURELOCK_AUTH: a script in the
// sandbox); run as the host user (host_user.h). Depends on the harness.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/host_user.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace e2e {

class XSecureLock {
 public:
  // Why it cannot run here (not installed; as root, no setpriv); empty when it can.
  static std::string Missing();

  // Nothing runs yet. The sandbox outlives the object.
  XSecureLock(const Sandbox& sandbox, std::string display);
  ~XSecureLock();  // ends a lock still held
  XSecureLock(const XSecureLock&) = delete;
  XSecureLock& operator=(const XSecureLock&) = delete;

  uid_t Uid() const { return m_user.Uid(); }
  // Writes the authentication module and hands the sandbox to the host user; the saver (a
  // program in the sandbox's home, copied there before) is then the user's.
  bool Prepare(std::string* why) const;
  // Locks the screen with the saver; xsecurelock's stderr holds the savers' too.
  bool Lock(const std::string& saver, std::string* why);
  ChildProcess& Process() const { return *m_lock; }
  // Ends a lock still held (SIGTERM) and waits for it.
  void Stop();

 private:
  const Sandbox& m_sandbox;
  std::string m_display;
  HostUser m_user;
  std::unique_ptr<ChildProcess> m_lock;
};

}  // namespace e2e

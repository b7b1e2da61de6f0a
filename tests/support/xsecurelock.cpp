/*
 * Puts an authentication script into the sandbox, then runs xsecurelock there as the host user,
 * with saver and script named in its environment. Prepare comes before Lock, which passes the
 * script's path on without checking that it exists.
 */
#include "tests/support/xsecurelock.h"

#include <sys/stat.h>

#include <fstream>

#include "tests/support/timeouts.h"
#include "tests/support/xvfb.h"

namespace e2e {

namespace {

// xsecurelock takes only an authentication module whose file name starts with auth_.
std::string AuthModule(const Sandbox& sandbox) { return sandbox.Home() + "/auth_accept"; }

}  // namespace

std::string XSecureLock::Missing() {
  if (FindOnPath("xsecurelock").empty())
    return "Debian's xsecurelock (apt-get install xsecurelock)";
  return HostUser::Missing();
}

XSecureLock::XSecureLock(const Sandbox& sandbox, std::string display)
    : m_sandbox(sandbox), m_display(std::move(display)) {}

XSecureLock::~XSecureLock() { Stop(); }

bool XSecureLock::Prepare(std::string* why) const {
  const std::string auth = AuthModule(m_sandbox);
  std::ofstream(auth) << "#!/bin/sh\nexit 0\n";
  // chmod also fails when the script could not be created, and Take is then skipped.
  if (chmod(auth.c_str(), 0755) != 0 || !m_user.Take(m_sandbox)) {
    if (why) *why = "cannot prepare the sandbox for user " + std::to_string(m_user.Uid());
    return false;
  }
  return true;
}

// True means that the process started, not that the screen is locked already.
bool XSecureLock::Lock(const std::string& saver, std::string* why) {
  ProcessOptions o = m_user.Run(m_sandbox, m_display, "xsecurelock", {});
  o.env["XSECURELOCK_SAVER"] = saver;
  o.env["XSECURELOCK_AUTH"] = AuthModule(m_sandbox);
  m_lock = ChildProcess::Start(o, why);
  return m_lock != nullptr;
}

void XSecureLock::Stop() {
  if (!m_lock) return;
  // A lock that has already ended gets no signal; its object is just dropped.
  if (m_lock->Running()) {
    m_lock->Terminate();
    m_lock->WaitExit(kExit);
  }
  m_lock.reset();
}

}  // namespace e2e

// Notices a change of the local time zone while the program runs: the TZ variable or the file it
// falls back to (/etc/localtime) replaced or rewritten. The C library reads both once and keeps
// them; this says when to make it read them again (tzset). Depends on the C library only.
#pragma once

#include <sys/types.h>

#include <ctime>

class CZoneWatch {
 public:
  // pszZoneFile: the file that holds the zone when TZ is unset.
  explicit CZoneWatch(const char* pszZoneFile) : m_pszZoneFile(pszZoneFile) {}

  // True at the first call and whenever TZ or the zone file differs from the last call. Allocates
  // nothing: a getenv and a stat.
  bool Changed();

 private:
  const char* m_pszZoneFile;
  bool m_bSeen = false;
  bool m_bTzSet = false;
  char m_szTz[256] = {};  // a longer TZ is compared by its start
  bool m_bFileThere = false;
  dev_t m_dev = 0;
  ino_t m_ino = 0;
  off_t m_size = 0;
  timespec m_mtime{};
};

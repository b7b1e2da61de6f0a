#include "zone_watch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

bool CZoneWatch::Changed() {
  bool changed = !m_bSeen;
  m_bSeen = true;

  const char* tz = std::getenv("TZ");
  if ((tz != nullptr) != m_bTzSet || (tz && std::strncmp(tz, m_szTz, sizeof m_szTz - 1) != 0)) {
    changed = true;
    m_bTzSet = tz != nullptr;
    std::strncpy(m_szTz, tz ? tz : "", sizeof m_szTz - 1);
  }

  // A new zone arrives as a new link or file (another inode) or as the same file rewritten.
  struct stat st {};
  const bool there = stat(m_pszZoneFile, &st) == 0;
  if (there != m_bFileThere ||
      (there && (st.st_dev != m_dev || st.st_ino != m_ino || st.st_size != m_size ||
                 st.st_mtim.tv_sec != m_mtime.tv_sec || st.st_mtim.tv_nsec != m_mtime.tv_nsec))) {
    changed = true;
    m_bFileThere = there;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_size = st.st_size;
    m_mtime = st.st_mtim;
  }
  return changed;
}

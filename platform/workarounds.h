// Workarounds as data: each is named once in its list (the device's in
// platform/d3d9/gl/driver_workarounds.h, the toolkit's in platform/framework/toolkit_workarounds.h),
// with the test that shows it is needed, traced at start, and each can be switched off for a test
// (test switch QRXLOGO_WORKAROUNDS_OFF). Depends on test_switches.h.
#pragma once

#include <cstring>
#include <string>

#include "platform/test_switches.h"

namespace qrx {

struct TWorkaround {
  const char* name;
  // The test (or benchmark) that shows it is needed: it fails with the workaround switched off.
  const char* shownBy;
  // For a workaround that needs the link to keep a stand-in of ours: whether the process uses it.
  // Null: nothing to check.
  bool (*standInKept)() = nullptr;
};

// Whether the named workaround is on: every one is, unless QRXLOGO_WORKAROUNDS_OFF names it in its
// comma-separated list. The places that do one ask once and keep the answer.
inline bool WorkaroundOn(const char* name) {
  const char* off = test_switches::Value(test_switches::kWorkaroundsOff);
  if (off == nullptr) return true;
  const size_t n = std::strlen(name);
  for (const char* p = off; *p != '\0';) {
    const char* end = std::strchr(p, ',');
    const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len == n && std::strncmp(p, name, n) == 0) return false;
    if (end == nullptr) break;
    p = end + 1;
  }
  return true;
}

// One line on a list for the start's trace: each name with "on", "off" (switched off) or, for
// one whose stand-in the link dropped, "NOT IN FORCE: the stand-in is not the process's".
// *faults counts those not in force though on.
template <size_t N>
std::string DescribeWorkarounds(const TWorkaround (&list)[N], int* faults) {
  std::string line;
  for (const TWorkaround& w : list) {
    if (!line.empty()) line += ", ";
    line += w.name;
    if (!WorkaroundOn(w.name)) {
      line += " off";
    } else if (w.standInKept != nullptr && !w.standInKept()) {
      line += " NOT IN FORCE: the stand-in is not the process's";
      ++*faults;
    } else {
      line += " on";
    }
  }
  return line;
}

}  // namespace qrx

// The program's clocks: a millisecond tick counter that wraps at 2^32, the local time with
// milliseconds and the calendar time, with one override that pins all three together for tests.
// Depends on wintypes.h and the C library.
#pragma once

#include <ctime>

#include "platform/wintypes.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Milliseconds from a fixed start, monotonic; wraps from 0xFFFFFFFF to 0.
DWORD timeGetTime();
// The local time now.
void GetLocalTime(SYSTEMTIME* pTime);
// Seconds since the epoch, like time(); also stored through pTime when it is not null.
time_t Time(time_t* pTime);

// (Optional) The test override. While it is set, the three clocks start at the given local time
// and tick count and advance together: in real time, or only through AdvanceFakeClock when frozen.
//
// The real program takes it from the environment at its first clock call (QRXLOGO_FAKE_TIME and
// the rest: platform/test_switches.h).
struct FakeClock {
  SYSTEMTIME stStart;  // wDayOfWeek is ignored (computed)
  DWORD dwStartTicks;
  bool bFrozen;
};
// Sets the override (null restores the real clocks). Returns false for a start time that is not
// a valid local time; the clocks are then unchanged.
bool SetFakeClock(const FakeClock* pClock);
// Moves an overridden clock on by ms (the only way a frozen one moves).
void AdvanceFakeClock(DWORD ms);
// Parses "YYYY-MM-DDTHH:MM:SS[.mmm]"; false on any malformed or out-of-range field.
bool ParseLocalTime(const char* text, SYSTEMTIME* pTime);

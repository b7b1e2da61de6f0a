/*
 * Serves the tick count, the local time and the calendar time from the system's clocks or from one
 * shared override. Each of the three clock calls first makes sure the environment has been read,
 * then, if an override is active, adds its elapsed milliseconds to its start. Local time is then
 * split into fields after a check for a changed time zone.
 */
#include "systime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/framework/zone_watch.h"
#include "platform/test_switches.h"

namespace {

using Clock = std::chrono::steady_clock;

// The elapsed time is nAdvancedMs plus, unless frozen, the real time since realStart; a running
// override can therefore be advanced by hand as well.
struct FakeState {
  bool bActive = false;
  bool bFrozen = false;
  time_t tStart = 0;  // the start's calendar second
  int nStartMs = 0;   // and its milliseconds
  DWORD dwStartTicks = 0;
  Clock::time_point realStart;
  std::int64_t nAdvancedMs = 0;
};

FakeState& Fake() {
  static FakeState state;
  return state;
}

// Set by the first clock call or by SetFakeClock, whichever comes first; the environment is not
// looked at after that.
bool g_bEnvRead = false;

// Interprets the fields as local time; -1 when they do not name one.
time_t LocalToEpoch(const SYSTEMTIME& st) {
  std::tm tm{};
  // mktime normalises tm in place, so the date asked for is kept apart to compare with the result.
  const int year = st.wYear - 1900, month = st.wMonth - 1, day = st.wDay;
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  // Lets the C library decide whether summer time applies at that time.
  tm.tm_isdst = -1;
  time_t t = std::mktime(&tm);
  // mktime rolls 31 February over into March; such a date names no time.
  if (tm.tm_year != year || tm.tm_mon != month || tm.tm_mday != day) return -1;
  return t;
}

bool ApplyFake(const FakeClock& clock) {
  const SYSTEMTIME& st = clock.stStart;
  // LocalToEpoch compares only the date, so the time of day must be in range here: 10:75 would
  // otherwise pass as 11:15.
  if (st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31 || st.wHour > 23 ||
      st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999 || st.wYear < 1970)
    return false;
  time_t t = LocalToEpoch(st);
  if (t == static_cast<time_t>(-1)) return false;
  // The state is written only once the start has proved valid, so a refused one leaves the running
  // clock as it was.
  FakeState& f = Fake();
  f.bActive = true;
  f.bFrozen = clock.bFrozen;
  f.tStart = t;
  f.nStartMs = st.wMilliseconds;
  f.dwStartTicks = clock.dwStartTicks;
  f.realStart = Clock::now();
  f.nAdvancedMs = 0;
  return true;
}

void ReadEnvironmentOnce() {
  if (g_bEnvRead) return;
  // Set before the parsing, so a malformed value is reported once and not at every clock call.
  g_bEnvRead = true;
  namespace sw = qrx::test_switches;
  const char* text = sw::Value(sw::kFakeTime);
  if (!text) return;
  FakeClock clock{};
  if (const char* ticks = sw::Value(sw::kFakeTicks)) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(ticks, &end, 10);
    // strtoull returns its 64-bit maximum on overflow, so an overlong number fails the range check
    // too; 4294967296 is the first value refused. The start count then stays 0, and the fake time
    // still applies.
    if (*end != '\0' || v > 0xFFFFFFFFull) {
      std::fprintf(stderr, "%s=\"%s\" is not a 32-bit count; ignored\n", sw::kFakeTicks, ticks);
    } else {
      clock.dwStartTicks = static_cast<DWORD>(v);
    }
  }
  clock.bFrozen = sw::IsOn(sw::kFakeClockFrozen);
  if (!ParseLocalTime(text, &clock.stStart) || !ApplyFake(clock))
    std::fprintf(stderr, "%s=\"%s\" is not YYYY-MM-DDTHH:MM:SS[.mmm]; ignored\n", sw::kFakeTime,
                 text);
}

// Milliseconds the overridden clock has moved since its start.
std::int64_t FakeElapsedMs() {
  const FakeState& f = Fake();
  std::int64_t ms = f.nAdvancedMs;
  if (!f.bFrozen)
    ms += std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - f.realStart).count();
  return ms;
}

// The overridden local time as epoch seconds plus milliseconds.
void FakeNow(time_t* pSeconds, int* pMs) {
  const FakeState& f = Fake();
  // The start's milliseconds carry into the seconds: a start at .900 with 250 ms elapsed makes
  // 1150, one second on and 150 ms.
  std::int64_t total = static_cast<std::int64_t>(f.nStartMs) + FakeElapsedMs();
  *pSeconds = f.tStart + static_cast<time_t>(total / 1000);
  *pMs = static_cast<int>(total % 1000);
}

// localtime_r keeps the zone it found first: a zone changed while the program runs (TZ, or the
// system's through /etc/localtime) is looked for once in each new second, and then read again.
void FollowZoneChanges(time_t seconds) {
  static CZoneWatch watch("/etc/localtime");
  static time_t lastSecond = -1;
  // Any different second counts, an earlier one too, so the zone is also checked after the clock
  // is set back.
  if (seconds == lastSecond) return;
  lastSecond = seconds;
  if (watch.Changed()) tzset();
}

void FillSystemTime(time_t seconds, int ms, SYSTEMTIME* pTime) {
  FollowZoneChanges(seconds);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  pTime->wYear = static_cast<WORD>(tm.tm_year + 1900);
  pTime->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  pTime->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  pTime->wDay = static_cast<WORD>(tm.tm_mday);
  pTime->wHour = static_cast<WORD>(tm.tm_hour);
  pTime->wMinute = static_cast<WORD>(tm.tm_min);
  pTime->wSecond = static_cast<WORD>(tm.tm_sec);
  pTime->wMilliseconds = static_cast<WORD>(ms);
}

}  // namespace

DWORD timeGetTime() {
  ReadEnvironmentOnce();
  // Summed in 64 bits and cut to 32, so the override wraps as the real counter does: start
  // 0xFFFFFF00 plus 512 ms gives 0x100.
  if (Fake().bActive)
    return static_cast<DWORD>(Fake().dwStartTicks + static_cast<std::uint64_t>(FakeElapsedMs()));
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  // The low 32 bits wrap about every 49.7 days; an interval across the wrap comes out right only
  // by unsigned subtraction.
  return static_cast<DWORD>(ms);
}

void GetLocalTime(SYSTEMTIME* pTime) {
  if (!pTime) return;
  ReadEnvironmentOnce();
  time_t seconds;
  int ms;
  if (Fake().bActive) {
    FakeNow(&seconds, &ms);
  } else {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    seconds = ts.tv_sec;
    ms = static_cast<int>(ts.tv_nsec / 1000000);
  }
  FillSystemTime(seconds, ms, pTime);
}

time_t Time(time_t* pTime) {
  ReadEnvironmentOnce();
  time_t seconds;
  if (Fake().bActive) {
    int ms;
    FakeNow(&seconds, &ms);
  } else {
    seconds = std::time(nullptr);
  }
  if (pTime) *pTime = seconds;
  return seconds;
}

bool SetFakeClock(const FakeClock* pClock) {
  g_bEnvRead = true;  // an explicit setting wins over the environment
  if (!pClock) {
    // Clears the start and the advance along with the active flag; the environment stays marked as
    // read, so its override does not come back.
    Fake() = FakeState{};
    return true;
  }
  return ApplyFake(*pClock);
}

void AdvanceFakeClock(DWORD ms) {
  // The advance adds up in 64 bits, so the calendar time keeps moving forward where the tick count
  // wraps.
  if (Fake().bActive) Fake().nAdvancedMs += ms;
}

bool ParseLocalTime(const char* text, SYSTEMTIME* pTime) {
  if (!text || !pTime) return false;
  unsigned y, mo, d, h, mi, s, ms = 0;
  int used = 0;
  // %n is not counted in the result, so six means every field was read. The widths are only
  // maximums; the length of 19 refuses short fields, as 2024-1-05T10:00:00 has 18 characters.
  if (std::sscanf(text, "%4u-%2u-%2uT%2u:%2u:%2u%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      used != 19)
    return false;
  const char* rest = text + used;
  if (*rest == '.') {
    int more = 0;
    // The point and exactly three digits make 4, so ".5" is refused and not read as 5 ms.
    if (std::sscanf(rest, ".%3u%n", &ms, &more) != 1 || more != 4) return false;
    rest += more;
  }
  if (*rest != '\0') return false;
  // Only ranges are checked: 2023-02-31 parses here, and LocalToEpoch refuses it when the clock is
  // set.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
  *pTime = SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), 0,
                      static_cast<WORD>(d), static_cast<WORD>(h),  static_cast<WORD>(mi),
                      static_cast<WORD>(s), static_cast<WORD>(ms)};
  return true;
}

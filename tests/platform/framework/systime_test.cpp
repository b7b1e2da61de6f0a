// Clocks: the override pins the tick count, the local time and the calendar time together; the
// tick count wraps in 32 bits; the environment form works in a fresh process.
#include "platform/framework/systime.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/framework/zone_watch.h"
#include "tests/support/process.h"

namespace {

// The zero is the day of the week, which SYSTEMTIME keeps between month and day. Callers need not
// know it, as the clock works it out from the date.
SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
  return SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
}

// Converts a local time to calendar time in the process's own zone, so the expected values hold
// wherever the tests run. struct tm counts years from 1900 and months from 0; tm_isdst of -1 lets
// mktime() decide whether summer time applies.
time_t LocalEpoch(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class FakeClockTest : public ::testing::Test {
 protected:
  // The override is shared by the whole process, so it is lifted after each test, also when an
  // assertion ended the test early.
  void TearDown() override { SetFakeClock(nullptr); }
};

TEST_F(FakeClockTest, PinsAllThreeClocksAndMovesThemTogether) {
  // The fields are the local start time, the starting tick count and whether the clock is frozen.
  // A frozen clock moves only through AdvanceFakeClock(), which makes exact comparisons possible.
  const FakeClock clock{At(2026, 12, 15, 15, 30, 0, 250), 1000, true};
  ASSERT_TRUE(SetFakeClock(&clock));
  SYSTEMTIME st;
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 2026);
  EXPECT_EQ(st.wMonth, 12);
  EXPECT_EQ(st.wDay, 15);
  EXPECT_EQ(st.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(st.wHour, 15);
  EXPECT_EQ(st.wMinute, 30);
  EXPECT_EQ(st.wSecond, 0);
  EXPECT_EQ(st.wMilliseconds, 250);
  EXPECT_EQ(timeGetTime(), 1000u);
  const time_t start = LocalEpoch(2026, 12, 15, 15, 30, 0);
  time_t stored = 0;
  EXPECT_EQ(Time(&stored), start);
  EXPECT_EQ(stored, start);

  // 1.8 s later: 15:30:02.050 local, two calendar seconds on, 1800 ticks on.
  AdvanceFakeClock(1800);
  GetLocalTime(&st);
  EXPECT_EQ(st.wSecond, 2);
  EXPECT_EQ(st.wMilliseconds, 50);
  EXPECT_EQ(Time(nullptr), start + 2);
  EXPECT_EQ(timeGetTime(), 2800u);
}

TEST_F(FakeClockTest, MidnightRollsTheDateOver) {
  const FakeClock clock{At(2026, 12, 31, 23, 59, 59, 900), 0, true};
  ASSERT_TRUE(SetFakeClock(&clock));
  // 200 ms from 23:59:59.900 is 100 ms past midnight, which must carry through second, minute,
  // hour, day, month and year.
  AdvanceFakeClock(200);
  SYSTEMTIME st;
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 2027);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wHour, 0);
  EXPECT_EQ(st.wMilliseconds, 100);
}

TEST_F(FakeClockTest, TickCountWrapsIn32Bits) {
  const FakeClock clock{At(2026, 1, 1, 0, 0, 0, 0), 0xFFFFFF00u, true};
  ASSERT_TRUE(SetFakeClock(&clock));
  // 0xFFFFFF00 + 0xFF is the largest count; 0x101 more passes zero and ends at 0x100. In all 0x200
  // ticks go by, which the unsigned subtraction below gives back.
  AdvanceFakeClock(0xFF);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFFu);
  AdvanceFakeClock(0x101);
  EXPECT_EQ(timeGetTime(), 0x100u);
  // The difference of two readings across the wrap is still the elapsed time.
  EXPECT_EQ(timeGetTime() - 0xFFFFFF00u, 0x200u);
}

TEST_F(FakeClockTest, RunningOverrideKeepsTicksAndLocalTimeInStep) {
  const FakeClock clock{At(2026, 12, 15, 15, 30, 0, 0), 5000, false};
  ASSERT_TRUE(SetFakeClock(&clock));
  // This clock runs, so no exact value can be expected. The local time is read between two tick
  // readings, and its distance from 15:30 must lie between theirs from 5000: with ticks of 5003
  // and 5004, 3 or 4 ms.
  const DWORD before = timeGetTime();
  SYSTEMTIME st;
  GetLocalTime(&st);
  const DWORD after = timeGetTime();
  const DWORD localElapsed = (st.wMinute - 30) * 60000u + st.wSecond * 1000u + st.wMilliseconds;
  EXPECT_GE(localElapsed, before - 5000);
  EXPECT_LE(localElapsed, after - 5000);
}

TEST_F(FakeClockTest, InvalidStartTimesAreRefusedAndChangeNothing) {
  // In turn: a day the month lacks, a month past 12, an hour past 23, a millisecond past 999 and a
  // year before 1970.
  const SYSTEMTIME bad[] = {At(2026, 2, 31, 0, 0, 0, 0), At(2026, 13, 1, 0, 0, 0, 0),
                            At(2026, 1, 1, 24, 0, 0, 0), At(2026, 1, 1, 0, 0, 0, 1000),
                            At(1969, 12, 31, 0, 0, 0, 0)};
  const FakeClock good{At(2026, 6, 1, 12, 0, 0, 0), 77, true};
  ASSERT_TRUE(SetFakeClock(&good));
  for (const SYSTEMTIME& st : bad) {
    const FakeClock clock{st, 1, true};
    EXPECT_FALSE(SetFakeClock(&clock)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
  }
  // The earlier override is still in force: a refused start neither replaces nor lifts it.
  EXPECT_EQ(timeGetTime(), 77u);
}

TEST(ParseLocalTime, AcceptsTheOverrideFormatOnly) {
  // Seconds are required, and a fraction may be left out but must otherwise have exactly three
  // digits, so ".5" and ".0001" are both refused. A zone suffix is refused too, as the time is
  // local. For refused texts the hour and ms columns are not looked at.
  const struct {
    const char* text;
    bool ok;
    WORD hour, ms;
  } cases[] = {
      {"2026-12-15T15:30:00.000", true, 15, 0},
      {"2026-12-15T15:30:00.5", false, 0, 0},
      {"2026-12-15T15:30:00.123", true, 15, 123},
      {"2026-12-15T07:30:00", true, 7, 0},
      {"2026-12-15 15:30:00", false, 0, 0},
      {"2026-12-15T15:30", false, 0, 0},
      {"2026-12-15T15:30:00Z", false, 0, 0},
      {"2026-12-15T15:30:00.0001", false, 0, 0},
      {"2026-00-15T15:30:00", false, 0, 0},
      {"2026-12-15T15:60:00", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SYSTEMTIME st{};
    EXPECT_EQ(ParseLocalTime(c.text, &st), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(st.wHour, c.hour) << c.text;
      EXPECT_EQ(st.wMilliseconds, c.ms) << c.text;
    }
  }
  EXPECT_FALSE(ParseLocalTime(nullptr, nullptr));
}

e2e::RunResult RunClocks(std::map<std::string, std::string> env) {
  e2e::ProcessOptions options;
  options.path = FRAMEWORK_PROBE;
  options.args = {"clocks"};
  options.env = std::move(env);
  // Set last, so it wins over a TZ from the caller. With UTC the calendar time printed by the
  // probe does not depend on the machine's zone.
  options.env["TZ"] = "UTC";
  return e2e::RunProgram(options, std::chrono::milliseconds(10000));
}

TEST(FakeClockEnvironment, PinsTheClocksOfAFreshProcess) {
  const e2e::RunResult r = RunClocks(
      {{"QRXLOGO_FAKE_TIME", "2026-12-15T15:30:00.000"}, {"QRXLOGO_FAKE_TICKS", "4294967000"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  unsigned ticks = 0;
  char local[32] = {};
  long long t = 0;
  // The width of 31 leaves room for the null in local[32]. %s stops at the space before "time=",
  // so the whole local time lands in one field.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "ticks=%u local=%31s time=%lld", &ticks, local, &t), 3)
      << r.out;
  // The first 19 characters end at the seconds; the milliseconds are left out because this clock
  // runs on. The frozen test below compares 23 and so includes them.
  EXPECT_EQ(std::string(local).substr(0, 19), "2026-12-15T15:30:00");
  EXPECT_EQ(t, 1797348600);       // 2026-12-15 15:30:00 UTC
  EXPECT_GE(ticks, 4294967000u);  // a few ms at most have passed; no wrap yet
}

// A frozen clock holds a moving picture still, e.g. the opening's first frame for a screenshot.
TEST(FakeClockEnvironment, FrozenClocksStayAtTheirStart) {
  const e2e::RunResult r = RunClocks({{"QRXLOGO_FAKE_TIME", "2026-12-15T15:30:00.250"},
                                      {"QRXLOGO_FAKE_TICKS", "1000"},
                                      {"QRXLOGO_FAKE_CLOCK_FROZEN", "1"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  unsigned ticks = 0;
  char local[32] = {};
  ASSERT_EQ(std::sscanf(r.out.c_str(), "ticks=%u local=%31s", &ticks, local), 2) << r.out;
  EXPECT_EQ(ticks, 1000u);
  EXPECT_EQ(std::string(local).substr(0, 23), "2026-12-15T15:30:00.250");
}

TEST(FakeClockEnvironment, MalformedValueIsReportedAndTheRealClocksRun) {
  const e2e::RunResult r = RunClocks({{"QRXLOGO_FAKE_TIME", "yesterday"}});
  // A bad value is no reason to stop: the probe still exits with 0 and names the variable on its
  // error output.
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("QRXLOGO_FAKE_TIME"), std::string::npos) << r.err;
  long long t = 0;
  ASSERT_NE(r.out.find("time="), std::string::npos);
  t = std::stoll(r.out.substr(r.out.find("time=") + 5));
  // 1700000000 falls in November 2023, so a real clock is past it, while an unset or zero time is
  // not.
  EXPECT_GT(t, 1700000000);
  EXPECT_NE(t, 1797348600);
}

// ---- Time zone changes while the program runs

// Sets TZ for a test and gives the process its own zone back afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The optional keeps an unset TZ apart from an empty one, which the C library treats as UTC.
    if (const char* tz = std::getenv("TZ")) m_saved = tz;
  }
  void TearDown() override {
    if (m_saved)
      setenv("TZ", m_saved->c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library take up the restored zone now, so that the test's zone does not linger
    // in later tests.
    tzset();
    SetFakeClock(nullptr);
  }
  std::optional<std::string> m_saved;
};

TEST_F(ZoneTest, LocalTimeFollowsTzChangedBetweenCalls) {
  // Only the C library's own rules: no zone files needed.
  setenv("TZ", "UTC0", 1);
  const FakeClock clock{At(2026, 6, 1, 12, 0, 0, 0), 0, true};
  ASSERT_TRUE(SetFakeClock(&clock));
  SYSTEMTIME st;
  GetLocalTime(&st);
  ASSERT_EQ(st.wHour, 12);
  // In a TZ rule the number is what must be added to local time to reach UTC, so its sign is the
  // reverse of the name's: "<+03>-3" lies three hours east. The fake clock keeps the moment fixed
  // at noon UTC on 1 June, and the zone alone moves the reading: 12 + 3 is 15, 12 - 11 is 1, and
  // 12 + 14 is 26, or 2 o'clock on the 2nd.
  const struct {
    const char* tz;
    WORD wHour, wDay;
  } cases[] = {
      {"<+03>-3", 15, 1},
      {"<-11>11", 1, 1},
      {"<+14>-14", 2, 2},  // past midnight: the date follows
      {"UTC0", 12, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);
    AdvanceFakeClock(1000);  // the next second, as the next frames see it
    GetLocalTime(&st);
    EXPECT_EQ(st.wHour, c.wHour);
    EXPECT_EQ(st.wDay, c.wDay);
  }
}

TEST_F(ZoneTest, WatchSeesTzAndTheZoneFileChange) {
  char dir[] = "/tmp/qrx-zone-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/localtime";
  const std::string other = std::string(dir) + "/other";
  auto write = [](const std::string& path, const char* text) { std::ofstream(path) << text; };
  write(file, "zone A");
  unsetenv("TZ");

  // The watch is given a file of the test's own, so the system's zone file is not touched.
  // Changed() compares with what the call before it saw; the first call has nothing to compare
  // with and reports a change.
  CZoneWatch watch(file.c_str());
  EXPECT_TRUE(watch.Changed()) << "the first look";
  EXPECT_FALSE(watch.Changed());
  // The steps build on one another and must keep their order, as each is judged against the state
  // the one before it left. Setting TZ to the value it already has is no change, and a missing
  // file counts as a change only once. "zone BB" is a byte longer than "zone A", so the size
  // differs as well as the time.
  const struct {
    const char* what;
    std::function<void()> change;
    bool changed;
  } steps[] = {
      {"nothing", [] {}, false},
      {"TZ set", [] { setenv("TZ", "UTC0", 1); }, true},
      {"TZ the same", [] { setenv("TZ", "UTC0", 1); }, false},
      {"TZ changed", [] { setenv("TZ", "<+03>-3", 1); }, true},
      {"TZ unset", [] { unsetenv("TZ"); }, true},
      {"file rewritten", [&] { write(file, "zone BB"); }, true},
      {"file replaced",
       [&] {
         write(other, "zone CC");
         // rename() puts a different file under the watched name in one step. Its text is as long
         // as the old one, so the size does not give the change away.
         rename(other.c_str(), file.c_str());
       },
       true},
      {"file removed", [&] { unlink(file.c_str()); }, true},
      {"still none", [] {}, false},
      {"file back", [&] { write(file, "zone A"); }, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(watch.Changed(), s.changed);
  }
  // The last step wrote the file again, and rmdir() removes only an empty folder. The other file
  // is already gone, as the rename moved it.
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace

// Clocks: the override pins the tick count, the local time and the calendar time together; the
// tick count wraps in 32 bits; the environment form works in a fresh process.
#include "platform/framework/systime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/harness/process.h"

namespace {

SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
  return SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
}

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
  void TearDown() override { SetFakeClock(nullptr); }
};

TEST_F(FakeClockTest, PinsAllThreeClocksAndMovesThemTogether) {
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
  const DWORD before = timeGetTime();
  SYSTEMTIME st;
  GetLocalTime(&st);
  const DWORD after = timeGetTime();
  const DWORD localElapsed = (st.wMinute - 30) * 60000u + st.wSecond * 1000u + st.wMilliseconds;
  EXPECT_GE(localElapsed, before - 5000);
  EXPECT_LE(localElapsed, after - 5000);
}

TEST_F(FakeClockTest, InvalidStartTimesAreRefusedAndChangeNothing) {
  const SYSTEMTIME bad[] = {At(2026, 2, 31, 0, 0, 0, 0), At(2026, 13, 1, 0, 0, 0, 0),
                            At(2026, 1, 1, 24, 0, 0, 0), At(2026, 1, 1, 0, 0, 0, 1000),
                            At(1969, 12, 31, 0, 0, 0, 0)};
  const FakeClock good{At(2026, 6, 1, 12, 0, 0, 0), 77, true};
  ASSERT_TRUE(SetFakeClock(&good));
  for (const SYSTEMTIME& st : bad) {
    const FakeClock clock{st, 1, true};
    EXPECT_FALSE(SetFakeClock(&clock)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
  }
  EXPECT_EQ(timeGetTime(), 77u);
}

TEST(ParseLocalTime, AcceptsTheOverrideFormatOnly) {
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
  ASSERT_EQ(std::sscanf(r.out.c_str(), "ticks=%u local=%31s time=%lld", &ticks, local, &t), 3)
      << r.out;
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
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("QRXLOGO_FAKE_TIME"), std::string::npos) << r.err;
  long long t = 0;
  ASSERT_NE(r.out.find("time="), std::string::npos);
  t = std::stoll(r.out.substr(r.out.find("time=") + 5));
  EXPECT_GT(t, 1700000000);
  EXPECT_NE(t, 1797348600);
}

}  // namespace

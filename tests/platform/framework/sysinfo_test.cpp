// System facts: the program's real path with Windows truncation rules, the program name taken
// from it, and the primary screen's size.
#include "platform/framework/sysinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/platform/framework/gui_fixture.h"

namespace {

// With a null buffer realpath() allocates the result, which the caller must free, so it is copied
// into a string first.
std::string RealExe() {
  char* p = realpath("/proc/self/exe", nullptr);
  std::string s = p;
  std::free(p);
  return s;
}

TEST(ModuleFileName, CopiesThePathOrTruncatesItAsWindowsDoes) {
  const std::string exe = RealExe();
  const DWORD len = static_cast<DWORD>(exe.size());
  // The size counts the terminating null. At len + 1 the path just fits and its length is
  // returned; at len the last character is lost and the size itself comes back. A size of 5 gives
  // four characters, a null and the result 5.
  const struct {
    DWORD size;
    DWORD result;
    std::string text;
  } cases[] = {
      {len + 10, len, exe},     {len + 1, len, exe}, {len, len, exe.substr(0, len - 1)},
      {5, 5, exe.substr(0, 4)}, {1, 1, ""},
  };
  for (const auto& c : cases) {
    char buf[PATH_MAX];
    // The filler makes a missing terminator visible, since the string would then run on into the
    // x's.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, c.size), c.result) << c.size;
    EXPECT_EQ(std::string(buf), c.text) << c.size;
  }
  char buf[8] = "keep";
  // With no room even for a null, nothing may be written.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 0), 0u);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<void*>(1), buf, sizeof buf), 0u);
}

TEST(ModuleFileName, ResolvesSymbolicLinksAndNamesTheProgramAfterTheRealFile) {
  e2e::Sandbox sandbox;
  const std::string link = sandbox.Home() + "/QRX Logo.scr";
  std::filesystem::create_symlink(FRAMEWORK_PROBE, link);
  e2e::ProcessOptions options;
  options.path = link;
  options.args = {"module"};
  const e2e::RunResult r = e2e::RunProgram(options, std::chrono::milliseconds(10000));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  char* real = realpath(FRAMEWORK_PROBE, nullptr);
  // The name comes from the resolved file: the link's "QRX Logo" must not appear.
  EXPECT_EQ(r.out, std::string(real) + "\nframework_probe\n");
  std::free(real);
}

TEST(SystemMetrics, PrimaryScreenSizeInDevicePixels) {
  REQUIRE_GUI();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  // Indices other than the two screen sizes give 0.
  EXPECT_EQ(GetSystemMetrics(2), 0);
  EXPECT_EQ(GetSystemMetrics(-1), 0);
}

}  // namespace

// Workarounds as data: the test switch turns off exactly the ones it names, and the stand-in the
// toolkit's list needs is the one this executable uses (as in the program, whose own check runs
// at start: the qrxlogo_workarounds test).
#include "platform/workarounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/framework/toolkit_workarounds.h"

namespace {

TEST(Workarounds, TheSwitchTurnsOffExactlyTheNamedOnes) {
  const char* saved = std::getenv(qrx::test_switches::kWorkaroundsOff);
  const std::string before = saved ? saved : "";
  const struct {
    const char* off;  // null: unset
    bool foreignParentOn, runtimeFolderOn;
  } cases[] = {
      {nullptr, true, true},
      {"", true, true},
      {"qt-foreign-parent", false, true},
      {"qt-runtime-folder,qt-foreign-parent", false, false},
      {"qt-foreign", true, true},               // a name, not a prefix
      {"qt-foreign-parent-x", true, true},      // nor a longer one
      {",qt-runtime-folder,", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off ? c.off : "(unset)");
    if (c.off)
      setenv(qrx::test_switches::kWorkaroundsOff, c.off, 1);
    else
      unsetenv(qrx::test_switches::kWorkaroundsOff);
    EXPECT_EQ(qrx::WorkaroundOn(kQtForeignParent), c.foreignParentOn);
    EXPECT_EQ(qrx::WorkaroundOn(kQtRuntimeFolder), c.runtimeFolderOn);
  }
  if (saved)
    setenv(qrx::test_switches::kWorkaroundsOff, before.c_str(), 1);
  else
    unsetenv(qrx::test_switches::kWorkaroundsOff);
}

TEST(Workarounds, EveryToolkitWorkaroundNamesItsTestAndItsStandInIsKept) {
  int faults = 0;
  const std::string line = qrx::DescribeWorkarounds(kToolkitWorkarounds, &faults);
  EXPECT_EQ(faults, 0) << line;
  for (const qrx::TWorkaround& w : kToolkitWorkarounds) {
    EXPECT_NE(line.find(std::string(w.name) + " on"), std::string::npos) << line;
    EXPECT_NE(w.shownBy, nullptr);
  }
  EXPECT_TRUE(SendEventStandInKept()) << "the link dropped the framework's xcb_send_event";
}

}  // namespace

// The options table walked: what a stored or given value means for each option, and the
// application's load and store through a real settings file, out-of-range colours included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Saver/Options.h"
#include "Saver/SaverApp.h"

namespace {

TEST(Options, AFreshValueHoldsEveryDefault) {
  const COptions options;
  for (const OptionInfo* option : kOptions) {
    SCOPED_TRACE(option->entry);
    EXPECT_EQ(OptionValue(options, *option), option->defaultValue);
  }
  EXPECT_EQ(options.m_rgbBackground, 0x666666u);
  EXPECT_TRUE(options.m_bEndWithEffect);
  EXPECT_FALSE(options.m_bPendulous);
  EXPECT_FALSE(options.m_bRound);
}

// A colour is its low 24 bits, so what is stored again is in range; a switch is 1 or 0.
TEST(Options, AValueMeansWhatItShowsAndIsStoredInRange) {
  const struct {
    const OptionInfo* option;
    UINT given, stored;
  } cases[] = {
      {&kOptBackgroundColor, 0x666666, 0x666666},
      {&kOptBackgroundColor, 0xFFFFFFFF, 0xFFFFFF},  // -1: white
      {&kOptBackgroundColor, 16777216, 0},           // one past white: black
      {&kOptBackgroundColor, 0x80336699, 0x336699},
      {&kOptEndWithEffect, 0, 0},
      {&kOptEndWithEffect, 5, 1},
      {&kOptPendulous, 0xFFFFFFFF, 1},
      {&kOptPendulous, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option->entry) + "=" + std::to_string(c.given));
    COptions options;
    SetOptionValue(options, *c.option, c.given);
    EXPECT_EQ(OptionValue(options, *c.option), c.stored);
  }
}

class OptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("qrx_options_" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadHome_ = old != nullptr;
    if (old) oldHome_ = old;
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_)
      setenv("XDG_CONFIG_HOME", oldHome_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home_);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path home_;
  bool hadHome_ = false;
  std::string oldHome_;
};

// What the dialog's OK writes after a start with such a file: the colour that showed, in range.
TEST_F(OptionsFile, OutOfRangeColoursAreReadAsTheyShowAndWrittenBackInRange) {
  const struct {
    const char* file;
    const char* stored;
  } cases[] = {
      {"[Options]\nBackgroundColor=-1\nEndWithEffect=5\nPendulous=1\n",
       "[Options]\nBackgroundColor=16777215\nEndWithEffect=1\nPendulous=1\n"},
      {"[Options]\nBackgroundColor=16777216\n",
       "[Options]\nBackgroundColor=0\nEndWithEffect=1\nPendulous=0\n"},
      {"[Options]\nBackgroundColor=4294967295\nPendulous=0\n",
       "[Options]\nBackgroundColor=16777215\nEndWithEffect=1\nPendulous=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CSaverApp app;
    // The settings file's place holds from the start, not only once the options are read.
    const std::string path = app.GetProfileFilePath();
    EXPECT_EQ(path.rfind((home_ / "Veltran/Screen Saver QRX Logo/").string(), 0), 0u) << path;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << c.file;
    app.LoadOptions();
    ASSERT_TRUE(app.StoreOptions(app.m_options));
    EXPECT_EQ(Read(path), c.stored);
  }
}

// A flag holds for the run it is given to and reaches the windows made in it; only the options
// with a settings entry are ever written, so -round never is.
TEST_F(OptionsFile, FlagsHoldForTheRunReachItsWindowsAndOnlyStoredOptionsAreWritten) {
  CSaverApp app;
  const std::string path = app.GetProfileFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "[Options]\nBackgroundColor=3368601\nPendulous=0\nRound=1\n";
  COptionOverrides overrides;
  overrides.Set(kOptPendulous, 1);
  overrides.Set(kOptRound, 1);
  app.LoadOptions(overrides);
  EXPECT_EQ(app.m_options.m_rgbBackground, 3368601u);
  EXPECT_TRUE(app.m_options.m_bPendulous);
  EXPECT_TRUE(app.m_options.m_bRound);
  const TRenderOptions render = app.RenderOptions();
  EXPECT_EQ(render.rgbBackground, 3368601u);
  EXPECT_TRUE(render.bPendulous);
  EXPECT_TRUE(render.bRound);

  // A Round value in the file is none of the program's: without the flag the clock is not round.
  app.LoadOptions();
  EXPECT_FALSE(app.m_options.m_bRound);
  app.m_options.m_bRound = TRUE;
  ASSERT_TRUE(app.StoreOptions(app.m_options));
  EXPECT_EQ(Read(path), "[Options]\nBackgroundColor=3368601\nEndWithEffect=1\nPendulous=0\n");
}

}  // namespace

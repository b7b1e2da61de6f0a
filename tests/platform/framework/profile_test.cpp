// Stored options: the INI file's place and content, round trips, and defaults for every kind of
// missing, unreadable or corrupt settings.
#include "platform/framework/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/framework/app.h"
#include "tests/e2e/harness/sandbox.h"

namespace {

constexpr char kKey[] = "Veltran\\Screen Saver QRX Logo";
constexpr char kFile[] = "Veltran/Screen Saver QRX Logo/qrxtest.ini";

// Points XDG_CONFIG_HOME at a private folder for the test and restores it afterwards.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfig_ = old, hadConfig_ = true;
    setenv("XDG_CONFIG_HOME", sandbox_.ConfigHome().c_str(), 1);
    app_.SetRegistryKey(kKey);
  }
  void TearDown() override {
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  e2e::Sandbox sandbox_;
  CWinApp app_{"qrxtest"};
  std::string oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(ProfileTest, FileLivesUnderTheRegistryKeyNamedForTheProgram) {
  EXPECT_EQ(app_.GetProfileFilePath(), sandbox_.ConfigHome() + "/" + kFile);
  EXPECT_STREQ(app_.m_pszAppName, "qrxtest");
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheOptionsSection) {
  EXPECT_TRUE(app_.WriteProfileInt("Options", "BackgroundColor", 0x336699));
  EXPECT_TRUE(app_.WriteProfileInt("Options", "EndWithEffect", 0));
  EXPECT_TRUE(app_.WriteProfileInt("Options", "Pendulous", -1));
  EXPECT_EQ(app_.GetProfileInt("Options", "BackgroundColor", 6710886), 0x336699u);
  EXPECT_EQ(app_.GetProfileInt("Options", "EndWithEffect", 1), 0u);
  EXPECT_EQ(app_.GetProfileInt("Options", "Pendulous", 0), 0xFFFFFFFFu);
  EXPECT_EQ(app_.GetProfileInt("Options", "Missing", 42), 42u);
  EXPECT_EQ(app_.GetProfileInt("Other", "BackgroundColor", 7), 7u);
  EXPECT_EQ(sandbox_.ReadConfigFile(kFile),
            "[Options]\nBackgroundColor=3368601\nEndWithEffect=0\nPendulous=4294967295\n");
}

TEST_F(ProfileTest, WritingKeepsEveryOtherValue) {
  ASSERT_TRUE(sandbox_.WriteConfigFile(kFile, "[Options]\nPendulous=1\n\n[Extra]\nNote=7\n"));
  EXPECT_TRUE(app_.WriteProfileInt("Options", "EndWithEffect", 0));
  EXPECT_EQ(app_.GetProfileInt("Options", "Pendulous", 0), 1u);
  EXPECT_EQ(app_.GetProfileInt("Extra", "Note", 0), 7u);
  EXPECT_EQ(app_.GetProfileInt("Options", "EndWithEffect", 1), 0u);
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndReadingCreatesNothing) {
  EXPECT_EQ(app_.GetProfileInt("Options", "BackgroundColor", 6710886), 6710886u);
  EXPECT_FALSE(std::filesystem::exists(app_.GetProfileFilePath()));
}

TEST_F(ProfileTest, CorruptSettingsGiveTheDefaultAndStayAsTheyWere) {
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"binary garbage", std::string("\x00\xff\xfe[\x01\x02=\x03\n\x80", 10)},
      {"unclosed section", "[Options\nBackgroundColor=5\n"},
      {"not a number", "[Options]\nBackgroundColor=grey\n"},
      {"trailing junk", "[Options]\nBackgroundColor=5x\n"},
      {"beyond 32 bits", "[Options]\nBackgroundColor=4294967296\n"},
      {"below 32 bits", "[Options]\nBackgroundColor=-2147483649\n"},
      {"empty value", "[Options]\nBackgroundColor=\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sandbox_.WriteConfigFile(kFile, c.contents));
    EXPECT_EQ(app_.GetProfileInt("Options", "BackgroundColor", 6710886), 6710886u) << c.name;
    EXPECT_EQ(sandbox_.ReadConfigFile(kFile), c.contents) << c.name << " was rewritten";
  }
}

TEST_F(ProfileTest, UnreadableSettingsGiveTheDefault) {
  // A folder in the file's place cannot be read as a file, even by root.
  std::filesystem::create_directories(app_.GetProfileFilePath());
  EXPECT_EQ(app_.GetProfileInt("Options", "EndWithEffect", 1), 1u);
  EXPECT_FALSE(app_.WriteProfileInt("Options", "EndWithEffect", 0));
}

TEST(ProfilePath, ConfigHomeFallsBackToHomeWhenTheVariableIsUnsetOrRelative) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone", 1);
  const struct {
    const char* xdg;  // null: unset
    const char* expected;
  } cases[] = {{nullptr, "/home/someone/.config"},
               {"relative/dir", "/home/someone/.config"},
               {"", "/home/someone/.config"},
               {"/srv/conf", "/srv/conf"}};
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConfigHome(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  EXPECT_EQ(ProfileFilePath("A\\B", "prog"), "/srv/conf/A/B/prog.ini");
  setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

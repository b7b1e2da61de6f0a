// Stored options: the INI file's place and content, round trips, defaults for every kind of
// missing, unreadable or corrupt settings, and a store that is all or nothing and never writes
// through what is not a settings file.
#include "platform/framework/profile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/app.h"
#include "tests/support/sandbox.h"

namespace {

// The backslash separates levels of the key; in kFile each level is a folder.
constexpr char kKey[] = "Veltran\\Screen Saver QRX Logo";
constexpr char kFile[] = "Veltran/Screen Saver QRX Logo/qrxtest.ini";
// Between them the values cover a plain number, a zero and the largest 32-bit number. kStored is
// the exact text expected for them, in decimal: 0x336699 is 3368601 and 0xFFFFFFFF is 4294967295,
// not -1.
constexpr ProfileValue kValues[] = {
    {"BackgroundColor", 0x336699}, {"EndWithEffect", 0}, {"Pendulous", 0xFFFFFFFF}};
constexpr char kStored[] =
    "[Options]\nBackgroundColor=3368601\nEndWithEffect=0\nPendulous=4294967295\n";

namespace fs = std::filesystem;

bool MakeFifo(const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }

// The null device's numbers, in the test's own folder; only root may make it.
bool MakeNullDevice(const fs::path& p) {
  return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool MakeSocket(const fs::path& p) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Closing the descriptor does not remove the name that bind() made, so the socket stays in the
  // folder for the test.
  if (fd >= 0) close(fd);
  return made;
}

// The error_code form reports failure by its result and does not throw. The target need not exist,
// which lets a link point to itself.
bool Link(const fs::path& target, const fs::path& at) {
  std::error_code ec;
  fs::create_symlink(target, at, ec);
  return !ec;
}

// Points XDG_CONFIG_HOME at a private folder for the test and restores it afterwards.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv() below may invalidate the pointer. hadConfig_ tells
    // an unset variable from an empty one, so that TearDown can restore either.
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
  // The name given here becomes the INI file's base name, qrxtest.ini.
  CWinApp app_{"qrxtest"};
  std::string oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(ProfileTest, FileLivesUnderTheRegistryKeyNamedForTheProgram) {
  EXPECT_EQ(app_.GetProfileFilePath(), sandbox_.ConfigHome() + "/" + kFile);
  EXPECT_STREQ(app_.m_pszAppName, "qrxtest");
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheOptionsSection) {
  EXPECT_TRUE(app_.WriteProfileSection("Options", kValues));
  // Each default differs from the stored value, so a read that fell back to it would show. The
  // last two reads ask for a missing name and a missing section, where the default is the right
  // answer.
  EXPECT_EQ(app_.GetProfileInt("Options", "BackgroundColor", 6710886), 0x336699u);
  EXPECT_EQ(app_.GetProfileInt("Options", "EndWithEffect", 1), 0u);
  EXPECT_EQ(app_.GetProfileInt("Options", "Pendulous", 0), 0xFFFFFFFFu);
  EXPECT_EQ(app_.GetProfileInt("Options", "Missing", 42), 42u);
  EXPECT_EQ(app_.GetProfileInt("Other", "BackgroundColor", 7), 7u);
  EXPECT_EQ(sandbox_.ReadConfigFile(kFile), kStored);
}

// The file is the program's own: what else it held, readable or damaged, is not carried on.
TEST_F(ProfileTest, StoringReplacesTheWholeFile) {
  std::string random(65536, '\0');
  // The bytes look random but are the same on every run, so a failure can be repeated: index 0
  // gives 0x00 and index 1 gives 0xBB, the low eight bits of the shifted product.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"other values", "[Options]\nPendulous=1\nExtra=2\n\n[Extra]\nNote=7\n"},
      {"random bytes", random},
      {"text without settings", std::string(1 << 20, 'x') + "\n[Options\n= =\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sandbox_.WriteConfigFile(kFile, c.contents));
    EXPECT_TRUE(app_.WriteProfileSection("Options", kValues)) << c.name;
    EXPECT_EQ(sandbox_.ReadConfigFile(kFile), kStored) << c.name;
  }
}

// A dotfile manager's link: the target gets the values and keeps its permissions; the link stays.
TEST_F(ProfileTest, SymlinkToARegularFileReplacesItsTarget) {
  const fs::path target = fs::path(sandbox_.Home()) / "dotfiles" / "qrxtest.ini";
  fs::create_directories(target.parent_path());
  // Writing an empty file first creates the folders above it; the file itself then makes way for
  // the link.
  ASSERT_TRUE(sandbox_.WriteConfigFile(kFile, ""));
  fs::remove(app_.GetProfileFilePath());
  std::ofstream(target) << "[Options]\nPendulous=1\n";
  // Set with chmod because the mode of a newly created file depends on the umask.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // A relative link is resolved from the folder that holds it, so the target's path is worked out
  // from there and not from the working directory.
  fs::create_symlink(fs::relative(target, fs::path(app_.GetProfileFilePath()).parent_path()),
                     app_.GetProfileFilePath());
  EXPECT_EQ(app_.GetProfileInt("Options", "Pendulous", 0), 1u);
  EXPECT_TRUE(app_.WriteProfileSection("Options", kValues));
  EXPECT_TRUE(fs::is_symlink(app_.GetProfileFilePath()));
  EXPECT_EQ(sandbox_.ReadConfigFile(kFile), kStored);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A folder, FIFO, socket or device (or a link to one) where the file should be: reading gives the
// defaults without waiting, storing fails, and nothing in either folder changes.
TEST_F(ProfileTest, WhatIsNotASettingsFileIsNeverWrittenOrReplaced) {
  const fs::path file = app_.GetProfileFilePath();
  const fs::path folder = file.parent_path();
  const fs::path elsewhere = fs::path(sandbox_.Home()) / "special";
  // Each entry builds its obstacle only when called, because the loop empties and recreates both
  // folders before every case. The makers return false when they cannot create the node.
  const struct {
    const char* name;
    std::function<bool()> make;
  } cases[] = {
      {"folder", [&] { return fs::create_directory(file); }},
      {"FIFO", [&] { return MakeFifo(file); }},
      {"socket", [&] { return MakeSocket(file); }},
      {"device", [&] { return MakeNullDevice(file); }},
      {"link to a FIFO", [&] { return MakeFifo(elsewhere / "f") && Link(elsewhere / "f", file); }},
      {"link to a device",
       [&] { return MakeNullDevice(elsewhere / "d") && Link(elsewhere / "d", file); }},
      {"link to a folder", [&] { return Link(elsewhere, file); }},
      {"link to itself", [&] { return Link(file, file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all() deletes a link itself and does not follow it, so clearing the folder after a
    // link case leaves the target for the next line to remove.
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    if (!c.make()) {
      // An ordinary user may not create device nodes, so those cases are passed over; when root
      // fails to make one, the test fails.
      EXPECT_NE(geteuid(), 0u) << "only a device node may need root";
      continue;
    }
    // Both folders are listed, as a store through a link could leave its traces beside the link or
    // beside the target.
    const std::string before = e2e::FolderListing(folder) + e2e::FolderListing(elsewhere);
    // The default is 1 while kValues holds 0 for this name, so the two cannot be confused.
    EXPECT_EQ(app_.GetProfileInt("Options", "EndWithEffect", 1), 1u);
    EXPECT_FALSE(app_.WriteProfileSection("Options", kValues));
    EXPECT_EQ(e2e::FolderListing(folder) + e2e::FolderListing(elsewhere), before);
  }
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndReadingCreatesNothing) {
  EXPECT_EQ(app_.GetProfileInt("Options", "BackgroundColor", 6710886), 6710886u);
  EXPECT_FALSE(std::filesystem::exists(app_.GetProfileFilePath()));
}

TEST_F(ProfileTest, CorruptSettingsGiveTheDefaultAndStayAsTheyWere) {
  // A value must be a whole number that fits 32 bits, or the default is used. 4294967296 is one
  // more than the largest unsigned value and -2147483649 one less than the smallest signed one;
  // "5x" must not be read as 5. The binary case passes its length of 10 because its first byte is
  // a null, which would otherwise end the string at once.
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
    // Reading must not repair or remove a damaged file; only a store replaces it.
    EXPECT_EQ(sandbox_.ReadConfigFile(kFile), c.contents) << c.name << " was rewritten";
  }
}

TEST(ProfilePath, ConfigHomeFallsBackToHomeWhenTheVariableIsUnsetOrRelative) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Both variables are copied before the first setenv(), after which the old pointers may no
  // longer hold the text. Later oldXdg serves only to tell whether the variable was set.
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
  // This relies on the last case above, which leaves XDG_CONFIG_HOME at /srv/conf; a case added
  // after it would change the expected path.
  EXPECT_EQ(ProfileFilePath("A\\B", "prog"), "/srv/conf/A/B/prog.ini");
  setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

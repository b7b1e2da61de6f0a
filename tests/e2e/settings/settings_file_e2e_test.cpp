// The configuration dialog of the real qrxlogo, under a private Xvfb, with settings files that
// are not what the program wrote. One it cannot write (a folder in the file's place, a read-only
// folder: read-only even when the tests run as root, as the program then runs without the
// capability that overrides permissions) or must not write through (a FIFO, a link to a device):
// OK then shows a Latvian error box that belongs to the dialog (transient for it, centred on it),
// says the same on stderr, stores nothing, leaves what is there as it was and keeps the dialog
// open for another try or for Cancel. One that is damaged or a link to the real file: the dialog
// starts with what can be read, and OK stores the three options, all of them, as the whole file.
// Set QRX_E2E_PICTURES to a folder to keep a picture of the box.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMessage = "Diemžēl nespējam saglabāt iestatījumus failā \"";
// What OK stores with nothing readable stored before: the defaults.
constexpr const char* kDefaults =
    "[Options]\nBackgroundColor=6710886\nEndWithEffect=1\nPendulous=0\n";

class SettingsFileE2E : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (x_) x_->MoveTo(5, 5);
  }

  std::string SettingsFolder() const { return sandbox_.ConfigHome() + "/" + kSettingsFolder; }

  // Starts "qrxlogo /c" under the file permissions, as a user, and waits for its dialog: the
  // program's window holding the preview.
  void StartDialogAsAUser() {
    ProcessOptions o = Options({"/c"});
    o.obeyFilePermissions = true;
    program_ = StartWith(o);
    ASSERT_NE(program_, nullptr);
    ASSERT_TRUE(WaitForWindow(
        *program_, [&](const WindowInfo& w) { return x_->ViewableChildren(w.id).size() == 1; },
        &dialog_, kWindow))
        << "no dialog; stderr:\n"
        << program_->Stderr();
  }

  // OK (Return on the dialog) with the file unwritable: the error box, the same text on stderr,
  // and the dialog still there once the box is dismissed.
  void OkFailsAndTheDialogStays(const char* shotName) {
    const size_t messagesBefore = Count(program_->Stderr(), kMessage);
    x_->Focus(dialog_.id);
    x_->TapKey("Return");
    WindowInfo box;
    ASSERT_TRUE(WaitForWindow(
        *program_, [&](const WindowInfo& w) { return w.id != dialog_.id; }, &box, kWindow))
        << "no box; stderr:\n"
        << program_->Stderr();
    EXPECT_EQ(Count(program_->Stderr(), kMessage), messagesBefore + 1) << program_->Stderr();
    EXPECT_NE(program_->Stderr().find(sandbox_.SettingsPath()), std::string::npos)
        << program_->Stderr();
    EXPECT_NE(program_->Stderr().find("Ekrānsaudzētājs QRX Logo: Kļūda"), std::string::npos);
    // The box belongs to the dialog.
    EXPECT_EQ(x_->TransientFor(box.id), dialog_.id);
    EXPECT_TRUE(x_->HasWmState(box.id, "_NET_WM_STATE_MODAL"));
    EXPECT_NEAR(box.x + box.width / 2, dialog_.x + dialog_.width / 2, 1);
    EXPECT_NEAR(box.y + box.height / 2, dialog_.y + dialog_.height / 2, 1);
    // Drawn: its icon and text on the box's background.
    EXPECT_TRUE(WaitFor(
        [&] {
          const Image img = x_->Grab(box.id);
          return !img.pixels.empty() && img.Count(img.At(0, 0)) < img.pixels.size() * 9 / 10;
        },
        kWindow));
    KeepPicture(x_->Grab(), shotName);

    x_->Focus(box.id);
    x_->TapKey("Return");
    ASSERT_TRUE(WaitGone(box.id));
    EXPECT_TRUE(program_->Running());
    EXPECT_TRUE(IsViewable(dialog_.id));
  }

  void ExpectEnded() { EXPECT_TRUE(EndsWith(*program_, "exit 0", kWindow)); }

  // OK with nothing changed in the dialog; it ends, having stored the options.
  void OkStores() {
    x_->Focus(dialog_.id);
    x_->TapKey("Return");
    ExpectEnded();
  }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  WindowInfo dialog_;
};

// A folder where the file should be: OK fails twice over, Cancel then ends the program with
// nothing stored and the folder left alone.
TEST_F(SettingsFileE2E, FolderInTheFilesPlaceKeepsTheDialogUntilCancel) {
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::create_directories(sandbox_.SettingsPath(), ec)) << ec.message();
  StartDialogAsAUser();
  OkFailsAndTheDialogStays("settings-folder-in-place");
  OkFailsAndTheDialogStays("settings-folder-in-place-again");
  x_->Focus(dialog_.id);
  x_->TapKey("Escape");
  ExpectEnded();
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.SettingsPath()));
}

// With no window manager to hand the focus on, the keys alone still reach the box when it comes
// and the dialog again once it has gone: Return dismisses the box, Return tries OK again, Escape
// ends the dialog.
TEST_F(SettingsFileE2E, KeysReachTheBoxAndThenTheDialogAgain) {
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::create_directories(sandbox_.SettingsPath(), ec)) << ec.message();
  StartDialogAsAUser();
  x_->Focus(dialog_.id);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    x_->TapKey("Return");
    WindowInfo box;
    ASSERT_TRUE(WaitForWindow(
        *program_, [&](const WindowInfo& w) { return w.id != dialog_.id; }, &box, kWindow))
        << "no box; stderr:\n"
        << program_->Stderr();
    ASSERT_TRUE(WaitFor([&] { return x_->FocusedWindow() == box.id; }, kWindow))
        << "focus on " << x_->FocusedWindow();
    x_->TapKey("Return");
    ASSERT_TRUE(WaitGone(box.id));
    ASSERT_TRUE(WaitFor([&] { return x_->FocusedWindow() == dialog_.id; }, kWindow))
        << "focus on " << x_->FocusedWindow();
  }
  x_->TapKey("Escape");
  ExpectEnded();
}

// A read-only folder: OK fails and the old file stays whole; once the folder is writable again,
// OK stores the options and ends the dialog.
TEST_F(SettingsFileE2E, ReadOnlyFolderKeepsTheOldFileAndOkWorksOnceItIsWritable) {
  const std::string old = "[Options]\nBackgroundColor=3368601\n";
  ASSERT_TRUE(sandbox_.WriteConfigFile(kSettingsFile, old));
  ASSERT_EQ(chmod(SettingsFolder().c_str(), 0555), 0);
  StartDialogAsAUser();
  OkFailsAndTheDialogStays("settings-read-only-folder");
  EXPECT_EQ(sandbox_.Settings(), old);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{std::filesystem::path(kSettingsFile).filename()})
      << "nothing half-written beside it";

  ASSERT_EQ(chmod(SettingsFolder().c_str(), 0755), 0);
  x_->Focus(dialog_.id);
  x_->TapKey("Return");
  ExpectEnded();
  const std::string stored = sandbox_.Settings();
  EXPECT_NE(stored.find("BackgroundColor=3368601"), std::string::npos) << stored;
  EXPECT_NE(stored.find("EndWithEffect=1"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Pendulous=0"), std::string::npos) << stored;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A damaged file (50 MB of text, 64 KB of random bytes) reads as the defaults; OK replaces it with
// the three options. A dotfile manager's link is followed: its target gets them and keeps its
// permissions, and the link stays.
TEST_F(SettingsFileE2E, OkStoresTheOptionsAsTheWholeFileOverADamagedOneAndThroughALink) {
  std::string text;
  for (int i = 0; text.size() < (50u << 20); ++i)
    text += "rinda " + std::to_string(i) + " bez iestatījumiem [ un ar ] pēdiņām \" un \\\n";
  std::string random(64 << 10, '\0');
  std::mt19937 bytes(17);
  for (char& c : random) c = static_cast<char>(bytes());
  const struct {
    const char* name;
    std::string contents;
  } damaged[] = {{"50 MB of text", text}, {"64 KB of random bytes", random}};
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sandbox_.WriteConfigFile(kSettingsFile, c.contents));
    StartDialogAsAUser();
    OkStores();
    EXPECT_EQ(sandbox_.Settings(), kDefaults);
  }

  SCOPED_TRACE("link to a regular file");
  const fs::path target = fs::path(sandbox_.Root()) / "dotfiles" / "qrxlogo.ini";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "[Options]\nBackgroundColor=3368601\nPendulous=1\n";
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  fs::remove(sandbox_.SettingsPath());
  fs::create_symlink(target, sandbox_.SettingsPath());
  StartDialogAsAUser();
  OkStores();
  EXPECT_TRUE(fs::is_symlink(sandbox_.SettingsPath()));
  EXPECT_EQ(fs::read_symlink(sandbox_.SettingsPath()), target);
  EXPECT_EQ(sandbox_.Settings(),
            "[Options]\nBackgroundColor=3368601\nEndWithEffect=1\nPendulous=1\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderListing(SettingsFolder()), "qrxlogo.ini " + std::to_string(S_IFLNK | 0777) + " " +
                                                 std::to_string(target.string().size()) + " 0 " +
                                                 target.string() + "\n")
      << "nothing left beside the link";
}

// A colour stored beyond a COLORREF's 24 bits of colour means its low 24 bits (what it always
// showed: -1 white, 16777216 black), and OK stores the colour in range.
TEST_F(SettingsFileE2E, OkStoresAnOutOfRangeColourAsTheColourItShows) {
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {{"-1", "16777215"}, {"16777216", "0"}, {"4281558681", "3368601"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(sandbox_.WriteConfigFile(
        kSettingsFile, std::string("[Options]\nBackgroundColor=") + c.stored + "\nPendulous=1\n"));
    StartDialogAsAUser();
    OkStores();
    EXPECT_EQ(sandbox_.Settings(), std::string("[Options]\nBackgroundColor=") + c.written +
                                       "\nEndWithEffect=1\nPendulous=1\n");
  }
}

// A FIFO, or a link to a device node (made in the test's own folder), where the file should be:
// the dialog starts with the defaults without waiting on it; OK fails and neither it nor what it
// leads to changes; Cancel ends the program.
TEST_F(SettingsFileE2E, OkNeverWritesThroughWhatIsNotASettingsFile) {
  const fs::path own = fs::path(sandbox_.Root()) / "devices";
  fs::create_directories(own);
  const struct {
    const char* name;
    std::function<bool(const std::string&)> make;
  } cases[] = {
      {"FIFO", [](const std::string& at) { return mkfifo(at.c_str(), 0644) == 0; }},
      {"link to a device",
       [&](const std::string& at) {
         // The zero device's numbers: reading it never ends, writing it swallows everything.
         const fs::path node = own / "zero";
         if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) return false;
         std::error_code ec;
         fs::create_symlink(node, at, ec);
         return !ec;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SettingsFolder());
    fs::remove_all(own);
    fs::create_directories(SettingsFolder());
    fs::create_directories(own);
    if (!c.make(sandbox_.SettingsPath())) {
      ASSERT_NE(geteuid(), 0u) << "cannot make it";
      GTEST_SKIP() << "a device node needs root";
    }
    const std::string before = FolderListing(SettingsFolder()) + FolderListing(own);
    StartDialogAsAUser();
    OkFailsAndTheDialogStays("settings-not-a-file");
    EXPECT_EQ(FolderListing(SettingsFolder()) + FolderListing(own), before);
    x_->Focus(dialog_.id);
    x_->TapKey("Escape");
    ExpectEnded();
    EXPECT_EQ(FolderListing(SettingsFolder()) + FolderListing(own), before);
  }
}

}  // namespace
}  // namespace e2e

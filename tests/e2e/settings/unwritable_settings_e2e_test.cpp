// The configuration dialog of the real qrxlogo, under a private Xvfb, with a settings file that
// cannot be written: a folder in the file's place, or a read-only folder (read-only even when the
// tests run as root: the program then runs without the capability that overrides permissions).
// OK then shows a Latvian error box that belongs to the dialog (transient for it, centred on it),
// says the same on stderr, stores nothing, leaves the old file whole and keeps the dialog open
// for another try or for Cancel. Set QRX_E2E_PICTURES to a folder to keep a picture of the box.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

constexpr const char* kMessage = "Diemžēl nespējam saglabāt iestatījumus failā \"";

class UnwritableSettingsE2E : public ProgramTest {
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

  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  WindowInfo dialog_;
};

// A folder where the file should be: OK fails twice over, Cancel then ends the program with
// nothing stored and the folder left alone.
TEST_F(UnwritableSettingsE2E, FolderInTheFilesPlaceKeepsTheDialogUntilCancel) {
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

// A read-only folder: OK fails and the old file stays whole; once the folder is writable again,
// OK stores the options and ends the dialog.
TEST_F(UnwritableSettingsE2E, ReadOnlyFolderKeepsTheOldFileAndOkWorksOnceItIsWritable) {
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

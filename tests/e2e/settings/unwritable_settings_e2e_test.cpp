// The configuration dialog of the real qrxlogo, under a private Xvfb, with a settings file that
// cannot be written: a folder in the file's place, or a read-only folder (read-only even when the
// tests run as root: the program then runs without the capability that overrides permissions).
// OK then shows a Latvian error box that belongs to the dialog (transient for it, centred on it),
// says the same on stderr, stores nothing, leaves the old file whole and keeps the dialog open
// for another try or for Cancel. Set QRX_E2E_SHOTS to a folder to keep a screenshot of the box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr const char* kFolder = "Veltran/Screen Saver QRX Logo";
constexpr const char* kFile = "Veltran/Screen Saver QRX Logo/qrxlogo.ini";
constexpr const char* kMessage = "Diemžēl nespējam saglabāt iestatījumus failā \"";
// A window of the program appearing or going after an input, with Qt and Mesa starting on a
// shared 2-core machine.
constexpr milliseconds kWindowTimeout(15000);

class UnwritableSettingsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = XvfbServer::Start(1280, 1024, &why_).release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << "needs Xvfb: " << why_;
    std::string why;
    x_ = XClient::Open(server_->DisplayName(), &why);
    ASSERT_NE(x_, nullptr) << why;
    x_->MoveTo(5, 5);
  }

  void TearDown() override {
    if (p_ && p_->Running()) {
      ADD_FAILURE() << "the dialog was still open; stderr:\n" << p_->Stderr();
      p_->Kill();
    }
  }

  std::string ConfigPath(const char* relative) const {
    return sandbox_.ConfigHome() + "/" + relative;
  }

  // Starts "qrxlogo /c" and waits for its dialog: the program's window holding the preview.
  void StartDialog() {
    ProcessOptions o = sandbox_.Program(QRXLOGO_PATH, {"/c"}, server_->DisplayName());
    o.obeyFilePermissions = true;
    std::string why;
    p_ = ChildProcess::Start(o, &why);
    ASSERT_NE(p_, nullptr) << why;
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const WindowInfo& w : x_->WindowsOfPid(p_->Pid()))
            if (x_->ViewableChildren(w.id).size() == 1) {
              dialog_ = w;
              return true;
            }
          return false;
        },
        kWindowTimeout))
        << "no dialog; stderr:\n"
        << p_->Stderr();
  }

  // OK (Return on the dialog) with the file unwritable: the error box, the same text on stderr,
  // and the dialog still there once the box is dismissed.
  void OkFailsAndTheDialogStays(const char* shotName) {
    const size_t messagesBefore = Count(p_->Stderr(), kMessage);
    x_->Focus(dialog_.id);
    x_->TapKey("Return");
    WindowInfo box;
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const WindowInfo& w : x_->WindowsOfPid(p_->Pid()))
            if (w.id != dialog_.id && w.viewable) {
              box = w;
              return true;
            }
          return false;
        },
        kWindowTimeout))
        << "no box; stderr:\n"
        << p_->Stderr();
    EXPECT_EQ(Count(p_->Stderr(), kMessage), messagesBefore + 1) << p_->Stderr();
    EXPECT_NE(p_->Stderr().find(ConfigPath(kFile)), std::string::npos) << p_->Stderr();
    EXPECT_NE(p_->Stderr().find("Ekrānsaudzētājs QRX Logo: Kļūda"), std::string::npos);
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
        kWindowTimeout));
    SaveShot(shotName);

    x_->Focus(box.id);
    x_->TapKey("Return");
    ASSERT_TRUE(WaitFor([&] { return !x_->Exists(box.id) || !Viewable(box.id); }, kWindowTimeout));
    EXPECT_TRUE(p_->Running());
    EXPECT_TRUE(Viewable(dialog_.id));
  }

  void ExpectEnded() {
    ASSERT_TRUE(p_->WaitExit(kWindowTimeout)) << "still running";
    EXPECT_EQ(p_->ExitCode(), 0) << p_->Stderr();
    EXPECT_EQ(SanitizerReport(p_->Stderr()), "");
  }

  bool Viewable(XWindow window) {
    WindowInfo info;
    return x_->Info(window, &info) && info.viewable;
  }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  void SaveShot(const char* name) {
    const char* dir = std::getenv("QRX_E2E_SHOTS");
    if (dir && *dir) x_->Grab().SavePpm(std::string(dir) + "/" + name);
  }

  static XvfbServer* server_;
  static std::string why_;
  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
  std::unique_ptr<ChildProcess> p_;
  WindowInfo dialog_;
};

XvfbServer* UnwritableSettingsE2E::server_ = nullptr;
std::string UnwritableSettingsE2E::why_;

// A folder where the file should be: OK fails twice over, Cancel then ends the program with
// nothing stored and the folder left alone.
TEST_F(UnwritableSettingsE2E, FolderInTheFilesPlaceKeepsTheDialogUntilCancel) {
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::create_directories(ConfigPath(kFile), ec)) << ec.message();
  StartDialog();
  OkFailsAndTheDialogStays("settings-folder-in-place.ppm");
  OkFailsAndTheDialogStays("settings-folder-in-place-again.ppm");
  x_->Focus(dialog_.id);
  x_->TapKey("Escape");
  ExpectEnded();
  EXPECT_TRUE(std::filesystem::is_directory(ConfigPath(kFile)));
}

// A read-only folder: OK fails and the old file stays whole; once the folder is writable again,
// OK stores the options and ends the dialog.
TEST_F(UnwritableSettingsE2E, ReadOnlyFolderKeepsTheOldFileAndOkWorksOnceItIsWritable) {
  const std::string old = "[Options]\nBackgroundColor=3368601\n";
  ASSERT_TRUE(sandbox_.WriteConfigFile(kFile, old));
  ASSERT_EQ(chmod(ConfigPath(kFolder).c_str(), 0555), 0);
  StartDialog();
  OkFailsAndTheDialogStays("settings-read-only-folder.ppm");
  EXPECT_EQ(sandbox_.ReadConfigFile(kFile), old);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(ConfigPath(kFolder)))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"qrxlogo.ini"}) << "nothing half-written beside it";

  ASSERT_EQ(chmod(ConfigPath(kFolder).c_str(), 0755), 0);
  x_->Focus(dialog_.id);
  x_->TapKey("Return");
  ExpectEnded();
  const std::string stored = sandbox_.ReadConfigFile(kFile);
  EXPECT_NE(stored.find("BackgroundColor=3368601"), std::string::npos) << stored;
  EXPECT_NE(stored.find("EndWithEffect=1"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Pendulous=0"), std::string::npos) << stored;
}

}  // namespace
}  // namespace e2e

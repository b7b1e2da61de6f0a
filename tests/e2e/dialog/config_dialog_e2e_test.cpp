// The configuration dialog of the real qrxlogo under a private Xvfb, used as a person would:
// clicks on its buttons, keys in the colour chooser, its system menu, and what ends up stored.
// Set QRX_E2E_SHOTS to a folder to keep screenshots of the dialogs.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"
#include "window_title.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;
constexpr const char* kSettingsFile = "Veltran/Screen Saver QRX Logo/qrxlogo.ini";
constexpr uint32_t kDefaultGrey = 0x666666;

// Starting the preview loads Qt, Mesa and the model on a shared 2-core machine, and its opening
// shows the captured desktop at the edges for a while: wait for the clear colour generously.
constexpr milliseconds kPreviewTimeout(40000);
// A window of the program appearing or going after an input.
constexpr milliseconds kWindowTimeout(10000);
// The opening lasts ten seconds from the first frame; the margin covers the trace's delay.
constexpr milliseconds kOpening(10500);
// A new clear colour shows in the next frame; frames on llvmpipe can be slow while others build.
constexpr milliseconds kRepaintTimeout(5000);

// Places in dialog units (x, y) of the configuration dialog's controls, taken at their middle
// (the check boxes at their box).
struct DluPoint {
  double x, y;
};
constexpr DluPoint kOk{180, 160.5};
constexpr DluPoint kChangeBackground{45, 160.5};
constexpr DluPoint kPendulous{13, 181};
constexpr DluPoint kEndWithEffect{13, 196};
constexpr DluPoint kAbout{180, 202.5};
constexpr DluPoint kEmptySpace{117, 165};  // between the colour button and "Labi"

class ConfigDialogE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = XvfbServer::Start(kScreenW, kScreenH, &why_).release(); }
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

  void StoreOptions(const std::string& lines) {
    ASSERT_TRUE(sandbox_.WriteConfigFile(kSettingsFile, "[Options]\n" + lines));
  }

  ProcessOptions Options() const {
    ProcessOptions o = sandbox_.Program(QRXLOGO_PATH, {"/c"}, server_->DisplayName());
    // The trace says when the preview's first frame went out; its opening runs from there.
    o.env["QT_LOGGING_RULES"] = "qrxlogo.Saver=true";
    return o;
  }

  // Starts "qrxlogo /c" and waits until its dialog shows the preview cleared to rgb.
  void StartDialog(uint32_t rgb) {
    std::string why;
    p_ = ChildProcess::Start(Options(), &why);
    ASSERT_NE(p_, nullptr) << why;
    // The dialog is the program's top-level window with one child: the preview.
    const bool shown = WaitFor(
        [&] {
          for (const WindowInfo& w : x_->WindowsOfPid(p_->Pid())) {
            const std::vector<WindowInfo> kids = x_->ViewableChildren(w.id);
            if (kids.size() == 1) {
              dialog_ = w;
              preview_ = kids[0];
              return true;
            }
          }
          return false;
        },
        kWindowTimeout);
    ASSERT_TRUE(shown) << "no dialog with a preview; stderr:\n" << p_->Stderr();
    ASSERT_TRUE(
        WaitFor([&] { return p_->Stderr().find("First frame presented") != std::string::npos; },
                kPreviewTimeout, milliseconds(5)))
        << "no frame; stderr:\n"
        << p_->Stderr();
    openingOver_ = std::chrono::steady_clock::now() + kOpening;
    ASSERT_TRUE(WaitFor([&] { return PreviewShows(rgb); }, kPreviewTimeout))
        << "preview corner " << std::hex << PreviewCorner() << " never became " << rgb;
    x_->Focus(dialog_.id);
  }

  // The preview's left and right edges, a twentieth of its width each: the opening's backdrop
  // and the logo leave them once the camera has pulled back, and the logo at rest stays inside.
  bool PreviewShows(uint32_t rgb) {
    const Image img = x_->Grab(0, dialog_.x + preview_.x, dialog_.y + preview_.y, preview_.width,
                               preview_.height);
    if (img.width != preview_.width || img.height != preview_.height) return false;
    const int strip = std::max(1, img.width / 20);
    for (int y = 0; y < img.height; ++y)
      for (int i = 0; i < strip; ++i)
        if (img.At(i, y) != rgb || img.At(img.width - 1 - i, y) != rgb) return false;
    return true;
  }
  uint32_t PreviewCorner() { return x_->Pixel(0, dialog_.x + preview_.x, dialog_.y + preview_.y); }

  // The preview covers the 200 x 139 unit frame at (7, 7): its size gives the dialog's units.
  void ClickAt(DluPoint p, int button = 1) {
    const double ux = preview_.width / 200.0, uy = preview_.height / 139.0;
    x_->MoveTo(dialog_.x + static_cast<int>(std::lround(p.x * ux)),
               dialog_.y + static_cast<int>(std::lround(p.y * uy)));
    x_->Click(button);
  }

  // The program's top-level window that appeared after `known`, once it is up.
  WindowInfo WaitForNewWindow(const std::vector<XWindow>& known) {
    WindowInfo found;
    const bool ok = WaitFor(
        [&] {
          for (const WindowInfo& w : x_->WindowsOfPid(p_->Pid()))
            if (std::find(known.begin(), known.end(), w.id) == known.end()) {
              found = w;
              return true;
            }
          return false;
        },
        kWindowTimeout);
    EXPECT_TRUE(ok) << "no new window; stderr:\n" << p_->Stderr();
    return found;
  }
  bool WaitGone(XWindow window) {
    return WaitFor([&] { return !x_->Exists(window) || !IsViewable(window); }, kWindowTimeout);
  }
  bool IsViewable(XWindow window) {
    WindowInfo info;
    return x_->Info(window, &info) && info.viewable;
  }

  // Opens the colour chooser, types the colour into its HTML field (or cancels), and returns
  // once the chooser has gone.
  void ChooseColour(const char* html) {
    ClickAt(kChangeBackground);
    const WindowInfo chooser = WaitForNewWindow({dialog_.id});
    ASSERT_NE(chooser.id, 0u);
    x_->Focus(chooser.id);
    if (html) {
      x_->PressKey("Alt_L");
      x_->TapKey("h");  // "&HTML:"
      x_->ReleaseKey("Alt_L");
      x_->PressKey("Control_L");
      x_->TapKey("a");
      x_->ReleaseKey("Control_L");
      for (const char* c = html; *c; ++c) {
        const char key[2] = {*c, 0};
        if (*c == '#') {
          x_->PressKey("Shift_L");
          x_->TapKey("numbersign");
          x_->ReleaseKey("Shift_L");
        } else {
          x_->TapKey(key);
        }
      }
      x_->TapKey("Return");
    } else {
      x_->TapKey("Escape");
    }
    ASSERT_TRUE(WaitGone(chooser.id));
    x_->Focus(dialog_.id);
  }

  // Waits for the program to end by itself with status 0.
  void ExpectEnded() {
    ASSERT_TRUE(p_->WaitExit(kWindowTimeout)) << "still running";
    EXPECT_EQ(p_->ExitCode(), 0) << p_->Stderr();
  }

  void SaveShot(const WindowInfo& w, const char* name) {
    const char* dir = std::getenv("QRX_E2E_SHOTS");
    if (!dir || !*dir) return;
    const Image img = x_->Grab(0, w.x, w.y, w.width, w.height);
    QImage out(img.width, img.height, QImage::Format_RGB32);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) out.setPixel(x, y, 0xFF000000u | img.At(x, y));
    out.save(QString::fromUtf8(dir) + "/" + name);
  }

  static XvfbServer* server_;
  static std::string why_;
  std::unique_ptr<XClient> x_;
  Sandbox sandbox_;
  std::unique_ptr<ChildProcess> p_;
  WindowInfo dialog_;
  WindowInfo preview_;
  std::chrono::steady_clock::time_point openingOver_;  // at the soonest
};

XvfbServer* ConfigDialogE2E::server_ = nullptr;
std::string ConfigDialogE2E::why_;

// With nothing stored: the window, its preview over the frame, About from the system menu, and
// OK storing all three defaults.
TEST_F(ConfigDialogE2E, OkWithoutChangesStoresTheDefaults) {
  StartDialog(kDefaultGrey);
  SaveShot(dialog_, "config-dialog.png");

  EXPECT_EQ(WindowTitle(server_->DisplayName(), dialog_.id), "Konfigurācija");
  // The frame's place in units, in pixels of the units the preview's size gives.
  EXPECT_NEAR(preview_.x, 7 * preview_.width / 200.0, 1.0);
  EXPECT_NEAR(preview_.y, 7 * preview_.height / 139.0, 1.0);
  EXPECT_NEAR(dialog_.width, 217 * preview_.width / 200.0, 2.0);
  EXPECT_NEAR(dialog_.height, 217 * preview_.height / 139.0, 2.0);
  // The frame's black border lies under the preview, so none of it shows around it.
  const Image ring = x_->Grab(0, dialog_.x + preview_.x - 2, dialog_.y + preview_.y - 2,
                              preview_.width + 4, preview_.height + 4);
  for (int x = 0; x < ring.width; ++x) {
    EXPECT_NE(ring.At(x, 0), 0x000000u) << "top edge at " << x;
    EXPECT_NE(ring.At(x, ring.height - 1), 0x000000u) << "bottom edge at " << x;
  }

  // The system menu is a context menu here; its last entry is "QRX Logo", which opens About.
  ClickAt(kEmptySpace, 3);
  const WindowInfo menu = WaitForNewWindow({dialog_.id});
  ASSERT_NE(menu.id, 0u);
  x_->TapKey("Up");  // from no selection, the last entry
  x_->TapKey("Return");
  const WindowInfo about = WaitForNewWindow({dialog_.id, menu.id});
  ASSERT_NE(about.id, 0u);
  EXPECT_EQ(WindowTitle(server_->DisplayName(), about.id), "Par");
  SaveShot(about, "about-dialog.png");
  x_->Focus(about.id);
  x_->TapKey("Return");
  ASSERT_TRUE(WaitGone(about.id));
  EXPECT_TRUE(p_->Running());

  x_->Focus(dialog_.id);
  ClickAt(kOk);
  ExpectEnded();
  EXPECT_EQ(sandbox_.ReadConfigFile(kSettingsFile),
            "[Options]\nBackgroundColor=6710886\nEndWithEffect=1\nPendulous=0\n");
}

// Changing the colour and both boxes, then cancelling, leaves the stored options as they were.
TEST_F(ConfigDialogE2E, CancelAfterChangesStoresNothing) {
  // COLORREF 0x00336699: red 0x99, green 0x66, blue 0x33.
  const std::string stored = "BackgroundColor=3368601\nEndWithEffect=0\nPendulous=0\n";
  StoreOptions(stored);
  StartDialog(0x996633);

  ChooseColour("#204080");
  EXPECT_TRUE(WaitFor([&] { return PreviewShows(0x204080); }, kRepaintTimeout))
      << std::hex << PreviewCorner();
  ClickAt(kPendulous);
  ClickAt(kEndWithEffect);
  x_->TapKey("Escape");
  ExpectEnded();
  EXPECT_EQ(sandbox_.ReadConfigFile(kSettingsFile), "[Options]\n" + stored);
}

// A cancelled chooser keeps the preview's colour; a chosen one shows at once; OK stores it with
// both ticked boxes. "Par..." opens About on the way.
TEST_F(ConfigDialogE2E, OkStoresTheChosenColourAndTheTickedBoxes) {
  StoreOptions("BackgroundColor=3368601\nEndWithEffect=0\nPendulous=0\n");
  StartDialog(0x996633);

  ChooseColour(nullptr);
  // Once the chooser's window is off the preview, frames keep the old colour.
  ASSERT_TRUE(WaitFor([&] { return PreviewShows(0x996633); }, kRepaintTimeout))
      << std::hex << PreviewCorner();
  // Every frame is checked only once the camera is at rest: during the opening the rings' spin
  // at a new minute can sweep over the edges.
  std::this_thread::sleep_until(openingOver_);
  int kept = 0;
  for (int i = 0; i < 10; ++i) {
    kept += PreviewShows(0x996633);
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(kept, 10);
  ChooseColour("#336699");
  EXPECT_TRUE(WaitFor([&] { return PreviewShows(0x336699); }, kRepaintTimeout))
      << std::hex << PreviewCorner();

  ClickAt(kAbout);
  const WindowInfo about = WaitForNewWindow({dialog_.id});
  ASSERT_NE(about.id, 0u);
  EXPECT_EQ(WindowTitle(server_->DisplayName(), about.id), "Par");
  x_->Focus(about.id);
  x_->TapKey("Escape");
  ASSERT_TRUE(WaitGone(about.id));
  x_->Focus(dialog_.id);

  ClickAt(kPendulous);
  ClickAt(kEndWithEffect);
  ClickAt(kOk);
  ExpectEnded();
  // #336699 is red 0x33, green 0x66, blue 0x99: COLORREF 0x00996633.
  EXPECT_EQ(sandbox_.ReadConfigFile(kSettingsFile),
            "[Options]\nBackgroundColor=10053171\nEndWithEffect=1\nPendulous=1\n");
}

// A preview whose device cannot start shows its message; the dialog then ends as if cancelled.
TEST_F(ConfigDialogE2E, PreviewThatCannotStartEndsTheDialogStoringNothing) {
  ProcessOptions o = Options();
  o.env["QRXLOGO_FORCE_D3D_FAILURE"] = "notavailable";
  std::string why;
  p_ = ChildProcess::Start(o, &why);
  ASSERT_NE(p_, nullptr) << why;
  // The message box waits for the user; its text is also on stderr.
  ASSERT_TRUE(
      WaitFor([&] { return p_->Stderr().find("videokartes nesavietojamību") != std::string::npos; },
              kWindowTimeout))
      << p_->Stderr();
  const WindowInfo box = WaitForNewWindow({});
  ASSERT_NE(box.id, 0u);
  x_->Focus(box.id);
  x_->TapKey("Return");
  ExpectEnded();
  EXPECT_EQ(sandbox_.ReadConfigFile(kSettingsFile), "");
}

}  // namespace
}  // namespace e2e

// The configuration dialog of the real qrxlogo under a private Xvfb, used as a person would:
// clicks on its buttons, keys in the colour chooser, its system menu, and what ends up stored.
// Set QRX_E2E_PICTURES to a folder to keep pictures of the dialogs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/dialog/window_title.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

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

class ConfigDialogE2E : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (x_) x_->MoveTo(5, 5);
  }

  // Starts "qrxlogo /c" and waits until its dialog shows the preview cleared to rgb.
  void StartDialogShowing(uint32_t rgb) {
    program_ = StartDialog();
    ASSERT_NE(program_, nullptr);
    // The dialog is the program's top-level window with one child: the preview.
    const bool shown = WaitForWindow(
        *program_,
        [&](const WindowInfo& w) {
          const std::vector<WindowInfo> kids = x_->ViewableChildren(w.id);
          if (kids.size() != 1) return false;
          preview_ = kids[0];
          return true;
        },
        &dialog_, kWindow);
    ASSERT_TRUE(shown) << "no dialog with a preview; stderr:\n" << program_->Stderr();
    // The preview's opening runs from its first frame, shown in the background colour at the
    // edges once the captured desktop has moved away.
    ASSERT_TRUE(WaitForFirstFrame(*program_)) << "no frame; stderr:\n" << program_->Stderr();
    openingOver_ = std::chrono::steady_clock::now() + kIntroOver;
    ASSERT_TRUE(WaitFor([&] { return PreviewShows(rgb); }, kOpeningOver))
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
          for (const WindowInfo& w : x_->WindowsOfPid(program_->Pid()))
            if (std::find(known.begin(), known.end(), w.id) == known.end()) {
              found = w;
              return true;
            }
          return false;
        },
        kWindow);
    EXPECT_TRUE(ok) << "no new window; stderr:\n" << program_->Stderr();
    return found;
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
  void ExpectEnded() { EXPECT_TRUE(EndsWith(*program_, "exit 0", kWindow)); }

  void KeepWindow(const WindowInfo& w, const char* name) {
    KeepPicture(x_->Grab(0, w.x, w.y, w.width, w.height), name);
  }

  WindowInfo dialog_;
  WindowInfo preview_;
  std::chrono::steady_clock::time_point openingOver_;  // at the soonest
};

// With nothing stored: the window, its preview over the frame, About from the system menu, and
// OK storing all three defaults.
TEST_F(ConfigDialogE2E, OkWithoutChangesStoresTheDefaults) {
  StartDialogShowing(kDefaultGrey);
  KeepWindow(dialog_, "config-dialog");

  EXPECT_EQ(WindowTitle(Display(), dialog_.id), "Konfigurācija");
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
  EXPECT_EQ(WindowTitle(Display(), about.id), "Par");
  KeepWindow(about, "about-dialog");
  x_->Focus(about.id);
  x_->TapKey("Return");
  ASSERT_TRUE(WaitGone(about.id));
  EXPECT_TRUE(program_->Running());

  x_->Focus(dialog_.id);
  ClickAt(kOk);
  ExpectEnded();
  EXPECT_EQ(sandbox_.Settings(),
            "[Options]\nBackgroundColor=6710886\nEndWithEffect=1\nPendulous=0\n");
}

// Changing the colour and both boxes, then cancelling, leaves the stored options as they were.
TEST_F(ConfigDialogE2E, CancelAfterChangesStoresNothing) {
  // COLORREF 0x00336699: red 0x99, green 0x66, blue 0x33.
  const std::string stored = "BackgroundColor=3368601\nEndWithEffect=0\nPendulous=0\n";
  StoreOptions(stored);
  StartDialogShowing(0x996633);

  ChooseColour("#204080");
  EXPECT_TRUE(WaitFor([&] { return PreviewShows(0x204080); }, kRepaint))
      << std::hex << PreviewCorner();
  ClickAt(kPendulous);
  ClickAt(kEndWithEffect);
  x_->TapKey("Escape");
  ExpectEnded();
  EXPECT_EQ(sandbox_.Settings(), "[Options]\n" + stored);
}

// A cancelled chooser keeps the preview's colour; a chosen one shows at once; OK stores it with
// both ticked boxes. "Par..." opens About on the way.
TEST_F(ConfigDialogE2E, OkStoresTheChosenColourAndTheTickedBoxes) {
  StoreOptions("BackgroundColor=3368601\nEndWithEffect=0\nPendulous=0\n");
  StartDialogShowing(0x996633);

  ChooseColour(nullptr);
  // Once the chooser's window is off the preview, frames keep the old colour.
  ASSERT_TRUE(WaitFor([&] { return PreviewShows(0x996633); }, kRepaint))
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
  EXPECT_TRUE(WaitFor([&] { return PreviewShows(0x336699); }, kRepaint))
      << std::hex << PreviewCorner();

  ClickAt(kAbout);
  const WindowInfo about = WaitForNewWindow({dialog_.id});
  ASSERT_NE(about.id, 0u);
  EXPECT_EQ(WindowTitle(Display(), about.id), "Par");
  x_->Focus(about.id);
  x_->TapKey("Escape");
  ASSERT_TRUE(WaitGone(about.id));
  x_->Focus(dialog_.id);

  ClickAt(kPendulous);
  ClickAt(kEndWithEffect);
  ClickAt(kOk);
  ExpectEnded();
  // #336699 is red 0x33, green 0x66, blue 0x99: COLORREF 0x00996633.
  EXPECT_EQ(sandbox_.Settings(),
            "[Options]\nBackgroundColor=10053171\nEndWithEffect=1\nPendulous=1\n");
}

// A preview whose device cannot start shows its message; the dialog then ends as if cancelled, and
// the program with status 1.
TEST_F(ConfigDialogE2E, PreviewThatCannotStartEndsTheDialogStoringNothing) {
  ProcessOptions o = Options({"/c"});
  o.env["QRXLOGO_FORCE_D3D_FAILURE"] = "notavailable";
  program_ = StartWith(o);
  ASSERT_NE(program_, nullptr);
  // The message box waits for the user; its text is also on stderr.
  ASSERT_TRUE(WaitForStderr(*program_, "videokartes nesavietojamību", kWindow))
      << program_->Stderr();
  const WindowInfo box = WaitForNewWindow({});
  ASSERT_NE(box.id, 0u);
  x_->Focus(box.id);
  x_->TapKey("Return");
  EXPECT_TRUE(EndsWith(*program_, "exit 1", kWindow));
  EXPECT_EQ(sandbox_.Settings(), "");
}

}  // namespace
}  // namespace e2e

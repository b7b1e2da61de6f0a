// Dialogs: built from a control table, run modally; Return, Esc, clicks and the system menu come
// back as commands; a child window placed over a frame keeps its timer running inside the modal
// loop and goes with the dialog; the colour chooser returns the chosen colour.
#include "platform/framework/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/framework/gui_fixture.h"

namespace {

using Log = std::vector<std::string>;

constexpr int kFrame = 1000, kCheck = 1005, kAbout = 1006, kMenuAbout = 16;

const DlgItem kItems[] = {
    {DlgControl::DefPushButton, IDOK, "Labi", 153, 153, 54, 15, 0},
    {DlgControl::PushButton, IDCANCEL, "Atcelt", 153, 174, 54, 15, 0},
    {DlgControl::BlackFrame, kFrame, nullptr, 7, 7, 200, 139, 0},
    {DlgControl::CheckBox, kCheck, "Svārstās", 9, 177, 72, 8, 0},
    {DlgControl::PushButton, kAbout, "Par...", 153, 195, 54, 15, 0},
    {DlgControl::Static, -1, "Konfigurācija", 9, 195, 72, 8, 0},
};
const DlgTemplate kTemplate{"Konfigurācija",
                            217,
                            217,
                            "Microsoft Sans Serif",
                            8,
                            true,
                            kItems,
                            static_cast<int>(std::size(kItems))};

// A child window with a timer, as the dialog's preview.
class CPreviewWnd : public CWnd {
 public:
  // The log is borrowed, not owned, and has to outlive this window, because OnDestroy writes to
  // it.
  explicit CPreviewWnd(Log* log) : m_log(log) {}
  int m_nTicks = 0;

 protected:
  void OnTimer(UINT_PTR) override { ++m_nTicks; }
  void OnDestroy() override { m_log->push_back("preview destroy"); }

 private:
  Log* m_log;
};

// The dialog under test. Flags set before DoModal steer OnInitDialog; the log, the commands and
// the frame's rectangle are members of the object, not the window, so tests can still read them
// after DoModal has returned.
class CTestDlg : public CDialog {
 public:
  CTestDlg() : CDialog(&kTemplate), m_preview(&log) {}

  // Declared before m_preview, so it is destroyed after it and the preview's pointer stays valid
  // to the end.
  Log log;
  CPreviewWnd m_preview;
  CButton m_btnCheck;
  BOOL m_bChecked = FALSE;
  bool m_bPostCloseAtInit = false;
  // 0 means the dialog isn't ended during init; another value is passed to EndDialog as the
  // result.
  int m_nEndAtInit = 0;
  RECT m_rcFrame{};
  std::vector<UINT> m_commands;

 protected:
  // Ties m_btnCheck to the check box control, which the SetCheck and GetCheck calls rely on.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kCheck, m_btnCheck);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    log.push_back("init");
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kMenuAbout, "QRX Logo");
    }
    m_btnCheck.SetCheck(m_bChecked ? BST_CHECKED : BST_UNCHECKED);
    // GetWindowRect gives screen coordinates, while a child is placed in its parent's client
    // coordinates, hence the conversion before the preview is created with this rectangle.
    GetDlgItem(kFrame)->GetWindowRect(&m_rcFrame);
    ScreenToClient(&m_rcFrame);
    if (m_preview.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, m_rcFrame, this, 0))
      m_preview.SetTimer(1, 1, nullptr);
    if (m_bPostCloseAtInit) PostMessage(WM_CLOSE);
    if (m_nEndAtInit) EndDialog(m_nEndAtInit);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Handled here without the base class, so this button leaves the dialog open.
    if (LOWORD(wParam) == kAbout) {
      log.push_back("about");
      return TRUE;
    }
    // The check box is read before the base class handles OK, while the control still exists.
    // Cancel skips this, so m_bChecked keeps its earlier value.
    if (LOWORD(wParam) == IDOK) m_bChecked = m_btnCheck.GetCheck() == BST_CHECKED;
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnSysCommand(UINT nID, LPARAM lParam) override {
    m_commands.push_back(nID);
    CDialog::OnSysCommand(nID, lParam);
  }
  void OnDestroy() override { log.push_back("destroy"); }
};

// Runs action once the modal dialog is up and has the keyboard focus.
void WhenShown(const std::function<void(QWidget*)>& action) {
  // DoModal blocks its caller, so tests call this first and the timer fires from inside the modal
  // loop.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    QWidget* w = QApplication::activeModalWidget();
    // A visible widget may not be on the screen yet; synthetic keys and clicks need the window
    // exposed.
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
    // Stopped before the action runs: an action may pump events itself, and a live timer would
    // then start it a second time.
    poll->stop();
    poll->deleteLater();
    fwtest::X().Focus(w->winId());
    action(w);
  });
  poll->start();
}

TEST(Dialog, ReturnEndsWithOkAfterTheCheckBoxWasClicked) {
  REQUIRE_GUI();
  CTestDlg dlg;
  WhenShown([&](QWidget*) {
    RECT rc;
    dlg.GetDlgItem(kCheck)->GetWindowRect(&rc);
    // Aims 4 pixels in from the control's left edge, at the box rather than its label, and halfway
    // down.
    fwtest::X().MoveTo(rc.left + 4, (rc.top + rc.bottom) / 2);
    fwtest::X().Click(1);
    // Input travels through the X server, so the click's effect is awaited before Return can end
    // the dialog.
    fwtest::PumpUntil([&] { return dlg.m_btnCheck.GetCheck() == BST_CHECKED; });
    fwtest::X().TapKey("Return");
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.m_bChecked);
  // The dialog's own OnDestroy runs before its child's.
  EXPECT_EQ(dlg.log, (Log{"init", "destroy", "preview destroy"}));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_btnCheck.m_hWnd, nullptr);
}

TEST(Dialog, EscapeEndsWithCancel) {
  REQUIRE_GUI();
  CTestDlg dlg;
  dlg.m_bChecked = TRUE;
  WhenShown([](QWidget*) { fwtest::X().TapKey("Escape"); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(dlg.m_bChecked);  // OK's exchange never ran
}

TEST(Dialog, PushButtonClickArrivesAsItsCommand) {
  REQUIRE_GUI();
  CTestDlg dlg;
  WhenShown([&](QWidget*) {
    RECT rc;
    dlg.GetDlgItem(kAbout)->GetWindowRect(&rc);
    fwtest::X().MoveTo((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    fwtest::X().Click(1);
    // "init" is already the first entry, so a second one means the click has arrived.
    fwtest::PumpUntil([&] { return dlg.log.size() > 1; });
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  // If the click never came, "destroy" would stand here, so the comparison fails instead of
  // reading past the end.
  EXPECT_EQ(dlg.log[1], "about");
}

TEST(Dialog, ChildWindowCoversTheFrameAndItsTimerRunsInTheModalLoop) {
  REQUIRE_GUI();
  CTestDlg dlg;
  unsigned long previewId = 0;
  std::vector<e2e::WindowInfo> kids;
  WhenShown([&](QWidget* w) {
    // The id and the list of children are taken while the dialog is up, since the preview has no
    // window once DoModal returns.
    previewId = dlg.m_preview.GetNativeId();
    kids = fwtest::X().ViewableChildren(w->winId());
    fwtest::PumpUntil([&] { return dlg.m_preview.m_nTicks >= 10; });
    dlg.EndDialog(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_GE(dlg.m_preview.m_nTicks, 10);
  const auto it = std::find_if(kids.begin(), kids.end(),
                               [&](const e2e::WindowInfo& k) { return k.id == previewId; });
  ASSERT_NE(it, kids.end());
  // Both sides are relative to the dialog: X reports a child's position within its parent, and
  // m_rcFrame was converted to client coordinates.
  EXPECT_EQ(it->x, dlg.m_rcFrame.left);
  EXPECT_EQ(it->y, dlg.m_rcFrame.top);
  EXPECT_EQ(it->width, dlg.m_rcFrame.right - dlg.m_rcFrame.left);
  EXPECT_EQ(it->height, dlg.m_rcFrame.bottom - dlg.m_rcFrame.top);
  EXPECT_GT(it->width, 200);  // 200 dialog units are wider than 200 pixels at 8 points
  EXPECT_EQ(dlg.m_preview.m_hWnd, nullptr);
}

TEST(Dialog, EndingDuringInitOrAPostedCloseNeverShowsTheLoopForLong) {
  REQUIRE_GUI();
  {
    CTestDlg dlg;
    dlg.m_nEndAtInit = IDOK;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  {
    CTestDlg dlg;
    dlg.m_bPostCloseAtInit = true;  // a WM_CLOSE counts as Cancel
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST(Dialog, SystemMenuEndsWithTheAppendedEntryWhichSendsItsCommand) {
  REQUIRE_GUI();
  CTestDlg dlg;
  int count = 0;
  UINT lastId = 0;
  WhenShown([&](QWidget*) {
    CMenu* menu = dlg.GetSystemMenu(FALSE);
    count = menu->GetMenuItemCount();
    lastId = menu->GetMenuItemID(count - 1);
    EXPECT_EQ(menu->GetMenuItemID(count - 2), 0u);  // the separator
    // Triggers the action directly, without opening the menu; the command then comes through
    // OnSysCommand, which records it.
    menu->GetQMenu()->actions().back()->trigger();
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(lastId, static_cast<UINT>(kMenuAbout));
  EXPECT_EQ(dlg.m_commands, (std::vector<UINT>{kMenuAbout}));
}

TEST(ColorDialog, ReturnsTheChosenColourOrCancel) {
  REQUIRE_GUI();
  const struct {
    bool accept;
    INT_PTR result;
    COLORREF colour;
  } cases[] = {{true, IDOK, RGB(0x99, 0x66, 0x33)}, {false, IDCANCEL, 0}};
  for (const auto& c : cases) {
    CColorDialog dlg;
    WhenShown([&](QWidget* w) {
      auto* chooser = qobject_cast<QColorDialog*>(w);
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->currentColor(), QColor(0, 0, 0));
      chooser->setCurrentColor(QColor(0x99, 0x66, 0x33));
      if (c.accept)
        chooser->accept();
      else
        chooser->reject();
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.GetColor(), c.colour);
  }
}

}  // namespace

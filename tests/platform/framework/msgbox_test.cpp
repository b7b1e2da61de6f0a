// Message boxes belong to their owner: transient for its top-level window (ours, a dialog's or
// another program's), modal to it, centred on the owner, with the OK text the program chose;
// without an owner a box is modal to the whole application.
#include "platform/framework/msgbox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "platform/framework/wnd.h"
#include "tests/platform/framework/gui_fixture.h"

namespace {

struct SeenBox {
  bool shown = false;
  e2e::WindowInfo x;  // as X has it
  unsigned long transientFor = 0;
  bool modalState = false;
  Qt::WindowModality modality = Qt::NonModal;
  QString okText;
};

QMessageBox* VisibleBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// Shows a box for hWnd and reads how it stands once X has it on the screen, then presses OK.
SeenBox ShowAndLook(HWND hWnd) {
  SeenBox seen;
  e2e::XClient& x = fwtest::X();
  QTimer look;
  int tries = 0;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QMessageBox* box = VisibleBox();
    if (!box) return;
    const e2e::XWindow id = box->winId();
    if (!x.Info(id, &seen.x) || !seen.x.viewable) {
      if (++tries < 150) return;  // three seconds
    }
    seen.shown = seen.x.viewable;
    seen.transientFor = x.TransientFor(id);
    seen.modalState = x.HasWmState(id, "_NET_WM_STATE_MODAL");
    seen.modality = box->windowModality();
    seen.okText = box->button(QMessageBox::Ok)->text();
    look.stop();
    box->accept();
  });
  look.start(20);
  EXPECT_EQ(MessageBoxA(hWnd, "Teksts", "Virsraksts", MB_OK | MB_ICONERROR), IDOK);
  return seen;
}

TEST(MessageBox, BelongsToItsOwnerAndShowsCentredOnIt) {
  REQUIRE_GUI();
  e2e::XClient& x = fwtest::X();
  SetMessageBoxOkText("Labi");
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, RECT{100, 120, 500, 420},
                           nullptr, 0));
  CWnd child;
  ASSERT_TRUE(
      child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{20, 10, 180, 130}, &top, 0));
  const e2e::XWindow host = x.CreateHostWindow(700, 500, 300, 200, 0x203040);
  CWnd* foreign = CWnd::FromHandle(HWndFromNativeId(host));
  ASSERT_NE(foreign, nullptr);
  ASSERT_TRUE(fwtest::PumpUntil([&] {
    e2e::WindowInfo info;
    return x.Info(top.GetNativeId(), &info) && info.viewable;
  }));

  const struct {
    const char* what;
    CWnd* owner;
    unsigned long topLevel;  // the window the box is transient for
    int centreX, centreY;    // the owner's centre on the screen
  } cases[] = {
      {"our top-level window", &top, top.GetNativeId(), 300, 270},
      {"a child of it", &child, top.GetNativeId(), 200, 190},
      {"another program's window", foreign, host, 850, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SeenBox seen = ShowAndLook(c.owner->m_hWnd);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.transientFor, c.topLevel);
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    EXPECT_TRUE(seen.modalState);
    EXPECT_NEAR(seen.x.x + seen.x.width / 2, c.centreX, 1);
    EXPECT_NEAR(seen.x.y + seen.x.height / 2, c.centreY, 1);
    EXPECT_EQ(seen.okText, QString::fromUtf8("Labi"));
  }

  const SeenBox ownerless = ShowAndLook(nullptr);
  ASSERT_TRUE(ownerless.shown);
  EXPECT_EQ(ownerless.modality, Qt::ApplicationModal);
  EXPECT_TRUE(ownerless.modalState);

  SetMessageBoxOkText(nullptr);
  EXPECT_NE(ShowAndLook(nullptr).okText, QString::fromUtf8("Labi"));
  x.DestroyWindow(host);
}

}  // namespace

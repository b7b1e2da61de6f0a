#include "msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QString>
#include <QWindow>
#include <cstdio>
#include <string>

#include "platform/framework/modal_focus.h"
#include "platform/framework/screen_geometry.h"
#include "platform/framework/wnd.h"

namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

std::string& OkText() {
  static std::string text;
  return text;
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The window a box for hWnd belongs to: the top-level window of ours, of a dialog or of another
// program that holds it; null when there is none.
QWindow* OwnerWindow(HWND hWnd) {
  CWnd* wnd = hWnd ? CWnd::FromHandle(hWnd) : nullptr;
  QWindow* window = wnd ? wnd->GetNativeWindow() : nullptr;
  while (window && window->parent()) window = window->parent();
  return window;
}

// A box that belongs to a window: transient for it (a window manager keeps it above its owner
// and both together), modal to it alone, and shown centred on the owner's window.
class COwnedBox final : public QMessageBox {
 public:
  COwnedBox(Icon icon, const QString& caption, const QString& text, HWND hWnd)
      : QMessageBox(icon, caption, text, QMessageBox::Ok), m_hWnd(hWnd) {
    if (QWindow* owner = OwnerWindow(hWnd)) {
      setWindowModality(Qt::WindowModal);
      winId();
      windowHandle()->setTransientParent(owner);
    }
  }

 protected:
  // The box has its final size only now, just before it is mapped.
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    CWnd* wnd = m_hWnd ? CWnd::FromHandle(m_hWnd) : nullptr;
    const RECT owner = wnd ? ScreenRectOf(wnd->GetNativeWindow()) : RECT{0, 0, 0, 0};
    if (owner.right <= owner.left || owner.bottom <= owner.top) return;
    const qreal dpr = devicePixelRatioF();
    const QPoint origin = ScreenOrigin();
    const QPoint centre((origin.x() + (owner.left + owner.right) / 2) / dpr,
                        (origin.y() + (owner.top + owner.bottom) / 2) / dpr);
    QRect box(QPoint(0, 0), size());
    box.moveCenter(centre);
    // An owner near an edge must not push the box off the screen.
    if (const QScreen* screen = QGuiApplication::screenAt(centre)) {
      const QRect area = screen->availableGeometry();
      box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() + 1 - box.width())));
      box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() + 1 - box.height())));
    }
    move(box.topLeft());
  }

 private:
  HWND m_hWnd;
};

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void SetMessageBoxOkText(const char* text) { OkText() = text ? text : ""; }

int MessageBoxA(HWND hWnd, const char* text, const char* caption, UINT type) {
  if (Hook()) return Hook()(hWnd, text, caption, type);
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  // Only a GUI application can show a box; command-line tools stop at stderr.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDOK;
  CModalFocusReturns focus;  // x11-focus-to-root
  COwnedBox box(IconOf(type), QString::fromUtf8(caption ? caption : ""),
                QString::fromUtf8(text ? text : ""), hWnd);
  if (!OkText().empty()) box.button(QMessageBox::Ok)->setText(QString::fromStdString(OkText()));
  box.exec();
  return IDOK;
}

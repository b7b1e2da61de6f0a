#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>

namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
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

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

int MessageBoxA(HWND /*hWnd*/, const char* text, const char* caption, UINT type) {
  if (Hook()) return Hook()(nullptr, text, caption, type);
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  // Only a GUI application can show a box; command-line tools stop at stderr.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDOK;
  QMessageBox box(IconOf(type), QString::fromUtf8(caption ? caption : ""),
                  QString::fromUtf8(text ? text : ""), QMessageBox::Ok);
  box.exec();
  return IDOK;
}

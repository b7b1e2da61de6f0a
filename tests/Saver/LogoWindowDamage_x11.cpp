// Xlib for the window test, apart from the saver's headers (whose names Xlib's macros clash with).
#include <QGuiApplication>

#include <X11/Xlib.h>

void SyncQtDisplay() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->display() != nullptr) XSync(x11->display(), False);
}

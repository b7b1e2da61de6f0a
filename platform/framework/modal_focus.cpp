#include "modal_focus.h"

#include <QGuiApplication>

#include "platform/framework/toolkit_workarounds.h"

CModalFocusReturns::CModalFocusReturns() : m_pWindow(QGuiApplication::focusWindow()) {}

// Without a window manager the X server hands the focus of a window that is unmapped to its
// parent, the root, where keys reach no window of ours. Asking for it is harmless under one.
CModalFocusReturns::~CModalFocusReturns() {
  static const bool on = qrx::WorkaroundOn(kX11FocusToRoot);
  if (on && m_pWindow && m_pWindow->isVisible()) m_pWindow->requestActivate();
}

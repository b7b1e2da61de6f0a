#include "modal_focus.h"

#include <QGuiApplication>

CModalFocusReturns::CModalFocusReturns() : m_pWindow(QGuiApplication::focusWindow()) {}

// Without a window manager the X server hands the focus of a window that is unmapped to its
// parent, the root, where keys reach no window of ours. Asking for it is harmless under one.
CModalFocusReturns::~CModalFocusReturns() {
  if (m_pWindow && m_pWindow->isVisible()) m_pWindow->requestActivate();
}

// The keyboard focus handed back when a modal box or dialog closes (toolkit workaround
// x11-focus-to-root). Depends on Qt Gui.
#pragma once

#include <QPointer>
#include <QWindow>

// While one exists, a box or dialog runs; as it ends, the window that had the keyboard focus
// when it began gets it back, if that window is still shown.
class CModalFocusReturns {
 public:
  CModalFocusReturns();
  ~CModalFocusReturns();
  CModalFocusReturns(const CModalFocusReturns&) = delete;
  CModalFocusReturns& operator=(const CModalFocusReturns&) = delete;

 private:
  QPointer<QWindow> m_pWindow;
};

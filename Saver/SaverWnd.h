// CSaverWnd: the full-screen window of saver mode. Hides the cursor and ends the saver at the
// first key, button or mouse movement, or when another window takes the focus. Follows the
// screen when monitors come, go or move while it runs. Depends on the render window and the
// framework.
#pragma once

#include "Render/BaseWnd.h"

class CSaverWnd : public CBaseWnd {
 public:
  // bEndWithEffect: the first input plays the closing effect instead of closing at once.
  CSaverWnd(TRenderOptions options, BOOL bEndWithEffect);

  // Creates the window over the whole primary screen.
  void CreateFullScreen();

 protected:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnMButtonDown(UINT nFlags, POINT point) override;
  void OnRButtonDown(UINT nFlags, POINT point) override;
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnSysCommand(UINT nID, LPARAM lParam) override;
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  void OnActivateApp(BOOL bActive, DWORD dwThreadID) override;
  BOOL OnNcActivate(BOOL bActive) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnDisplayChange(UINT nBitsPerPixel, int cxScreen, int cyScreen) override;
  void OnDestroy() override;
  void OnTimer(UINT_PTR nIDEvent) override;

 private:
  void OnUserInput();

  const BOOL m_bEndWithEffect;
  // Under XWayland the compositor puts the window where it likes (sway: on the focused output).
  bool m_bPlacedByCompositor = false;
};

// Process-wide input state of the saver window (one per process); ResetProcessState
// (ProcessState.h) puts it back as the process starts.
extern BOOL g_bClosingStarted;
extern BOOL g_bFirstMouseMove;
extern POINT g_ptMouseStart;
extern BOOL g_bMouseTriggered;

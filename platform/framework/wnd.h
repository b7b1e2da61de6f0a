// Framework windows: CWnd over a native QWindow with an OpenGL surface, delivering the Windows
// messages the saver handles, in the Windows order, to virtual handlers. Depends on wintypes.h,
// messages.h and Qt Gui (a QGuiApplication must exist before a window is created).
#pragma once

#include "platform/framework/messages.h"
#include "platform/wintypes.h"

struct CREATESTRUCT {
  void* lpCreateParams;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

class CWnd {
 public:
  CWnd();
  // Destroys a window that is still there (its handlers run as CWnd's, as in any destructor).
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Creates the native window (an X window with an OpenGL surface), sends WM_CREATE to OnCreate,
  // then shows it if the style has WS_VISIBLE. WS_POPUP: a top-level window without frame at the
  // rectangle, activated when shown; WS_CHILD: a child of the parent at the rectangle (parent
  // client coordinates). A child of a foreign window fills and follows it and is destroyed with it.
  // OnCreate returning -1 destroys the window (OnDestroy and PostNcDestroy run, the latter may
  // delete the object) and the result is FALSE. Rectangles and sizes are in device pixels.
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
  // WM_DESTROY (OnDestroy), then this window's child windows, then the native window and its
  // timers go, then PostNcDestroy. Destroying the application's main window posts the quit
  // message. FALSE when there is no window of ours.
  virtual BOOL DestroyWindow();

  // Queues the message; it is dropped if the window is gone by then.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Delivers the message now through WindowProc.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // A precise Qt timer delivering WM_TIMER (OnTimer) every nElapse ms; the same id restarts it.
  // lpfnTimer must be null. Returns nIDEvent, 0 on failure. Timers end with the window.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // (0, 0, width, height) of the client area in device pixels; all zero without a window.
  void GetClientRect(RECT* lpRect) const;
  // The window's rectangle in screen coordinates (device pixels).
  virtual void GetWindowRect(RECT* lpRect) const;
  void ScreenToClient(RECT* lpRect) const;
  BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  // TRUE while the window is on the screen as far as Qt knows: shown and mapped by X. A window
  // not shown yet, shown but not mapped yet, hidden or minimised shows nothing drawn in it. (A
  // child inside a host's window that is not mapped counts as visible.) FALSE without a window.
  BOOL IsWindowVisible() const;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The framework window of a handle: ours, or a lasting stand-in for a foreign window.
  static CWnd* FromHandle(HWND hWnd);

  // (Optional) The Qt window (for a foreign window, Qt's stand-in for it); null when none.
  QWindow* GetNativeWindow() const;
  // (Optional) The X window id (what a host passes on the command line); 0 when none.
  unsigned long GetNativeId() const;
  DWORD GetStyle() const { return m_dwStyle; }

  // Routes a message to its handler; the return value is the handler's result.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // (Framework internal) What the window takes on for its life (a foreign parent's follow, the
  // watch on a host, monitor covers) registers its own teardown here, once however often it is
  // taken on; DestroyWindow runs them first, last registered first. At most kMaxTeardowns.
  static constexpr int kMaxTeardowns = 4;
  void RunAtDestroy(void (*teardown)(CWnd* pWnd));

  HWND m_hWnd = nullptr;

 protected:
  // For windows made another way (dialogs, their controls): takes the handle into the framework
  // (FromHandle, messages, child destruction) and, when DestroyWindow runs, lets the subclass
  // take its widgets down between the children and PostNcDestroy.
  void AttachHandle(HWND hWnd, HWND hWndParent);
  virtual void DestroyHandle() {}

 protected:
  // Each handler's CWnd version is the default handling of its message.
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);  // 0
  virtual void OnDestroy();                             // nothing
  virtual void PostNcDestroy();                         // nothing; auto-deleting windows delete
  virtual void OnClose();                               // DestroyWindow
  virtual void OnTimer(UINT_PTR nIDEvent);              // nothing
  virtual void OnSize(UINT nType, int cx, int cy);      // nothing
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);           // nothing
  virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);        // Alt+F4: SC_CLOSE
  virtual void OnLButtonDown(UINT nFlags, POINT point);                    // nothing
  virtual void OnMButtonDown(UINT nFlags, POINT point);                    // nothing
  virtual void OnRButtonDown(UINT nFlags, POINT point);                    // nothing
  virtual void OnMouseMove(UINT nFlags, POINT point);                      // nothing
  virtual void OnSysCommand(UINT nID, LPARAM lParam);                      // SC_CLOSE: WM_CLOSE
  virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);  // nothing
  virtual void OnActivateApp(BOOL bActive, DWORD dwThreadID);              // nothing
  virtual BOOL OnNcActivate(BOOL bActive);                                 // TRUE
  // FALSE: the class cursor stays. A handler that sets its own cursor returns TRUE.
  virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // The screen changed while the program runs: the primary monitor is now cxScreen x cyScreen
  // device pixels. Nothing by default.
  virtual void OnDisplayChange(UINT nBitsPerPixel, int cxScreen, int cyScreen);

 private:
  friend class CNativeWindow;
  friend class CDialog;
  friend void DDX_Control(class CDataExchange* pDX, int nIDC, CWnd& rControl);
  friend CWnd* MakeForeignWrapper(HWND hWnd);

  // ---- A window's life in named steps (wnd_lifecycle.cpp) --------------------------------------
  // Every kind of native window (Qt's X window, CreateNative; a platform's own surface beside it)
  // is made in these steps:
  //   WatchTheSession   once per process, before the first window: X's events, the application's
  //                     state, the display's changes
  //   (the kind's own)  the native window, made and placed; one that cannot be ends the creation
  //                     with FailBeforeCreate
  //   AttachHandle      the framework knows the window: FromHandle, messages, children
  //   (the kind's own)  what it takes on for its life, each registering its teardown (RunAtDestroy)
  //   SendCreate        WM_CREATE to OnCreate; false once the window has gone (OnCreate refused
  //                     and it was destroyed, or OnCreate destroyed it)
  //   (the kind's own)  a check that it can still be drawn in, then shown with WS_VISIBLE
  // and destroyed (DestroyWindow) in these: the registered teardowns, last first; WM_DESTROY
  // (OnDestroy); the child windows; DestroyNative, where each kind of native window ends;
  // ForgetWindow (the main window's going posts the quit message); PostNcDestroy.
  BOOL CreateNative(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, HWND hWndParent, void* lpParam);
  static void WatchTheSession();
  // Returns FALSE, after PostNcDestroy (which may delete this).
  BOOL FailBeforeCreate();
  BOOL SendCreate(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, HWND hWndParent, void* lpParam);
  void RunTeardowns();
  void DestroyChildren();
  void DestroyNative();
  void ForgetWindow();
  // The native Wayland saver's window (wnd_wayland.cpp): over one output whatever rect says.
  BOOL CreateOnWayland(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                       DWORD dwStyle, const RECT& rect, void* lpParam);
  bool IsOwnWindow() const;

  void (*m_teardowns[kMaxTeardowns])(CWnd*) = {};
  int m_nTeardowns = 0;
  DWORD m_dwStyle = 0;
  HWND m_hWndParent = nullptr;
  unsigned m_nSerial = 0;  // tells a queued message's window from a later one at the same place
  bool m_bDestroying = false;
  bool m_bForeign = false;  // a stand-in for a window of another program
};

// The handle of a native window id: one of this process's windows, or a foreign X window (kept
// for the life of the process); null for 0 or an id that names no window.
HWND HWndFromNativeId(unsigned long id);
// The desktop's own window, as a foreign parent: the root, or the virtual root of a window
// manager that has one. A child made in it stays part of the desktop: below every other window,
// out of the window manager's hands, and the pointer passes through it. Null without X.
HWND GetDesktopWindow();

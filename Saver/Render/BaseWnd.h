// CBaseWnd: the window that owns everything drawn. Starts the device and the scene when it is
// created, renders a frame on every tick of its timer (the period -delay gives, 1 ms without it),
// releases the device when destroyed. Serves as the saver window's base and as the preview child.
// Depends on the scene and the framework; its implementation on the application (SaverApp.h) for
// the options and the first-frame trace.
#pragma once

#include "Scene.h"
#include "platform/framework/wnd.h"

// The window class of this process, registered by the first render window.
extern LPCSTR g_lpszWndClass;

class CBaseWnd : public CWnd {
 public:
  // bAutoDelete: the object deletes itself once its window is gone.
  explicit CBaseWnd(BOOL bAutoDelete);
  ~CBaseWnd() override;

  virtual BOOL Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd);
  // COLORREF 0x00BBGGRR to the device colour 0xFFRRGGBB; the top byte is ignored.
  void SetBackgroundColor(COLORREF rgb);

  BOOL m_bAutoDelete;
  CScene m_scene;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  // A window that changes size keeps a back buffer of its own size: the frame stays sharp.
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  void PostNcDestroy() override;
};

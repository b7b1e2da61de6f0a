// CBaseWnd: the window that owns everything drawn. Starts the device and the scene when it is
// created, renders a frame as soon as it shows and then one on every tick of its timer (the
// period -delay gives, 1 ms without it), releases the device when destroyed. Serves as the saver
// window's base and as the preview child. Depends on the scene, the framework and what it is
// given when made (RenderOptions.h).
#pragma once

#include "RenderOptions.h"
#include "Scene.h"
#include "platform/framework/wnd.h"

// The window class of this process, registered by the first render window.
extern LPCSTR g_lpszWndClass;

class CBaseWnd : public CWnd {
 public:
  // bAutoDelete: the object deletes itself once its window is gone. The options hold for the
  // window's life; the colour and the swing can be changed later (the dialog's preview).
  CBaseWnd(BOOL bAutoDelete, TRenderOptions options);
  ~CBaseWnd() override;

  virtual BOOL Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd);
  // The scene's background (CScene::SetBackgroundColor), for the dialog's preview to change.
  void SetBackgroundColor(COLORREF rgb);

  // Timer ids below this one are the frames'.
  static constexpr UINT_PTR kFirstOwnTimer = 16;

  BOOL m_bAutoDelete;
  CScene m_scene;

 protected:
  const TRenderOptions m_options;

  // The next frame is drawn from the event loop at once, and the frames after it a pause apart.
  void DrawFrameSoon();
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  // A window that changes size keeps a back buffer of its own size: the frame stays sharp.
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  void PostNcDestroy() override;
};

// The full-screen saver on Wayland, natively: its window is a surface of ours over one output
// (platform/wayland/surfaces.h) on the program's own connection, every other output gets a cover
// of the background colour, and input on any of them reaches the window as its messages.
// Depends on wnd.h, timer.h, platform/wayland and Qt Core.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/timer.h"
#include "platform/framework/wnd.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/surfaces.h"

// ---- Start-up: before the toolkit starts ----------------------------------------------------------

// For /s in a Wayland session ($WAYLAND_DISPLAY set, $QT_QPA_PLATFORM unset or Wayland's):
// opens the program's own connection, and when the compositor offers what the saver needs,
// keeps it, copies the picture of the output the saver will draw on (before anything of ours is
// shown) and starts the toolkit on Wayland for the boxes. False (the reason traced) where the
// saver goes through XWayland instead.
bool UseNativeWaylandSaver();
// Whether the saver's windows are Wayland's own (UseNativeWaylandSaver succeeded).
bool NativeWaylandSaver();
// (Framework internal) Once the toolkit runs: the connection is read on its loop. At the end,
// after every window: the connection goes.
void DriveWaylandSession();
void EndWaylandSession();

// The output the saver draws on: the first the compositor lists. Its size in pixels; false
// without a native Wayland saver.
bool WaylandSaverOutputSize(int* width, int* height);
// That output's picture as it was before the saver showed anything, width x height pixels of
// bytes B, G, R, A, rows pitch bytes apart; false when the compositor gave none or the size is
// another (a front buffer source, platform/d3d9/front_buffer.h).
bool WaylandSaverPicture(BYTE* bits, int pitch, int width, int height);

// (Framework internal) The covers of every other output for pOwner's Wayland window, in the
// colour; false when pOwner's window is not one (monitor_covers.h then covers X's monitors).
bool CoverOtherOutputs(CWnd* pOwner, COLORREF rgb);

// (Framework internal) The HWND of a native Wayland window.
class CWaylandWindow final : public QObject,
                             public HWND__,
                             public qrx::wayland::ConnectionEvents {
 public:
  explicit CWaylandWindow(CWnd* owner) : m_pOwner(owner) {}
  ~CWaylandWindow() override;

  QWindow* SurfaceWindow() override { return nullptr; }
  qrx::wayland::DrawSurface* WaylandSurface() override;

  // The saver's surface on its output, its size known; false when the compositor gave none.
  bool Create();
  // Covers in the colour (0xRRGGBB) on every output but the saver's, now and as outputs come.
  void CoverOthers(std::uint32_t rgb);
  // The client area's size in pixels (either may be null); false before the compositor gave one.
  bool ClientSize(int* width, int* height) const;

  CWnd* m_pOwner;
  CTimerTable m_timers;
  int m_nDispatchDepth = 0;

 protected:
  // Each tick is a frame: none while the compositor has not asked for the next one (a hidden
  // surface is never asked, so it draws nothing).
  void timerEvent(QTimerEvent* e) override;

 private:
  // ConnectionEvents
  void OnKey(wl_surface* surface) override;
  void OnKeyboardLeft(wl_surface* surface) override;
  void OnButton(wl_surface* surface, std::uint32_t button, double x, double y) override;
  void OnPointer(wl_surface* surface, double x, double y) override;
  void OnOutputAdded(qrx::wayland::Output& output) override;
  void OnOutputRemoved(qrx::wayland::Output& output) override;
  void OnConnectionLost() override;

  void AddCover(const qrx::wayland::Output& output);
  // The compositor has shown the saver's frames so far.
  void SaverShown(int shown);
  // Another client holds the seat's keyboard (a locker): the saver ends, as a window that loses
  // the activation on X does.
  void EndIfKeyboardTaken();
  bool IsOurs(wl_surface* surface) const;
  // Surface-local position on one of ours, in the saver's client pixels; false for a surface
  // that is not ours.
  bool ToClient(wl_surface* surface, double x, double y, POINT* pt) const;
  // Ends the saver at once, as a window that was taken away: no more frames, WM_CLOSE queued.
  void EndNow(const char* why);
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  std::unique_ptr<qrx::wayland::OutputSurface> m_saver;
  std::vector<std::unique_ptr<qrx::wayland::OutputSurface>> m_covers;
  std::uint32_t m_coverRgb = 0;
  bool m_covering = false;
  bool m_ending = false;
  bool m_bPointerReported = false;
};

// (Framework internal) Destroys the handle when it is a native Wayland window's (its surfaces and
// covers go with it); false for any other.
bool DestroyWaylandWindow(HWND hWnd);

// The native Wayland window behind a handle; null for any other.
inline CWaylandWindow* WaylandOf(HWND hWnd) { return dynamic_cast<CWaylandWindow*>(hWnd); }

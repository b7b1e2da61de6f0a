// A test's own X connection: real input through XTest, the program's windows found by pid or
// class, pixels read with XGetImage, plain host windows for preview tests, and the system-command
// client message. Depends on Xlib, XTest and XFixes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

using XWindow = unsigned long;  // an X window id
using XPixmap = unsigned long;  // an X pixmap id

// "0x…", as XScreenSaver gives a window's id.
std::string HexId(unsigned long id);

struct WindowInfo {
  XWindow id = 0;
  int x = 0, y = 0;  // relative to the parent
  int width = 0, height = 0;
  bool viewable = false;
  pid_t pid = 0;           // _NET_WM_PID, 0 when unset
  std::string wmClass;     // WM_CLASS class part
  std::string wmInstance;  // WM_CLASS instance part
};

// Pixels as 0xRRGGBB, row by row from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // How many pixels have exactly this colour.
  size_t Count(uint32_t rgb) const;
  // How much of the picture is this colour, as a share of its pixels (0 for no picture).
  double Share(uint32_t rgb) const;
  bool SavePpm(const std::string& path) const;
};

class XClient {
 public:
  // Null (with the reason) when the display cannot be opened or lacks XTest.
  static std::unique_ptr<XClient> Open(const std::string& display, std::string* why = nullptr);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  XWindow Root() const;
  void Sync();

  // Input (XTest), flushed and synced. Keys by keysym name ("Escape", "a", "Return").
  bool TapKey(const char* keysymName);
  bool PressKey(const char* keysymName);
  bool ReleaseKey(const char* keysymName);
  void Click(int button);  // 1 left, 2 middle, 3 right
  void MoveTo(int x, int y);
  void MoveBy(int dx, int dy);
  void PointerPosition(int* x, int* y);

  // Windows. Top-level here means a child of the root; Qt's 1 x 1 helper windows, unmapped
  // windows and windows of other processes are left out.
  std::vector<WindowInfo> TopLevelWindows();
  std::vector<WindowInfo> WindowsOfPid(pid_t pid);
  std::vector<WindowInfo> WindowsOfClass(const std::string& wmClass);
  std::vector<WindowInfo> ViewableChildren(XWindow parent);
  // The program's windows at any depth, as under a window manager that reparents them into
  // frames of its own (x and y relative to the frame then).
  std::vector<WindowInfo> WindowsOfPidInTree(pid_t pid);
  // False when the window does not exist (any more).
  bool Info(XWindow window, WindowInfo* info);
  bool Exists(XWindow window);

  // Pixels of a window (root when 0); the rectangle defaults to the whole window.
  Image Grab(XWindow window = 0, int x = 0, int y = 0, int width = -1, int height = -1);
  uint32_t Pixel(XWindow window, int x, int y);
  // True when the cursor now shown is fully transparent (XFixes).
  bool CursorIsBlank();

  // A plain mapped window filled with rgb, as a screen-saver host's preview area.
  XWindow CreateHostWindow(int x, int y, int width, int height, uint32_t rgb);
  // A mapped window with no background of its own: the screen keeps showing what was there until
  // something draws into it, as under a host that paints nothing before starting the saver.
  XWindow CreateSeeThroughWindow(int x, int y, int width, int height);
  // A mapped input-only window (nothing can be drawn into it), as a careless host might hand over.
  XWindow CreateInputOnlyWindow(int x, int y, int width, int height);
  // Unmaps the window and maps it again: a window without a background then shows what the
  // screen showed meanwhile, until something draws into it.
  void Remap(XWindow window);
  void Unmap(XWindow window);
  void Map(XWindow window);
  void ResizeWindow(XWindow window, int width, int height);
  void DestroyWindow(XWindow window);
  // A panel as a desktop shows one: a mapped window of type _NET_WM_WINDOW_TYPE_DOCK that
  // reserves its strip of the screen (_NET_WM_STRUT_PARTIAL) at the top or the bottom.
  XWindow CreateDockWindow(int x, int y, int width, int height, uint32_t rgb);
  // Whether the window has a property of that name (a window manager's _NET_SUPPORTING_WM_CHECK
  // on the root, say).
  bool HasProperty(XWindow window, const char* name);
  // The window this one is transient for (WM_TRANSIENT_FOR); 0 when none.
  XWindow TransientFor(XWindow window);
  // Whether the window's _NET_WM_STATE holds the atom of that name ("_NET_WM_STATE_MODAL").
  bool HasWmState(XWindow window, const char* stateName);
  // Gives the window the keyboard focus (no window manager needed).
  void Focus(XWindow window);
  // The window that has the keyboard focus (0 for none, 1 for PointerRoot).
  XWindow FocusedWindow();
  // Sends WM_SYSCOMMAND with command to a window of the program (format-32 client message).
  bool SendSysCommand(XWindow window, uint32_t command);
  // A format-32 client message of that type with no event mask: it goes to the client that made
  // the window.
  bool SendClientMessage(XWindow window, const char* type, long value = 0);

  // A pixmap of the root's depth holding the picture; it lasts while this client is connected.
  XPixmap CreatePixmap(const Image& picture);
  void FreePixmap(XPixmap pixmap);
  // Makes the picture the root's background (from the root's top-left corner) and shows it.
  void PaintRoot(const Image& picture);
  // Names a pixmap in a window's property (type PIXMAP, format 32), as a screen-saver host names
  // the screenshot it took; pixmap 0 deletes the property.
  void SetPixmapProperty(XWindow window, const char* name, XPixmap pixmap);
  // Names a window in a window's property (type WINDOW, format 32), as a window manager names
  // its virtual root (__SWM_VROOT); window 0 deletes the property.
  void SetWindowProperty(XWindow window, const char* name, XWindow value);
  // An INTEGER property of format 32 (XScreenSaver's status on the root, say); no values delete
  // it.
  void SetIntegerProperty(XWindow window, const char* name, const std::vector<long>& values);

 private:
  XClient() = default;
  // A format-32 property of that type; no values delete it.
  void SetProperty32(XWindow window, const char* name, unsigned long type,
                     const std::vector<long>& values);
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace e2e

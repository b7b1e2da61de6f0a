// The native Wayland saver: the decision at start, the picture of the saver's output, the window
// (CWaylandWindow) and its covers, and CWnd's creation of it.
#include <QCoreApplication>
#include <QTimerEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/framework/session_environment.h"
#include "platform/framework/toolkit_workarounds.h"
#include "platform/framework/trace.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/window_registry.h"
#include "platform/test_switches.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/portal_picture.h"
#include "platform/wayland/screencopy.h"
#include "platform/wayland/surfaces.h"

namespace wl = qrx::wayland;

namespace {

constexpr int kPictureBudgetMs = 500;  // what the start may spend waiting for the picture
constexpr int kPortalBudgetMs = 300;   // and for the portal's, where there is no screencopy
// The kernel's button codes (linux/input-event-codes.h).
constexpr std::uint32_t kButtonLeft = 0x110, kButtonRight = 0x111, kButtonMiddle = 0x112;
// The frames the compositor has shown by the time the saver must have the keyboard's focus.
constexpr int kFramesToTakeTheKeyboard = 3;
// A place on no output of any layout: the pointer before the compositor has said where it is.
constexpr LONG kNowhere = -32768;

bool g_bNative = false;
wl::Picture g_picture;

const wl::Output* SaverOutput() {
  wl::Connection* c = wl::Session();
  return c != nullptr && !c->Outputs().empty() ? c->Outputs().front().get() : nullptr;
}

// The output's picture from the desktop portal: its part of the whole layout's.
bool PictureFromPortal(const wl::Output& output) {
  // Toolkit workaround qt-dbus-autolaunch: asking the portal comes before the toolkit starts, and
  // without a bus it must not launch one either.
  UseOnlyASessionBusThatIsThere();
  QImage desktop;
  QString why;
  if (!wl::PortalScreenshot(&desktop, kPortalBudgetMs, &why)) {
    Trace("Saver", "No picture from the desktop portal: %s\n", why.toLocal8Bit().constData());
    return false;
  }
  std::vector<wl::OutputPlace> places;
  std::size_t which = 0;
  for (const auto& o : wl::Session()->Outputs()) {
    if (o.get() == &output) which = places.size();
    // Without xdg-output's size, the integer scale gives it (but for rotations).
    const int scale = std::max(1, o->scale);
    places.push_back({o->x, o->y, o->logicalWidth > 0 ? o->logicalWidth : o->width / scale,
                      o->logicalHeight > 0 ? o->logicalHeight : o->height / scale, o->width,
                      o->height});
  }
  if (!wl::CutOutputPart(desktop, places, which, &g_picture)) {
    Trace("Saver", "The desktop portal's picture (%dx%d) does not hold output %s\n",
          desktop.width(), desktop.height(), output.name.c_str());
    return false;
  }
  Trace("Saver", "Picture of output %s from the desktop portal\n", output.name.c_str());
  return true;
}

// Before anything of ours is mapped: screencopy where offered, else the desktop portal.
bool TakePicture(const wl::Output& output) {
  wl::Connection& c = *wl::Session();
  if (c.Screencopy() != nullptr &&
      !qrx::test_switches::IsOn(qrx::test_switches::kWaylandNoScreencopy))
    return wl::CaptureOutput(c, output, &g_picture, kPictureBudgetMs);
  return PictureFromPortal(output);
}

LPARAM PointParam(POINT pt) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(pt.x)),
                    static_cast<WORD>(static_cast<short>(pt.y)));
}

}  // namespace

// ---- Start-up -------------------------------------------------------------------------------------

bool UseNativeWaylandSaver() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (display == nullptr || *display == '\0') return false;
  if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "wayland", 7) != 0)
    return false;
  std::string why;
  if (!wl::OpenSession(&why)) {
    Trace("Saver", "Through XWayland: %s\n", why.c_str());
    return false;
  }
  g_bNative = true;
  const wl::Output* output = SaverOutput();
  if (!TakePicture(*output)) {
    g_picture = {};
    Trace("Saver", "No picture of output %s: the opening starts from the background\n",
          output->name.c_str());
  }
  Trace("Saver", "Native Wayland saver on output %s (%dx%d)\n", output->name.c_str(),
        output->width, output->height);
  // The boxes go on Wayland too, through XWayland where Qt's own plugin is missing.
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
  return true;
}

bool NativeWaylandSaver() { return g_bNative && wl::Session() != nullptr; }

void DriveWaylandSession() {
  if (NativeWaylandSaver()) wl::Session()->DriveFromEventLoop();
}

void EndWaylandSession() {
  g_picture = {};
  wl::CloseSession();
}

bool WaylandSaverOutputSize(int* width, int* height) {
  const wl::Output* output = NativeWaylandSaver() ? SaverOutput() : nullptr;
  if (output == nullptr) return false;
  *width = output->width;
  *height = output->height;
  return true;
}

bool WaylandSaverPicture(BYTE* bits, int pitch, int width, int height) {
  if (g_picture.width != width || g_picture.height != height || g_picture.bits.empty())
    return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * pitch,
                g_picture.bits.data() + static_cast<std::size_t>(y) * width * 4,
                static_cast<std::size_t>(width) * 4);
  return true;
}

bool CoverOtherOutputs(CWnd* pOwner, COLORREF rgb) {
  CWaylandWindow* window = pOwner != nullptr ? WaylandOf(pOwner->m_hWnd) : nullptr;
  if (window == nullptr) return false;
  window->CoverOthers((static_cast<std::uint32_t>(GetRValue(rgb)) << 16) |
                      (static_cast<std::uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb));
  return true;
}

// ---- The window -----------------------------------------------------------------------------------

CWaylandWindow::~CWaylandWindow() {
  if (wl::Session() != nullptr) wl::Session()->SetEvents(nullptr);
  m_covers.clear();
  m_saver.reset();
}

wl::DrawSurface* CWaylandWindow::WaylandSurface() { return m_saver.get(); }

bool CWaylandWindow::Create() {
  wl::Connection* c = wl::Session();
  const wl::Output* output = SaverOutput();
  if (c == nullptr || output == nullptr) return false;
  c->SetEvents(this);
  m_saver = wl::OutputSurface::Create(*c, *output);
  m_saver->m_onClosed = [this] { EndNow("the compositor closed it"); };
  m_saver->m_onShown = [this](int shown) { SaverShown(shown); };
  m_saver->m_onResize = [this](int width, int height) {
    Send(WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  };
  return m_saver->WaitForSize();
}

bool CWaylandWindow::ClientSize(int* width, int* height) const {
  int w = 0, h = 0;
  if (m_saver == nullptr || !m_saver->PixelSize(&w, &h)) return false;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

void CWaylandWindow::CoverOthers(std::uint32_t rgb) {
  m_coverRgb = rgb;
  m_covering = true;
  wl::Connection* c = wl::Session();
  if (c == nullptr) return;
  for (const auto& output : c->Outputs())
    if (output.get() != &m_saver->OnOutput()) AddCover(*output);
  c->Flush();
}

void CWaylandWindow::AddCover(const wl::Output& output) {
  const bool covered = std::any_of(m_covers.begin(), m_covers.end(),
                                   [&](const auto& s) { return &s->OnOutput() == &output; });
  if (covered || m_saver == nullptr || &output == &m_saver->OnOutput()) return;
  auto cover = wl::OutputSurface::Create(*wl::Session(), output);
  wl::OutputSurface* raw = cover.get();
  // A cover the compositor takes away (its output going) goes quietly; the saver goes on.
  cover->m_onClosed = [this, raw] {
    Trace("Saver", "The compositor closed the cover of output %s\n", raw->OnOutput().name.c_str());
    QMetaObject::invokeMethod(
        this,
        [this, raw] {
          std::erase_if(m_covers, [raw](const auto& s) { return s.get() == raw; });
        },
        Qt::QueuedConnection);
  };
  cover->ShowColour(m_coverRgb);
  m_covers.push_back(std::move(cover));
}

void CWaylandWindow::timerEvent(QTimerEvent* e) {
  UINT_PTR id;
  if (m_pOwner == nullptr || m_ending || !m_timers.Find(e->timerId(), &id)) return;
  if (m_saver == nullptr || !m_saver->WantsFrame()) return;
  ++m_nDispatchDepth;
  Send(WM_TIMER, id);
  --m_nDispatchDepth;
}

LRESULT CWaylandWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pOwner != nullptr ? m_pOwner->WindowProc(message, wParam, lParam) : 0;
}

bool CWaylandWindow::ToClient(wl_surface* surface, double x, double y, POINT* pt) const {
  if (m_saver == nullptr || surface == nullptr) return false;
  const wl::Output& saver = m_saver->OnOutput();
  const int scale = m_saver->Scale();
  if (surface == m_saver->Surface()) {
    *pt = POINT{static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
    return true;
  }
  for (const auto& cover : m_covers) {
    if (cover->Surface() != surface) continue;
    const wl::Output& at = cover->OnOutput();
    *pt = POINT{static_cast<LONG>((x + at.x - saver.x) * scale),
                static_cast<LONG>((y + at.y - saver.y) * scale)};
    return true;
  }
  return false;
}

void CWaylandWindow::OnKey(wl_surface*) {
  if (m_ending) return;
  ++m_nDispatchDepth;
  Send(WM_KEYDOWN, VK_UNKNOWN, 1);
  --m_nDispatchDepth;
}

void CWaylandWindow::OnButton(wl_surface* surface, std::uint32_t button, double x, double y) {
  POINT pt{};
  if (m_ending || !ToClient(surface, x, y, &pt)) return;
  UINT message;
  UINT flags;
  if (button == kButtonLeft) {
    message = WM_LBUTTONDOWN;
    flags = MK_LBUTTON;
  } else if (button == kButtonRight) {
    message = WM_RBUTTONDOWN;
    flags = MK_RBUTTON;
  } else if (button == kButtonMiddle) {
    message = WM_MBUTTONDOWN;
    flags = MK_MBUTTON;
  } else {
    return;
  }
  ++m_nDispatchDepth;
  Send(message, flags, PointParam(pt));
  --m_nDispatchDepth;
}

// An enter reports where the pointer is, as Windows does for a window shown under it.
void CWaylandWindow::OnPointer(wl_surface* surface, double x, double y) {
  POINT pt{};
  if (m_ending || !ToClient(surface, x, y, &pt)) return;
  m_bPointerReported = true;
  ++m_nDispatchDepth;
  Send(WM_MOUSEMOVE, 0, PointParam(pt));
  --m_nDispatchDepth;
}

// Toolkit workaround wayland-pointer-unknown-at-map (toolkit_workarounds.h): a compositor that
// tells where the pointer is as our surface appears does so before it shows the surface's first
// frame. Where none came by then, the pointer is reported far outside the window, where it can
// never be, so the first real move differs from it.
void CWaylandWindow::SaverShown(int shown) {
  // With the keyboard to itself, the compositor gives the surface the keyboard's focus as it maps
  // it, before it shows the first frame: a focus elsewhere a few frames later is held (by a
  // locker). A keyboard that went meanwhile (a virtual one's client ending) has said so by then.
  if (shown == kFramesToTakeTheKeyboard) EndIfKeyboardTaken();
  if (shown != 1) return;
  static const bool on = qrx::WorkaroundOn(kWaylandPointerUnknownAtMap);
  if (m_bPointerReported || m_ending || !on) return;
  m_bPointerReported = true;
  ++m_nDispatchDepth;
  Send(WM_MOUSEMOVE, 0, PointParam(POINT{kNowhere, kNowhere}));
  --m_nDispatchDepth;
}

// The focus moving from one surface of ours to another comes as a leave and an enter together,
// so what it has become is looked at once both are read.
void CWaylandWindow::OnKeyboardLeft(wl_surface* surface) {
  if (m_ending || !IsOurs(surface)) return;
  QMetaObject::invokeMethod(this, [this] { EndIfKeyboardTaken(); }, Qt::QueuedConnection);
}

void CWaylandWindow::EndIfKeyboardTaken() {
  wl::Connection* c = wl::Session();
  if (m_ending || c == nullptr || !c->HasKeyboard() || IsOurs(c->m_keyboardSurface)) return;
  EndNow("another client holds the keyboard");
}

bool CWaylandWindow::IsOurs(wl_surface* surface) const {
  if (surface == nullptr) return false;
  if (m_saver != nullptr && surface == m_saver->Surface()) return true;
  return std::any_of(m_covers.begin(), m_covers.end(),
                     [surface](const auto& s) { return s->Surface() == surface; });
}

void CWaylandWindow::OnOutputAdded(wl::Output& output) {
  Trace("Saver", "Output %s added (%dx%d)\n", output.name.c_str(), output.width, output.height);
  if (m_covering) AddCover(output);
}

void CWaylandWindow::OnOutputRemoved(wl::Output& output) {
  Trace("Saver", "Output %s removed\n", output.name.c_str());
  if (m_saver != nullptr && &output == &m_saver->OnOutput()) {
    EndNow("its output went");
    return;
  }
  std::erase_if(m_covers, [&](const auto& s) { return &s->OnOutput() == &output; });
}

void CWaylandWindow::OnConnectionLost() { EndNow("the connection to the compositor broke"); }

void CWaylandWindow::EndNow(const char* why) {
  if (m_ending) return;
  m_ending = true;
  Trace("Saver", "The saver's surface is gone: %s\n", why);
  m_timers.KillAll(this);
  if (m_pOwner != nullptr) m_pOwner->PostMessage(WM_CLOSE);
}

// ---- CWnd -----------------------------------------------------------------------------------------

// The same steps as Qt's windows take (wnd_lifecycle.cpp), with the window on the output whatever
// the rectangle says: WM_CREATE gets the output's size, and the surface shows with its first frame.
BOOL CWnd::CreateOnWayland(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                           DWORD dwStyle, const RECT& rect, void* lpParam) {
  auto* window = new CWaylandWindow(this);
  if (!window->Create()) {
    Trace("Saver", "The compositor gave the saver no surface\n");
    delete window;
    return FailBeforeCreate();
  }
  m_dwStyle = dwStyle;
  AttachHandle(window, nullptr);
  int width = 0, height = 0;
  window->ClientSize(&width, &height);
  const RECT onOutput{rect.left, rect.top, rect.left + width, rect.top + height};
  return SendCreate(dwExStyle, lpszClassName, lpszWindowName, dwStyle, onOutput, nullptr, lpParam);
}

bool DestroyWaylandWindow(HWND hWnd) {
  CWaylandWindow* window = WaylandOf(hWnd);
  if (window == nullptr) return false;
  window->m_timers.KillAll(window);
  window->m_pOwner = nullptr;
  if (window->m_nDispatchDepth > 0)
    window->deleteLater();
  else
    delete window;
  return true;
}

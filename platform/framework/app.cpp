/*
 * Carries a program from its application object to its exit code. The CWinApp constructor records
 * the object in g_pApp; AfxWinMain finds it there, probes the display, creates QApplication, then
 * runs InitInstance and the event loop. PostQuitMessage stores the code in g_nQuitCode and queues
 * the end of the loop, and ExitInstance reads the code back. Order matters at both ends: the probe
 * connection stays open until Qt has connected, and windows go before the Wayland session, which
 * goes before QApplication.
 */
#include "app.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QWindow>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/framework/profile.h"
#include "platform/framework/session_environment.h"
#include "platform/framework/signals.h"
#include "platform/framework/sysinfo.h"
#include "platform/framework/window_surface.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/wnd.h"
#include "platform/framework/toolkit_workarounds.h"

namespace {

CWinApp* g_pApp = nullptr;
int g_nQuitCode = 0;

// The program file's name without folder and extension.
std::string ProgramName() {
  char path[PATH_MAX];
  if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return "program";
  std::string name = path;
  // The folder goes first, so a dot in a folder name cannot cut the result: /opt/a.b/saver.bin
  // becomes saver.bin, then saver. A leading dot is kept, so .saver does not end up empty.
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

CWinApp::CWinApp(const char* lpszAppName)
    : m_strAppName(lpszAppName ? lpszAppName : ProgramName()) {
  m_pszAppName = m_strAppName.c_str();
  m_pszProfileName = m_pszAppName;
  g_pApp = this;
}

CWinApp::~CWinApp() {
  // A later application object may have taken over g_pApp; then it must stay.
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return g_nQuitCode; }

void CWinApp::SetRegistryKey(const char* lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
  m_pszRegistryKey = m_strRegistryKey.c_str();
}

std::string CWinApp::GetProfileFilePath() const {
  return ProfileFilePath(m_pszRegistryKey, m_pszProfileName);
}

UINT CWinApp::GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault) {
  return ReadProfileInt(GetProfileFilePath(), lpszSection, lpszEntry, static_cast<UINT>(nDefault));
}

BOOL CWinApp::WriteProfileSection(const char* lpszSection, std::span<const ProfileValue> values) {
  return ::WriteProfileSection(GetProfileFilePath(), lpszSection, values) ? TRUE : FALSE;
}

CWinApp* AfxGetApp() { return g_pApp; }

void PostQuitMessage(int nExitCode) {
  g_nQuitCode = nExitCode;
  if (!QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [nExitCode] { QCoreApplication::exit(nExitCode); },
      Qt::QueuedConnection);
}

bool HaveDisplay(std::string* why, std::uint32_t* windowVisual, xcb_connection_t** keepOpen) {
  if (windowVisual) *windowVisual = 0;
  if (keepOpen) *keepOpen = nullptr;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Only three characters are compared, so a value that goes on after xcb still gets the X server
  // check.
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    if (why) *why = "no display: DISPLAY is not set (no X server to show windows on)";
    return false;
  }
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display, &screen);
  const bool ok = c && xcb_connection_has_error(c) == 0;
  const auto chooseVisual = WindowSurface().chooseVisual;
  if (ok && windowVisual && chooseVisual) *windowVisual = chooseVisual(c, screen);
  // A good connection is either handed to the caller, who must close it, or closed here. One in
  // error is closed too, as xcb still holds memory for it.
  if (ok && keepOpen)
    *keepOpen = c;
  else if (c)
    xcb_disconnect(c);
  if (!ok && why) *why = std::string("no display: cannot connect to the X server ") + display;
  return ok;
}

QtCommandLine::QtCommandLine(char* program, std::uint32_t visual) {
  argv[0] = program;
  // A visual of 0x21 gives argc 3: the program, -visual, 0x21. Both added entries point into this
  // object's own arrays, so it must stay in place while argv is in use.
  if (visual == 0 || !qrx::WorkaroundOn(kQtVisualByColour)) return;
  std::snprintf(m_visual, sizeof m_visual, "0x%x", visual);
  argv[1] = m_visualSwitch;
  argv[2] = m_visual;
  argc = 3;
}

void PreferX11Platform() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Overwriting is on because a variable that is set but empty counts as unset here and has to be
  // replaced.
  if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

namespace {

// A termination signal closes the main window, as a user's close does (signals.h).
void CloseMainWindow(bool queued) {
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (!main) return;
  if (queued)
    main->PostMessage(WM_CLOSE);
  else
    main->SendMessage(WM_CLOSE);
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    std::fprintf(stderr, "no application object\n");
    return 1;
  }
  app->m_argc = argc;
  app->m_argv = argv;
  g_nQuitCode = 0;

  std::unique_ptr<QApplication> qapp;
  if (!QCoreApplication::instance()) {
    PreferX11Platform();
    std::string why;
    std::uint32_t visual = 0;
    xcb_connection_t* probe = nullptr;
    if (!HaveDisplay(&why, &visual, &probe)) {
      std::fprintf(stderr, "%s: %s\n", app->m_pszAppName, why.c_str());
      return 1;
    }
    static char program[] = "program";
    // Static because QApplication keeps using argc and argv by reference, so both must outlive it.
    static QtCommandLine qtArgs(argc > 0 ? argv[0] : program, visual);
    // Toolkit workarounds qt-dbus-autolaunch and qt-runtime-folder (toolkit_workarounds.h).
    UseOnlyASessionBusThatIsThere();
    {
      const CStartupRuntimeFolder runtime;
      qapp = std::make_unique<QApplication>(qtArgs.argc, qtArgs.argv);
    }
    if (probe) xcb_disconnect(probe);
    InstallTerminationSignals(&CloseMainWindow);
    DriveWaylandSession();
  }
  // Closing the last window does not end the loop; the quit message does.
  QGuiApplication::setQuitOnLastWindowClosed(false);

  int code = 0;
  if (!app->InitInstance()) {
    // InitInstance may have made a window before it returned FALSE.
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    QApplication::exec();
    code = app->ExitInstance();
  }
  // Windows the program left open go with the application, without messages, as the system
  // would take them down at process end; the application then goes while Qt is still whole.
  if (qapp) {
    for (QWindow* w : QGuiApplication::topLevelWindows()) w->destroy();
    EndWaylandSession();
    qapp.reset();
    // Comes after Qt is gone, so a process ended by a signal has already been through the whole
    // shutdown.
    RestoreTerminationSignals();
    EndByTerminationSignal();
  }
  return code;
}

// The application object and its runner: CWinApp (one per program, constructed statically),
// InitInstance and the message loop over QApplication, profile functions, the quit message, and
// the check for a display. Depends on cursor.h and profile.h; its implementation on the windows
// (wnd.h) and Qt Widgets.
#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

#include "platform/framework/cursor.h"
#include "platform/framework/profile.h"
#include "platform/wintypes.h"

class CWnd;

class CWinApp {
 public:
  // lpszAppName null: the program file's name without folder and extension.
  explicit CWinApp(const char* lpszAppName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // TRUE: run the message loop until the main window is destroyed (or the quit message);
  // FALSE: end at once.
  virtual BOOL InitInstance();
  // The exit code, either way; by default the quit message's (0 when none came).
  virtual int ExitInstance();

  // Settings go to <config home>/<key>/<profile name>.ini (see profile.h).
  void SetRegistryKey(const char* lpszRegistryKey);
  UINT GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault);
  // Stores the values as the whole settings file, all or none (see WriteProfileSection).
  BOOL WriteProfileSection(const char* lpszSection, std::span<const ProfileValue> values);
  // (Optional) Where the profile functions read and write.
  std::string GetProfileFilePath() const;

  // IDC_BLANK: the fully transparent cursor; other ids: null.
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursorResource(nIDResource); }
  HCURSOR LoadStandardCursor(UINT nID) const { return LoadStandardCursorShape(nID); }
  // An icon the program registered (RegisterIconResource); null otherwise.
  HICON LoadIcon(UINT nIDResource) const { return LoadIconResource(nIDResource); }

  CWnd* m_pMainWnd = nullptr;
  const char* m_pszAppName = nullptr;
  const char* m_pszRegistryKey = nullptr;
  const char* m_pszProfileName = nullptr;
  // The command line as the program got it: m_argv[0] is the program, m_argc counts it.
  int m_argc = 0;
  char** m_argv = nullptr;

 private:
  std::string m_strAppName;
  std::string m_strRegistryKey;
};

// The one application object; null when none is constructed.
CWinApp* AfxGetApp();

// The program's main(): checks for a display (when no Qt application exists yet), makes the
// QApplication, runs InitInstance and, when it returns TRUE, the message loop. Returns the exit
// code: ExitInstance's, or 1 when there is no application object or no display (a message on
// stderr says why). A termination signal (signals.h) ends the process by that signal instead,
// after the same orderly close.
int AfxWinMain(int argc, char** argv);

// Asks the message loop to end with nExitCode once it gets to the message (queued, so a call
// before the loop starts ends it at its first message).
void PostQuitMessage(int nExitCode);

// Whether a GUI can start: an X server accepts a connection, or QT_QPA_PLATFORM names a platform
// other than xcb (which is trusted). Otherwise false, with the reason in *why. With windowVisual,
// the X visual the windows get on that server (window_surface.h), chosen while connected (0: none
// chosen, or not X).
// With keepOpen, the connection is handed over open (null where none was made), to be closed once
// Qt has made its own: an X server can refuse a connection made just after another closed (Xvfb
// refused most of them after a GLX query).
bool HaveDisplay(std::string* why, std::uint32_t* windowVisual = nullptr,
                 xcb_connection_t** keepOpen = nullptr);

// The command line Qt is started with: the program's name (not the saver's own switches, -s,
// -c:...) and, when visual is not 0, the windows' visual for every window ("-visual 0x…"): left
// to itself, Qt would match one by its colour sizes alone (toolkit workaround qt-visual-by-colour
// in toolkit_workarounds.h). Lives as long as Qt's application.
struct QtCommandLine {
  QtCommandLine(char* program, std::uint32_t visual);
  QtCommandLine(const QtCommandLine&) = delete;
  QtCommandLine& operator=(const QtCommandLine&) = delete;

  int argc = 1;
  char* argv[4] = {};

 private:
  char m_visualSwitch[8] = "-visual";
  char m_visual[16] = {};
};

// Sets QT_QPA_PLATFORM to xcb unless it names a platform already: the windows, host windows and
// screen grabs are X's, so in a Wayland session the program runs through XWayland as on X.
// AfxWinMain calls it before anything looks at the display.
void PreferX11Platform();

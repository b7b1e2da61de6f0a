#include "SaverApp.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "CommandLine.h"
#include "ConfigDlg.h"
#include "ModelFile.h"
#include "Options.h"
#include "Render/BaseWnd.h"
#include "Resources.h"
#include "SaverWnd.h"
#include "TraceLines.h"
#include "platform/d3d9/front_buffer.h"
#include "platform/framework/msgbox.h"
#include "platform/framework/sysinfo.h"
#include "platform/framework/trace.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/wnd.h"
#include "platform/x11/host_screenshot.h"

char g_szProgramFolder[4096];

// Every profile function, and the dialog's word on a failed write, name the same file.
CSaverApp::CSaverApp() { SetRegistryKey(kRegistryKey); }

CSaverApp* SaverApp() { return static_cast<CSaverApp*>(AfxGetApp()); }

BOOL CSaverApp::InitInstance() {
  CWinApp::InitInstance();
  SetMessageBoxOkText(kOkText);
  const SaverCommand cmd = ProcessCommand(m_argc, m_argv);
  LoadOptions(cmd.overrides);
  m_bShowFps = cmd.showFps;
  m_nFrameDelay = cmd.delayMicroseconds;
  FindProgramFolder();

  switch (cmd.mode) {
    case SaverMode::Config:
      RunConfigDialog(nullptr);
      return FALSE;
    case SaverMode::Saver: {
      // The opening grows out of the picture of the output the saver covers.
      if (NativeWaylandSaver()) qrx::d3d9::SetFrontBufferSource(WaylandSaverPicture);
      auto* pWnd = new CSaverWnd(RenderOptions(), m_options.m_bEndWithEffect);
      m_pMainWnd = pWnd;
      pWnd->CreateFullScreen();
      return TRUE;
    }
    case SaverMode::Preview:
      return StartPreview(cmd.windowId, cmd.daemonWindow, cmd.onRoot);
    case SaverMode::ConfigWithOwner: {
      HWND hOwner =
          cmd.windowId > 0 ? HWndFromNativeId(static_cast<unsigned long>(cmd.windowId)) : nullptr;
      RunConfigDialog(hOwner ? CWnd::FromHandle(hOwner) : nullptr);
      return FALSE;
    }
    case SaverMode::None:
    case SaverMode::Help:
    case SaverMode::Version:
    case SaverMode::BadArguments:  // answered on the console before the application started
      break;
  }
  return FALSE;
}

// An id that names no window to draw in (none, a pixmap, an input-only window) is the host's
// mistake: it is named, and the program ends at once with status 2. On the desktop, as a hack
// run by hand with -root, the desktop's window is the host.
BOOL CSaverApp::StartPreview(long hostId, bool bDaemonWindow, bool onDesktop) {
  HWND hHost = onDesktop    ? GetDesktopWindow()
               : hostId > 0 ? HWndFromNativeId(static_cast<unsigned long>(hostId))
                            : nullptr;
  if (!hHost) {
    std::fputs("qrxlogo: ", stderr);
    std::fprintf(stderr, kNoSuchWindow, static_cast<unsigned long>(hostId),
                 static_cast<unsigned long>(hostId));
    std::fputs("\n", stderr);
    m_bBadHostWindow = TRUE;
    return FALSE;
  }
  CWnd* pHost = CWnd::FromHandle(hHost);
  // A host that blanked the screen before starting us left the desktop's picture on its window;
  // a daemon that hands us its window may still be storing it.
  const auto host = static_cast<std::uint32_t>(pHost->GetNativeId());
  qrx::d3d9::SetFrontBufferSource([host, bDaemonWindow](BYTE* bits, int pitch, int w, int h) {
    return qrx::x11::ReadHostPicture(host, bDaemonWindow, bits, pitch, w, h);
  });
  RECT rc{};
  pHost->GetClientRect(&rc);
  auto* pWnd = new CBaseWnd(TRUE, RenderOptions());
  if (!pWnd->Create(0, WS_CHILD | WS_VISIBLE, rc, pHost)) return FALSE;  // deleted itself
  m_pMainWnd = pWnd;
  return TRUE;
}

void CSaverApp::LoadOptions(const COptionOverrides& overrides) {
  for (const OptionInfo* option : kOptions) {
    UINT value = option->defaultValue;
    if (!overrides.Get(*option, &value) && option->entry)
      value = GetProfileInt(kOptionsSection, option->entry, static_cast<int>(option->defaultValue));
    SetOptionValue(m_options, *option, value);
  }
}

void CSaverApp::FindProgramFolder() {
  GetModuleFileName(nullptr, g_szProgramFolder, sizeof g_szProgramFolder);
  Trace("Saver", "Module's file name: %s\n", g_szProgramFolder);
  if (char* sep = std::strrchr(g_szProgramFolder, '/')) *sep = '\0';
  Trace("Saver", "Folder name: %s\n", g_szProgramFolder);
}

// The options take effect at the next start: only the stored values change here.
void CSaverApp::RunConfigDialog(CWnd* pOwner) {
  Trace("Saver", "%s%lu\n", kConfigDialogTrace, pOwner ? pOwner->GetNativeId() : 0UL);
  CConfigDlg dlg(RenderOptions(), pOwner);
  dlg.m_options = m_options;
  // OK has stored the options before the dialog ended (a failed write keeps it open).
  dlg.DoModal();
}

BOOL CSaverApp::StoreOptions(const COptions& options) {
  ProfileValue values[kOptionCount] = {};
  size_t n = 0;
  for (const OptionInfo* option : kOptions)
    if (option->entry) values[n++] = {option->entry, OptionValue(options, *option)};
  return WriteProfileSection(kOptionsSection, std::span<const ProfileValue>(values, n));
}

TRenderOptions CSaverApp::RenderOptions() {
  TRenderOptions options;
  options.rgbBackground = m_options.m_rgbBackground;
  options.bPendulous = m_options.m_bPendulous;
  options.bRound = m_options.m_bRound;
  options.bShowFps = m_bShowFps;
  options.nFrameDelay = m_nFrameDelay;
  options.modelFile = FindModelFile(g_szProgramFolder);
  options.onStartFailed = [this] { m_bStartFailed = TRUE; };
  return options;
}

// A start that failed has said why in its box, and a bad host window on stderr; the status says
// which.
int CSaverApp::ExitInstance() {
  const int code = CWinApp::ExitInstance();
  if (m_bBadHostWindow) return 2;
  return m_bStartFailed ? 1 : code;
}

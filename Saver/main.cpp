// The program's entry: the saver's own headless snapshot mode, or the application's start-up.
#include <cstring>

#include "CommandLine.h"
#include "SaverApp.h"
#include "Snapshot.h"
#include "Workarounds.h"
#include "platform/d3d9/window_format.h"
#include "platform/framework/window_surface.h"
#include "platform/framework/wayland_window.h"

static CSaverApp theApp;

int main(int argc, char** argv) {
  TraceWorkarounds();
  if (argc >= 2 && std::strcmp(argv[1], "--snapshot") == 0)
    return RunSnapshotCommand(argc - 2, argv + 2);
  // Help, the version and bad flags need no display.
  const SaverCommand cmd = ProcessCommand(argc, argv);
  if (IsAnsweredOnTheConsole(cmd.mode)) return AnswerOnTheConsole(cmd);
  // Every window is one the device draws into.
  SetWindowSurface({qrx::d3d9::DeviceWindowFormat(), &qrx::d3d9::DeviceWindowVisual});
  // In a Wayland session the saver covers the outputs natively where the compositor lets it;
  // the previews and the dialog name X windows, so they stay on XWayland.
  if (cmd.mode == SaverMode::Saver) UseNativeWaylandSaver();
  return AfxWinMain(argc, argv);
}

// The program's entry: the saver's own headless snapshot mode, or the application's start-up.
#include <cstdlib>
#include <cstring>

#include "CommandLine.h"
#include "SaverApp.h"
#include "Snapshot.h"

static CSaverApp theApp;

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--snapshot") == 0)
    return RunSnapshotCommand(argc - 2, argv + 2);
  // Help, the version and bad flags need no display.
  const SaverCommand cmd = ParseCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  if (IsAnsweredOnTheConsole(cmd.mode)) return AnswerOnTheConsole(cmd);
  return AfxWinMain(argc, argv);
}

// The program's entry: the saver's own headless snapshot mode, or the application's start-up.
#include <cstring>

#include "SaverApp.h"
#include "Snapshot.h"

static CSaverApp theApp;

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--snapshot") == 0) {
    if (argc < 3) {
      std::fputs("usage: qrxlogo --snapshot <folder>\n", stderr);
      return 2;
    }
    return RunSnapshots(argv[2]);
  }
  return AfxWinMain(argc, argv);
}

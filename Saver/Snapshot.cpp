/*
 * Takes what follows --snapshot, chooses between a single frame and a folder, and draws the
 * folder's series. The single form is parsed into a TSnapshotRequest and handed to RunSnapshot.
 * The series freezes the clock, sets up one offscreen scene, then for each moment steps the clock,
 * renders, reads the back buffer and saves it.
 */
#include "Snapshot.h"

#include <QDir>
#include <QImage>
#include <cstdio>
#include <string>

#include "ModelFile.h"
#include "Render/Scene.h"
#include "Resources.h"
#include "SaverApp.h"
#include "platform/framework/systime.h"

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 960;
// Moments after the start, in ms: the opening, its middle, the clock at rest.
constexpr DWORD kMoments[] = {0, 2500, 5000, 7500, 10000, 12000};

}  // namespace

int RunSnapshotCommand(int argc, const char* const* argv) {
  TSnapshotRequest request;
  std::string error;
  // A bare name such as "out" means a folder, while "out --round" or "out.PNG" means one frame. A
  // missing, empty or dash-led first argument also goes to the parser, which words the error.
  const bool folder =
      argc >= 1 && argv[0] && *argv[0] && argv[0][0] != '-' && !IsSingleFrameSnapshot(argc, argv);
  if (folder) return RunSnapshots(argv[0]);
  if (!ParseSnapshotRequest(argc, argv, &request, &error)) {
    std::fprintf(stderr, "qrxlogo: %s\n%s\n", error.c_str(), kSeeHelp);
    return 2;
  }
  return RunSnapshot(request);
}

int RunSnapshots(const char* dir) {
  if (!QDir().mkpath(QString::fromLocal8Bit(dir))) {
    std::fprintf(stderr, "qrxlogo: cannot create the folder %s\n", dir);
    return 1;
  }
  // A frozen clock, so each frame shows exactly its moment.
  FakeClock clock{};
  clock.stStart = SYSTEMTIME{2026, 12, 0, 15, 10, 8, 30, 0};
  clock.bFrozen = true;
  SetFakeClock(&clock);

  CSaverApp& app = *SaverApp();
  app.LoadOptions();
  app.FindProgramFolder();
  auto* scene = new CScene;  // large: keep it off the stack
  // Stays 1 unless both the device and the model come up, so a failed setup skips the drawing but
  // still reaches Cleanup and delete.
  int status = 1;
  scene->m_bRound = app.m_options.m_bRound;
  if (scene->InitD3D(nullptr, kWidth, kHeight) &&
      scene->InitScene(FindModelFile(g_szProgramFolder))) {
    scene->SetBackgroundColor(app.m_options.m_rgbBackground);
    scene->m_bPendulous = app.m_options.m_bPendulous;
    status = 0;
    DWORD now = 0;
    int index = 0;
    for (DWORD moment : kMoments) {
      // Moments count from the start but the clock takes a step: 2500 to 5000 advances it by 2500.
      // kMoments must stay ascending, since this unsigned difference would wrap.
      AdvanceFakeClock(moment - now);
      now = moment;
      scene->Render();
      QString path = QDir(QString::fromLocal8Bit(dir))
                         .filePath(QString::asprintf("frame-%02d-%05ums.png", index++, moment));
      if (!ReadBackBuffer(scene->m_pDevice, kWidth, kHeight).save(path)) {
        std::fprintf(stderr, "qrxlogo: could not write %s\n", qPrintable(path));
        status = 1;
        break;
      }
    }
    if (status == 0) std::printf("qrxlogo: wrote %d frames to %s\n", index, dir);
  }
  scene->Cleanup();
  delete scene;
  return status;
}

// The single-frame snapshot: one frame of the saver at a chosen moment, offscreen, to a PNG file.
// The clock is frozen at the start and moved on the way a running saver lives through the time;
// the desktop picture, if any, reaches the opening through the device's front buffer.
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BackBufferImage.h"
#include "MyScript.h"
#include "ModelFile.h"
#include "Render/Scene.h"
#include "Resources.h"
#include "SaverApp.h"
#include "Snapshot.h"
#include "platform/d3d9/front_buffer.h"
#include "platform/framework/systime.h"

namespace {

// The day a given --time is shown on. Fixed, because the rings' axes at a full minute come from
// the calendar second: the same command draws the same frame.
constexpr WORD kYear = 2026, kMonth = 12, kDay = 15;

void Say(const char* text, const std::string& value) {
  std::fputs("qrxlogo: ", stderr);
  std::fprintf(stderr, text, value.c_str());
  std::fputc('\n', stderr);
}

// Whether the file can be made or replaced, judged before any work is done.
bool CanWrite(const std::string& path) {
  const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
  if (info.isDir()) return false;
  if (info.exists()) return info.isWritable();
  const QFileInfo folder(info.absolutePath());
  return folder.isDir() && folder.isWritable();
}

// The picture at width x height (scaled when its size differs), pixels 0xFFRRGGBB: in memory the
// bytes B, G, R, A of the device's front buffer. Null when it cannot be read.
QImage DesktopPicture(const std::string& path, int width, int height) {
  QImage picture(QString::fromLocal8Bit(path.c_str()));
  if (picture.isNull()) return {};
  if (picture.width() != width || picture.height() != height)
    picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return picture.convertToFormat(QImage::Format_RGB32);
}

qrx::d3d9::FrontBufferSource SourceOf(const QImage& picture) {
  return [picture](BYTE* bits, int pitch, int width, int height) {
    if (picture.isNull() || picture.width() != width || picture.height() != height) return false;
    for (int y = 0; y < height; ++y)
      std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * pitch, picture.constScanLine(y),
                  static_cast<size_t>(width) * 4);
    return true;
  };
}

// The local time shown, on the fixed day for a given --time.
SYSTEMTIME TimeShown(const TSnapshotRequest& request) {
  SYSTEMTIME shown{};
  if (!request.hasTime) {
    SetFakeClock(nullptr);
    GetLocalTime(&shown);
    return shown;
  }
  shown = request.time;
  shown.wYear = kYear;
  shown.wMonth = kMonth;
  shown.wDay = kDay;
  return shown;
}

// The local time ms before t.
SYSTEMTIME LocalTimeBefore(const SYSTEMTIME& t, DWORD ms) {
  std::tm tm{};
  tm.tm_year = t.wYear - 1900;
  tm.tm_mon = t.wMonth - 1;
  tm.tm_mday = t.wDay;
  tm.tm_hour = t.wHour;
  tm.tm_min = t.wMinute;
  const long long total = static_cast<long long>(t.wSecond) * 1000 + t.wMilliseconds - ms;
  long long seconds = total / 1000, rest = total % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  tm.tm_sec = static_cast<int>(seconds);  // mktime carries it into minutes, hours and days
  tm.tm_isdst = -1;
  const time_t when = std::mktime(&tm);
  std::tm local{};
  localtime_r(&when, &local);
  return SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900),
                    static_cast<WORD>(local.tm_mon + 1),
                    0,
                    static_cast<WORD>(local.tm_mday),
                    static_cast<WORD>(local.tm_hour),
                    static_cast<WORD>(local.tm_min),
                    static_cast<WORD>(local.tm_sec),
                    static_cast<WORD>(rest)};
}

// Brings the scene from its first frame to elapsed ms later as a running saver gets there: a step
// at the start and at each new second on the way, so the text piece that turns and a minute's
// ring spin are the ones the saver would show. The frame itself is left to draw.
void LiveThrough(CScene& scene, DWORD elapsed) {
  if (elapsed == 0) return;
  AnimateFrame(scene);
  OpeningFrameShown();
  DWORD done = 0;
  for (;;) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const DWORD toNextSecond = 1000u - now.wMilliseconds;
    if (elapsed - done <= toNextSecond) break;
    AdvanceFakeClock(toNextSecond);
    done += toNextSecond;
    AnimateFrame(scene);
  }
  AdvanceFakeClock(elapsed - done);
}

// Written whole or not at all: a failed write leaves what was there.
bool SavePng(const QImage& frame, const std::string& path) {
  QSaveFile file(QString::fromLocal8Bit(path.c_str()));
  return !frame.isNull() && file.open(QIODevice::WriteOnly) && frame.save(&file, "PNG") &&
         file.commit();
}

}  // namespace

int RunSnapshot(const TSnapshotRequest& request) {
  if (!CanWrite(request.output)) {
    Say(kUnwritableSnapshot, request.output);
    return 2;
  }
  QImage picture;
  if (!request.desktop.empty()) {
    picture = DesktopPicture(request.desktop, request.width, request.height);
    if (picture.isNull()) {
      Say(kUnreadablePicture, request.desktop);
      return 2;
    }
  }
  FakeClock clock{};
  clock.stStart = LocalTimeBefore(TimeShown(request), request.elapsed);
  clock.bFrozen = true;
  SetFakeClock(&clock);
  // Without a picture the opening runs as after a failed capture: never the screen behind.
  qrx::d3d9::SetFrontBufferSource(SourceOf(picture));

  SaverApp()->FindProgramFolder();
  const UINT width = static_cast<UINT>(request.width), height = static_cast<UINT>(request.height);
  auto* scene = new CScene;  // large: keep it off the stack
  int status = 1;
  scene->m_bRound = request.round;
  if (scene->InitD3D(nullptr, width, height) &&
      scene->InitScene(FindModelFile(g_szProgramFolder))) {
    scene->SetBackgroundColor(request.background);
    scene->m_bPendulous = request.pendulous;
    LiveThrough(*scene, request.elapsed);
    scene->Render();
    if (SavePng(ReadBackBuffer(scene->m_pDevice, width, height), request.output)) {
      status = 0;
    } else {
      Say(kUnwritableSnapshot, request.output);
      status = 2;
    }
  }
  scene->Cleanup();
  delete scene;
  qrx::d3d9::SetFrontBufferSource({});
  SetFakeClock(nullptr);
  return status;
}

// logoview: renders a logo model file offscreen, lit and seen as the saver shows it, to a PNG.
// Usage: logoview MODEL.3ds OUT.png [--size WxH] [--time HH:MM:SS] [--swing DEG]
//        [--spin PIECE DEG] [--eye X Y Z] [--light X Y Z] [--background RRGGBB] [--leaves]
//        [--rings DEG] [--supersample N]
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d/Load3ds.h"
#include "Saver/Snapshot.h"
#include "logo_pose.h"

namespace {

// The command line's settings, with the values that hold when an option is absent. The char
// pointers, including the piece name in `pose`, point into argv and own nothing.
struct TOptions {
  const char* model = nullptr;
  const char* output = nullptr;
  int width = 1024, height = 768;
  int supersample = 1;  // as the saver draws: its device has no multisampling
  D3DXVECTOR3 eye{0, 500, 0};
  D3DVECTOR light{-450, 450, 450};
  D3DCOLOR background = 0x00666666;
  TLogoPose pose;
};

// Takes the two file names by position and then the options in any order. Each value read moves
// `i` on, so the loop's own step lands on the next option.
bool ParseArgs(int argc, char** argv, TOptions& o) {
  if (argc < 3) return false;
  o.model = argv[1];
  o.output = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // Arguments still following this one. An option short of values fails its test and ends in the
    // last branch: `--spin PIECE` at the end has left = 1 where 2 are needed, so parsing fails.
    const int left = argc - i - 1;
    if (a == "--size" && left >= 1) {
      if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) return false;
    } else if (a == "--time" && left >= 1) {
      if (std::sscanf(argv[++i], "%d:%d:%d", &o.pose.hour, &o.pose.minute, &o.pose.second) != 3) {
        return false;
      }
    } else if (a == "--swing" && left >= 1) {
      o.pose.swingDegrees = std::strtof(argv[++i], nullptr);
    } else if (a == "--rings" && left >= 1) {
      o.pose.ringTurnDegrees = std::strtof(argv[++i], nullptr);
    } else if (a == "--spin" && left >= 2) {
      o.pose.spinningPiece = argv[++i];
      o.pose.spinDegrees = std::strtof(argv[++i], nullptr);
    } else if (a == "--eye" && left >= 3) {
      o.eye.x = std::strtof(argv[++i], nullptr);
      o.eye.y = std::strtof(argv[++i], nullptr);
      o.eye.z = std::strtof(argv[++i], nullptr);
    } else if (a == "--light" && left >= 3) {
      o.light.x = std::strtof(argv[++i], nullptr);
      o.light.y = std::strtof(argv[++i], nullptr);
      o.light.z = std::strtof(argv[++i], nullptr);
    } else if (a == "--background" && left >= 1) {
      // Read as hexadecimal, so the digits fall straight into the colour's bytes: FF8000 gives red
      // 255, green 128, blue 0.
      o.background = static_cast<D3DCOLOR>(std::strtoul(argv[++i], nullptr, 16));
    } else if (a == "--supersample" && left >= 1) {
      o.supersample = std::atoi(argv[++i]);
    } else if (a == "--leaves") {
      o.pose.showLeaves = true;
    } else {
      return false;
    }
  }
  // Checked after the loop, so the defaults and the last value given for an option are what count.
  // At the upper limit of 4, a 1024x768 picture is drawn at 4096x3072, sixteen times the pixels.
  return o.width > 0 && o.height > 0 && o.supersample >= 1 && o.supersample <= 4;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: %s MODEL.3ds OUT.png [--size WxH] [--time HH:MM:SS] [--swing DEG]\n"
                 "       [--spin PIECE DEG] [--eye X Y Z] [--light X Y Z] [--background RRGGBB]\n"
                 "       [--leaves] [--rings DEG] [--supersample N]\n",
                 argv[0]);
    // Exit codes: 2 for a wrong command line, 1 for a failure later on, 0 once the picture is
    // saved.
    return 2;
  }
  const int w = o.width * o.supersample, h = o.height * o.supersample;
  auto* render = new CScene;  // large fixed arrays: keep them off the stack
  // Starts as failure and is cleared only after the save, so each step that fails can simply fall
  // through to the clean-up.
  int result = 1;
  if (render->InitD3D(nullptr, w, h)) {
    T3dsScene records;
    CLoad3ds reader;
    // The && keeps Build from running on records that failed to load.
    if (reader.Load(o.model, records) && render->m_model.Build(render->m_pDevice, records)) {
      records.Free();
      // Must follow Build, since the pose looks up groups and meshes in the built model.
      ArrangeLogo(*render, o.pose);
      IDirect3DDevice9* device = render->m_pDevice;
      // The saver's light and camera, moved where the options say.
      render->SetupLight();
      // Works on a copy of the saver's light, so all but the position stays as it was. It is set
      // after SetupLight so that this version of light 0 is the one in force.
      D3DLIGHT9 light = SceneLight();
      light.Position = o.light;
      device->SetLight(0, &light);
      // Called first for the rest of the camera set-up; the view matrix is then replaced. The eye
      // moves, while the target and the up direction remain the scene's own.
      render->SetupCamera();
      D3DXMATRIX view;
      device->SetTransform(D3DTS_VIEW,
                           D3DXMatrixLookAtLH(&view, &o.eye, &render->m_vAt, &render->m_vUp));
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, o.background, 1.0f, 0);
      if (SUCCEEDED(device->BeginScene())) {
        render->m_model.Draw();
        device->EndScene();
      }
      // Read at the enlarged size, w by h, after the scene has ended; the picture is brought to
      // the requested size below.
      QImage frame = ReadBackBuffer(device, w, h);
      if (o.supersample > 1) {
        // Smooth scaling blends neighbouring pixels, and this is what softens the edges. The
        // aspect ratio can be ignored because both sides shrink by the same factor.
        frame = frame.scaled(o.width, o.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
      if (!frame.isNull() && frame.save(o.output, "PNG")) {
        result = 0;
      } else {
        std::fprintf(stderr, "logoview: cannot save \"%s\"\n", o.output);
      }
    }
  }
  // Reached on every path after the scene is created, also when InitD3D or loading failed.
  render->Cleanup();
  delete render;
  return result;
}

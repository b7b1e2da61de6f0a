// logoview: renders a logo model file offscreen, lit and seen as the saver shows it, to a PNG.
// Usage: logoview MODEL.3ds OUT.png [--size WxH] [--time HH:MM:SS] [--swing DEG]
//        [--spin PIECE DEG] [--eye X Y Z] [--light X Y Z] [--background RRGGBB] [--leaves]
//        [--rings DEG] [--supersample N]
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d/3dObjs.h"
#include "3d/Load3ds.h"
#include "logo_pose.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace {

struct TOptions {
  const char* model = nullptr;
  const char* output = nullptr;
  int width = 1024, height = 768;
  int supersample = 2;
  D3DXVECTOR3 eye{0, 500, 0};
  D3DVECTOR light{-450, 450, 450};
  D3DCOLOR background = 0x00666666;
  TLogoPose pose;
};

bool ParseArgs(int argc, char** argv, TOptions& o) {
  if (argc < 3) return false;
  o.model = argv[1];
  o.output = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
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
      o.background = static_cast<D3DCOLOR>(std::strtoul(argv[++i], nullptr, 16));
    } else if (a == "--supersample" && left >= 1) {
      o.supersample = std::atoi(argv[++i]);
    } else if (a == "--leaves") {
      o.pose.showLeaves = true;
    } else {
      return false;
    }
  }
  return o.width > 0 && o.height > 0 && o.supersample >= 1 && o.supersample <= 4;
}

// The light, ambient, projection and camera of the saver's scene.
void SetupScene(IDirect3DDevice9* device, const D3DXVECTOR3& eye, const D3DVECTOR& lightAt) {
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Specular = {1, 1, 1, 1};
  light.Ambient = {0, 0, 0, 1};
  light.Position = lightAt;
  light.Range = 4000;
  light.Attenuation0 = 1;
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00555555);
  D3DXMATRIX proj, world, view;
  D3DXMatrixPerspectiveFovLH(&proj, 0.7853982f, 1.3333334f, 10.0f, 4000.0f);
  device->SetTransform(D3DTS_PROJECTION, &proj);
  device->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&world));
  const D3DXVECTOR3 at(0, 0, 0), up(0, 0, 1);
  device->SetTransform(D3DTS_VIEW, D3DXMatrixLookAtLH(&view, &eye, &at, &up));
}

bool SaveBackBuffer(IDirect3DDevice9* device, int width, int height, int shrink, const char* path) {
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 &surface, nullptr))) {
    return false;
  }
  bool saved = false;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(device->GetBackBufferData(surface)) &&
      SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
    QImage image(static_cast<const uchar*>(locked.pBits), width, height, locked.Pitch,
                 QImage::Format_RGB32);
    QImage out = image.scaled(width / shrink, height / shrink, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    saved = out.save(path, "PNG");
    surface->UnlockRect();
  }
  surface->Release();
  return saved;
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
    return 2;
  }
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) {
    std::fprintf(stderr, "logoview: no OpenGL\n");
    return 1;
  }
  const int w = o.width * o.supersample, h = o.height * o.supersample;
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = w;
  pp.BackBufferHeight = h;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &device))) {
    std::fprintf(stderr, "logoview: no offscreen device\n");
    d3d->Release();
    return 1;
  }

  int result = 1;
  {
    T3dsScene scene;
    CLoad3ds reader;
    auto* render = new CScene;  // large fixed arrays: keep them off the stack
    render->m_pDevice = device;
    C3dModel* model = &render->m_model;
    if (reader.Load(o.model, scene) && model->Build(device, scene)) {
      scene.Free();
      ArrangeLogo(*render, o.pose);
      SetupScene(device, o.eye, o.light);
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, o.background, 1.0f, 0);
      if (SUCCEEDED(device->BeginScene())) {
        model->Draw();
        device->EndScene();
      }
      if (SaveBackBuffer(device, w, h, o.supersample, o.output)) {
        result = 0;
      } else {
        std::fprintf(stderr, "logoview: cannot save \"%s\"\n", o.output);
      }
      model->Clear();
    }
    render->m_pDevice = nullptr;  // released below, not by the scene
    delete render;
  }
  device->Release();
  d3d->Release();
  return result;
}

// Times our 3DS reader plus C3dModel::Build against lib3ds loading the same files, and Build at
// two sizes to show it grows linearly. Files are written to a temporary folder at start; Build
// uses the recording device (no GPU). Prints medians; never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "3d/3dObjs.h"
#include "3d/Load3ds.h"
#include "platform/d3d9/recording/RecordingDevice.h"
#include "platform/framework/msgbox.h"
#include "tests/3d/ChunkBuilder.h"

#ifdef QRX_HAVE_LIB3DS
#include <lib3ds/file.h>
#endif

using namespace chunks;

namespace {

// One object with exactly `vertices` vertices and `faces` faces over a bumpy grid, all in one
// smoothing group, so every corner is smoothed with its neighbours.
Chunk BigObject(const std::string& name, int vertices, int faces) {
  const int cols = 255;
  std::vector<Vec> points;
  for (int i = 0; i < vertices; ++i) {
    int c = i % cols, r = i / cols;
    points.push_back({static_cast<float>(c), static_cast<float>((c * 7 + r * 3) % 5) * 0.3f,
                      static_cast<float>(r)});
  }
  std::vector<Tri> tris;
  auto at = [](int c, int r) { return static_cast<unsigned>(r * cols + c); };
  for (int r = 0; static_cast<int>(tris.size()) < faces; ++r)
    for (int c = 0; c + 1 < cols && static_cast<int>(tris.size()) < faces; ++c) {
      tris.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1)});
      if (static_cast<int>(tris.size()) < faces)
        tris.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1)});
    }
  for (Tri& t : tris) {  // the last rows may point past the vertices: fold them back
    t.a %= static_cast<unsigned>(vertices);
    t.b %= static_cast<unsigned>(vertices);
    t.c %= static_cast<unsigned>(vertices);
  }
  return MeshObject(name, points, tris, "Metal", std::vector<DWORD>(tris.size(), 1));
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct TTiming {
  double min, median;
};

double ElapsedMs(const std::function<void()>& work) {
  auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Both figures: the median, and the minimum, which a busy shared machine disturbs least.
TTiming Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2]};
}

// Runs the jobs in turn, `runs` rounds, so a change in the machine's load hits them alike.
std::vector<TTiming> TimeAlternating(int runs, const std::vector<std::function<void()>>& jobs) {
  std::vector<std::vector<double>> ms(jobs.size());
  for (int r = 0; r < runs; ++r)
    for (size_t j = 0; j < jobs.size(); ++j) ms[j].push_back(ElapsedMs(jobs[j]));
  std::vector<TTiming> out;
  for (auto& m : ms) out.push_back(Summary(m));
  return out;
}

struct TSilence {
  TSilence() {
    SetMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDOK; });
  }
};

void LoadAndBuild(const std::string& path, C3dModel& model, CRecordingDevice& device) {
  T3dsScene scene;
  if (!CLoad3ds().Load(path.c_str(), scene))
    std::fprintf(stderr, "load failed: %s\n", path.c_str());
  model.Build(&device, scene);
  scene.Free();
  model.Clear();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  TSilence silence;
  auto dir = std::filesystem::temp_directory_path() / "qrx_bench_3d";
  std::filesystem::create_directories(dir);
  const auto large = dir / "one_object_65535.3ds";
  const auto many = dir / "objects_254x2000.3ds";
  const auto half = dir / "one_object_32768.3ds";
  Write(large, File({MaterialChunk("Metal"), BigObject("Big", 65535, 65535)}));
  Write(half, File({MaterialChunk("Metal"), BigObject("Half", 32768, 32768)}));
  {
    std::vector<Chunk> objects{MaterialChunk("Metal")};
    for (int i = 0; i < 254; ++i)
      objects.push_back(GridObject("Obj" + std::to_string(i), 40, 25, "Metal"));
    Write(many, File(objects));
  }

  auto device = std::make_unique<CRecordingDevice>();
  device->SetRecording(false);
  auto model = std::make_unique<C3dModel>();

  std::printf("Load + Build (ours) beside lib3ds_file_load + free, %d runs, ms: min / median\n",
              runs);
  std::printf("%-24s %17s %17s %15s\n", "file", "ours", "lib3ds", "ratio");
  for (const auto& path : {large, many}) {
    std::vector<std::function<void()>> jobs{[&] { LoadAndBuild(path.string(), *model, *device); }};
#ifdef QRX_HAVE_LIB3DS
    jobs.push_back([&] {
      Lib3dsFile* f = lib3ds_file_load(path.c_str());
      if (!f)
        std::fprintf(stderr, "lib3ds refused %s\n", path.c_str());
      else
        lib3ds_file_free(f);
    });
#endif
    std::vector<TTiming> t = TimeAlternating(runs, jobs);
    if (t.size() == 2)
      std::printf("%-24s %8.2f / %6.2f %8.2f / %6.2f %6.2f / %6.2f\n", path.filename().c_str(),
                  t[0].min, t[0].median, t[1].min, t[1].median, t[0].min / t[1].min,
                  t[0].median / t[1].median);
    else
      std::printf("%-24s %8.2f / %6.2f (no lib3ds)\n", path.filename().c_str(), t[0].min,
                  t[0].median);
    device = std::make_unique<CRecordingDevice>();  // drop the released buffers' shells
    device->SetRecording(false);
  }

  std::printf("\nBuild alone (ours, recording device), ms: min / median\n");
  T3dsScene scenes[2];
  CLoad3ds().Load(large.c_str(), scenes[0]);
  CLoad3ds().Load(half.c_str(), scenes[1]);
  std::vector<std::function<void()>> builds;
  for (T3dsScene& scene : scenes)
    builds.push_back([&] {
      model->Build(device.get(), scene);
      model->Clear();
    });
  std::vector<TTiming> b = TimeAlternating(runs, builds);
  for (int i = 0; i < 2; ++i)
    std::printf("%-24s %8.2f / %6.2f  (%d faces)\n",
                i == 0 ? "one object, full" : "one object, half", b[i].min, b[i].median,
                scenes[i].pObjects[0]->nFaces);
  std::printf("ratio full / half: %.2f (min), %.2f (median)\n", b[0].min / b[1].min,
              b[0].median / b[1].median);
  std::filesystem::remove_all(dir);
  return 0;
}

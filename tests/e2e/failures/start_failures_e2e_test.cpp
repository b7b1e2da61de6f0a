// Starts that fail, in every mode (the saver, a preview, XScreenSaver's window, the dialog): a
// model file that cannot be read (missing, damaged, far larger than any model, or a FIFO, a
// folder or a link to a device in its place, none of which may hold the program) and a device
// that cannot be made. Each shows its
// Latvian box; once the box is dismissed the program ends with status 1, leaving no window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

enum class Mode { kSaver, kPreview, kWindowId, kDialog };

std::string ModeName(Mode mode) {
  switch (mode) {
    case Mode::kSaver:
      return "Saver";
    case Mode::kPreview:
      return "Preview";
    case Mode::kWindowId:
      return "WindowId";
    case Mode::kDialog:
      return "Dialog";
  }
  return "?";
}

void PrintTo(Mode mode, std::ostream* out) { *out << ModeName(mode); }

struct Failure {
  const char* name;
  // Makes what stands as the model file beside the copy; null: the model is left as it is.
  std::function<bool(const std::string& model)> make;
  std::string text;  // on stderr with the box; "%s": the model file
  const char* caption;
  const char* forceDevice = nullptr;  // QRXLOGO_FORCE_D3D_FAILURE
  long peakBelowKB = 0;               // when set, the process's peak memory with its box up
};

// The most memory the process has held (VmHWM), in kB; 0 when unknown.
long PeakKB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

bool WriteFile(const std::string& path, const std::string& contents) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
  return std::fclose(f) == 0 && written;
}

const char kCannotOpen[] = "Nespējam atvērt failu \"%s\"!";
const char kReaderCaption[] = "Kļūda";
const char kDeviceCaption[] = "Ekrānsaudzētājs QRX Logo: Kļūda";

class StartFailureE2E : public ProgramTest, public ::testing::WithParamInterface<Mode> {
 protected:
  StartFailureE2E() : ProgramTest({kScreenW, kScreenH}) {}

  void TearDown() override {
    if (host_) x_->DestroyWindow(host_);
    ProgramTest::TearDown();
  }

  ProcessOptions ModeOptions(const std::string& program) {
    switch (GetParam()) {
      case Mode::kSaver:
        return Options({"/s"}, program);
      case Mode::kPreview:
        return Options({"/p", std::to_string(Host())}, program);
      case Mode::kWindowId:
        return Options({"-window-id", HexId(Host())}, program);
      case Mode::kDialog:
        return Options({"/c"}, program);
    }
    return {};
  }

  XWindow Host() {
    if (!host_) host_ = x_->CreateHostWindow(60, 40, 320, 240, 0xFF0000);
    return host_;
  }

  // The box with the text, then Return on it: the program ends with status 1 and no window.
  void ShowsItsBoxAndFails(const Failure& f, const std::string& program) {
    SCOPED_TRACE(f.name);
    const std::string model = Sandbox::ModelBeside(program);
    if (f.make) {
      std::error_code ec;
      fs::remove_all(model, ec);
      ASSERT_TRUE(f.make(model)) << "cannot make the model file's stand-in";
    }
    ProcessOptions o = ModeOptions(program);
    if (f.forceDevice) o.env["QRXLOGO_FORCE_D3D_FAILURE"] = f.forceDevice;
    program_ = StartWith(o);
    ASSERT_NE(program_, nullptr);
    std::string text = f.text;
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, model);
    ASSERT_TRUE(WaitForStderr(*program_, text)) << program_->Stderr();
    EXPECT_TRUE(WaitForStderr(*program_, f.caption)) << program_->Stderr();
    WindowInfo box;
    ASSERT_TRUE(WaitForWindow(
        *program_, [](const WindowInfo& w) { return w.width < kScreenW / 2; }, &box))
        << program_->Stderr();
    if (f.peakBelowKB > 0) {
      const long peak = PeakKB(program_->Pid());
      EXPECT_GT(peak, 0);
      EXPECT_LT(peak, f.peakBelowKB);
    }
    // Nothing of the program covers the screen or fills the host meanwhile.
    for (const WindowInfo& w : x_->WindowsOfPid(program_->Pid())) EXPECT_LT(w.width, kScreenW);
    if (host_) {
      EXPECT_TRUE(x_->ViewableChildren(host_).empty());
    }
    x_->Focus(box.id);
    x_->TapKey("Return");
    EXPECT_TRUE(EndsWith(*program_, "exit 1", kWindow));
    EXPECT_TRUE(x_->WindowsOfPid(program_->Pid()).empty());
    program_.reset();
  }

  XWindow host_ = 0;  // made by the first preview
};

// What stands where the model file should be: a FIFO would hold an open for good, and a link to a
// device would be read for good.
TEST_P(StartFailureE2E, ModelThatCannotBeRead) {
  const std::string program = sandbox_.CopyOfProgram(ProgramPath());
  ASSERT_FALSE(program.empty());
  const Failure failures[] = {
      {"missing", [](const std::string&) { return true; }, kCannotOpen, kReaderCaption},
      {"FIFO", [](const std::string& m) { return mkfifo(m.c_str(), 0644) == 0; }, kCannotOpen,
       kReaderCaption},
      {"folder", [](const std::string& m) { return fs::create_directory(m); }, kCannotOpen,
       kReaderCaption},
      {"link to a device",
       [](const std::string& m) {
         std::error_code ec;
         fs::create_symlink("/dev/zero", m, ec);
         return !ec;
       },
       kCannotOpen, kReaderCaption},
      {"not a 3DS file", [](const std::string& m) { return WriteFile(m, "MZ not a model"); },
       "Fails \"%s\" ir bojāts!", kReaderCaption},
      // Far larger than any model file: refused from its size, so the program never holds it.
      {"a sparse 2 GiB file",
       [](const std::string& m) {
         return WriteFile(m, "MM") && truncate(m.c_str(), 2ll << 30) == 0;
       },
       "Fails \"%s\" ir bojāts!", kReaderCaption, nullptr, 1 << 20},
  };
  for (const Failure& f : failures) ShowsItsBoxAndFails(f, program);
}

TEST_P(StartFailureE2E, DeviceThatCannotBeMade) {
  const std::string program = sandbox_.CopyOfProgram(ProgramPath(), true);
  ASSERT_FALSE(program.empty());
  const Failure failures[] = {
      {"no Direct3D", nullptr, "nav installēta DirectX 9.0c", kDeviceCaption, "create"},
      {"not available", nullptr, "sakarā ar videokartes nesavietojamību.", kDeviceCaption,
       "notavailable"},
      {"out of video memory", nullptr, "sakarā ar videoatmiņas trūkumu.", kDeviceCaption,
       "outofvideomemory"},
      {"other", nullptr, "nezināma iemesla dēļ.", kDeviceCaption, "other"},
  };
  for (const Failure& f : failures) {
    // Every text once; every mode's status with one of them.
    if (GetParam() != Mode::kSaver && std::string(f.forceDevice) != "other") continue;
    ShowsItsBoxAndFails(f, program);
    EXPECT_TRUE(fs::is_regular_file(Sandbox::ModelBeside(program)));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, StartFailureE2E,
                         ::testing::Values(Mode::kSaver, Mode::kPreview, Mode::kWindowId,
                                           Mode::kDialog),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return ModeName(info.param);
                         });

}  // namespace
}  // namespace e2e

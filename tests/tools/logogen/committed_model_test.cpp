// The committed model file against fresh runs of the generator. The objects, their materials,
// counts and bounds must agree whatever FreeType, the DejaVu fonts and GLU Debian ships; the
// bytes must agree only when the font is the very file the committed model was made with (its
// SHA-256 in tools/logogen/font.sha256), since another release of it may move a point by a hair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "3d/Load3ds.h"
#include "platform/framework/msgbox.h"

namespace {

using Bytes = std::vector<char>;

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new model file from the generator, or nothing when it failed.
Bytes RunGenerator(int run) {
  const auto out =
      std::filesystem::temp_directory_path() /
      ("qrxlogo-fresh-" + std::to_string(getpid()) + "-" + std::to_string(run) + ".3ds");
  const std::string command =
      std::string("\"") + QRX_LOGOGEN + "\" \"" + out.string() + "\" > /dev/null";
  const int status = std::system(command.c_str());
  Bytes bytes = status == 0 ? ReadAll(out) : Bytes{};
  std::filesystem::remove(out);
  return bytes;
}

std::string Sha256Of(const char* path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

// The checksum recorded beside the generator, in the form sha256sum prints.
std::string RecordedFontSha256() {
  std::ifstream in(QRX_LOGO_FONT_SHA256);
  std::string hash;
  in >> hash;
  return hash;
}

struct Bounds {
  float min[3] = {1e30f, 1e30f, 1e30f};
  float max[3] = {-1e30f, -1e30f, -1e30f};
};

Bounds BoundsOf(const T3dsObject& o) {
  Bounds b;
  for (int v = 0; v < o.nVertices; ++v) {
    for (int k = 0; k < 3; ++k) {
      b.min[k] = std::min(b.min[k], o.pVertices[3 * v + k]);
      b.max[k] = std::max(b.max[k], o.pVertices[3 * v + k]);
    }
  }
  return b;
}

class CommittedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_committed = ReadAll(QRX_LOGO_FILE);
    if (!std::filesystem::exists(QRX_LOGO_FONT)) return;
    s_fresh = RunGenerator(1);
    s_again = RunGenerator(2);
  }
  void SetUp() override {
    if (!std::filesystem::exists(QRX_LOGO_FONT)) {
      GTEST_SKIP() << "font " << QRX_LOGO_FONT << " missing (Debian package fonts-dejavu-core)";
    }
    ASSERT_FALSE(s_committed.empty()) << QRX_LOGO_FILE;
    ASSERT_FALSE(s_fresh.empty()) << "logogen failed";
    SetMessageBoxHook([](HWND, const char* text, const char*, UINT) {
      ADD_FAILURE() << "the reader complained: " << text;
      return IDOK;
    });
  }
  void TearDown() override { SetMessageBoxHook({}); }

  static bool Load(const Bytes& bytes, T3dsScene& scene) {
    CLoad3ds reader;
    return reader.LoadFromMemory(bytes.data(), bytes.size(), "qrxlogo.3ds", scene) != 0;
  }

  static Bytes s_committed, s_fresh, s_again;
};

Bytes CommittedModel::s_committed, CommittedModel::s_fresh, CommittedModel::s_again;

TEST_F(CommittedModel, TheGeneratorWritesTheSameBytesEveryRun) { EXPECT_TRUE(s_fresh == s_again); }

TEST_F(CommittedModel, AFreshRunHasTheSameObjectsMaterialsCountsAndBounds) {
  auto committed = std::make_unique<T3dsScene>(), fresh = std::make_unique<T3dsScene>();
  ASSERT_TRUE(Load(s_committed, *committed));
  ASSERT_TRUE(Load(s_fresh, *fresh));
  const char* const stale =
      "Saver/qrxlogo.3ds is stale: run logogen Saver/qrxlogo.3ds and commit the result";

  ASSERT_EQ(fresh->nMaterials, committed->nMaterials) << stale;
  for (int i = 0; i < committed->nMaterials; ++i) {
    const T3dsMaterial& a = *committed->pMaterials[i];
    const T3dsMaterial& b = *fresh->pMaterials[i];
    SCOPED_TRACE(a.szName);
    EXPECT_STREQ(b.szName, a.szName) << stale;
    const T3dsColor ca[3] = {a.ambient, a.diffuse, a.specular};
    const T3dsColor cb[3] = {b.ambient, b.diffuse, b.specular};
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(ca[k].r == cb[k].r && ca[k].g == cb[k].g && ca[k].b == cb[k].b) << stale;
    }
    EXPECT_EQ(b.fShinStrength, a.fShinStrength) << stale;
  }

  ASSERT_EQ(fresh->nObjects, committed->nObjects) << stale;
  for (int i = 0; i < committed->nObjects; ++i) {
    const T3dsObject& a = *committed->pObjects[i];
    const T3dsObject& b = *fresh->pObjects[i];
    SCOPED_TRACE(a.szName);
    EXPECT_STREQ(b.szName, a.szName) << stale;
    EXPECT_STREQ(b.szMaterial, a.szMaterial) << stale;
    // Another release of the font may add or drop a few points on a curve.
    EXPECT_LE(std::abs(b.nFaces - a.nFaces), std::max(8, a.nFaces / 20)) << stale;
    EXPECT_LE(std::abs(b.nVertices - a.nVertices), std::max(8, a.nVertices / 20)) << stale;
    const Bounds ba = BoundsOf(a), bb = BoundsOf(b);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(bb.min[k], ba.min[k], 0.01f) << stale;
      EXPECT_NEAR(bb.max[k], ba.max[k], 0.01f) << stale;
    }
  }
}

TEST_F(CommittedModel, AFreshRunEqualsItByteForByteWithTheSameFont) {
  const std::string font = Sha256Of(QRX_LOGO_FONT), recorded = RecordedFontSha256();
  if (font != recorded) {
    GTEST_SKIP() << QRX_LOGO_FONT << " is not the font the committed model was made with (" << font
                 << ", recorded " << recorded << ")";
  }
  EXPECT_TRUE(s_fresh == s_committed)
      << "Saver/qrxlogo.3ds is stale: run logogen Saver/qrxlogo.3ds and commit the result";
}

}  // namespace

// Where the model file is looked for: beside the program first, then in the installed data folder.
#include "Saver/ModelFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// prefix/libexec/xscreensaver holds the program, prefix/share/qrxlogo the data.
class ModelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/qrx-model-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    program_ = root_ / "libexec" / "xscreensaver";
    data_ = root_ / "share" / "qrxlogo";
    fs::create_directories(program_);
    fs::create_directories(data_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Touch(const fs::path& path) { std::ofstream(path) << "3DS"; }

  fs::path root_, program_, data_;
};

TEST_F(ModelFileTest, BesideTheProgramComesFirstThenTheDataFolder) {
  const std::string beside = (program_ / kModelFileName).string();
  const std::string installed = program_.string() + "/../../share/qrxlogo/" + kModelFileName;
  struct Case {
    const char* name;
    bool besideExists, installedExists;
    std::string expected;
  } cases[] = {
      {"both", true, true, beside},
      {"only installed", false, true, installed},
      {"only beside", true, false, beside},
      {"neither: the reader reports the designed place", false, false, beside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(program_ / kModelFileName);
    fs::remove(data_ / kModelFileName);
    if (c.besideExists) Touch(program_ / kModelFileName);
    if (c.installedExists) Touch(data_ / kModelFileName);
    EXPECT_EQ(FindModelFile(program_.string(), "../../share/qrxlogo"), c.expected);
  }
}

// A folder of that name is no model file; neither is a data folder that is not given.
TEST_F(ModelFileTest, OnlyFilesCount) {
  fs::create_directories(program_ / kModelFileName);
  Touch(data_ / kModelFileName);
  EXPECT_EQ(FindModelFile(program_.string(), "../../share/qrxlogo"),
            program_.string() + "/../../share/qrxlogo/" + kModelFileName);
  EXPECT_EQ(FindModelFile(program_.string(), ""), (program_ / kModelFileName).string());
  EXPECT_EQ(FindModelFile(program_.string(), nullptr), (program_ / kModelFileName).string());
}

// The build puts libexec/xscreensaver and share/qrxlogo under one prefix.
TEST(ModelFile, InstalledDataFolderIsFoundFromTheProgramsFolder) {
  EXPECT_STREQ(kDataFolderFromProgram, "../../share/qrxlogo");
}

}  // namespace

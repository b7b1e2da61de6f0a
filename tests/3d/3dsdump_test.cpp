// Runs the built 3dsdump on small files written here and checks its lines and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/3d/ChunkBuilder.h"

namespace {

using namespace chunks;

// An exitCode of -1 means the pipe could not be opened or the command did not exit normally.
struct TRun {
  int exitCode;
  std::string out;
};

// Captures stdout, or with errorsOnly stderr alone.
TRun RunDump(const std::string& args, bool errorsOnly = false) {
  // The shell applies redirections from left to right: stderr is sent to the pipe first and only
  // then is stdout discarded. The reverse order would silence both. The arguments are not quoted,
  // so a path with spaces would be split.
  std::string command =
      std::string(QRX_3DSDUMP) + " " + args + (errorsOnly ? " 2>&1 >/dev/null" : " 2>/dev/null");
  TRun run{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  // Reads to the end of the output before pclose, so a long listing cannot block the tool on a
  // full pipe.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string WriteTemp(const char* name, const Bytes& bytes) {
  auto path = std::filesystem::temp_directory_path() / name;
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before its path is handed to the tool.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

TEST(Dump3ds, ListsObjectsThenMaterialsAndExitsByOutcome) {
  // The material comes first in the file but last in the expected output. Lamp holds no mesh,
  // hence its zero counts and empty material field.
  std::string good = WriteTemp(
      "qrx_dump_good.3ds",
      File({MaterialChunk("Brass"),
            MeshObject("Hand", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "Brass"),
            Chunk(CHUNK_NAMED_OBJECT).Str("Lamp").Add(Chunk(0x4600).F32(0).F32(0).F32(0))}));
  TRun run = RunDump(good);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "object\tHand\t3\t1\tBrass\nobject\tLamp\t0\t0\t\nmaterial\tBrass\n");

  Bytes damagedBytes = File({MeshObject("A", {{0, 0, 0}}, {{0, 0, 0}})});
  // The lengths stay as they were, so the chunks now claim three bytes that are not there.
  damagedBytes.resize(damagedBytes.size() - 3);
  std::string damaged = WriteTemp("qrx_dump_damaged.3ds", damagedBytes);
  EXPECT_EQ(RunDump(damaged).exitCode, 1);
  // Exit code 2 marks a file that cannot be opened, as against 1 for a damaged one.
  EXPECT_EQ(RunDump("/nonexistent/none.3ds").exitCode, 2);

  TRun chunks = RunDump("--chunks " + good);
  EXPECT_EQ(chunks.exitCode, 0);
  // The nested find locates the second newline, so just the first two lines are compared. The
  // version chunk is 10 bytes: a 6-byte header and a 4-byte value.
  EXPECT_EQ(chunks.out.substr(0, chunks.out.find('\n', chunks.out.find('\n') + 1) + 1),
            "0x4D4D\tM3DMAGIC\t" + std::to_string(std::filesystem::file_size(good)) +
                "\t0\n0x0002\tM3D_VERSION\t10\t1\n");
  // The material group sits inside FACE_ARRAY, past its faces: depth 5.
  size_t group = chunks.out.find("0x4130\tMSH_MAT_GROUP\t");
  ASSERT_NE(group, std::string::npos);
  std::string line = chunks.out.substr(group, chunks.out.find('\n', group) - group);
  EXPECT_EQ(line.substr(line.rfind('\t')), "\t5");
  EXPECT_EQ(RunDump("--chunks " + damaged).exitCode, 1);
  std::filesystem::remove(good);
  std::filesystem::remove(damaged);
}

// The slots' limits drop objects and materials as the program does; the dump says how many on
// stderr and still succeeds.
TEST(Dump3ds, CountsWhatTheSlotsLeaveOutOnStderr) {
  std::vector<Chunk> children;
  // Two more materials than the 64 kept and, below, three more objects than the 254 kept, so the
  // two reported numbers differ and cannot be swapped unnoticed.
  for (int i = 0; i < 66; ++i) children.push_back(MaterialChunk("M" + std::to_string(i)));
  for (int i = 0; i < 257; ++i)
    children.push_back(MeshObject("O" + std::to_string(i), {{0, 0, 0}}, {}));
  const std::string full = WriteTemp("qrx_dump_full.3ds", File(children));
  TRun out = RunDump(full);
  EXPECT_EQ(out.exitCode, 0);
  // Numbering starts at 0, so O253 is the 254th object and the last one listed.
  EXPECT_NE(out.out.find("object\tO253\t"), std::string::npos);
  EXPECT_EQ(out.out.find("object\tO254\t"), std::string::npos);
  TRun err = RunDump(full, true);
  EXPECT_EQ(err.exitCode, 0);
  EXPECT_EQ(err.out, "3dsdump: \"" + full + "\": 3 objects past the first 254 dropped\n" +
                         "3dsdump: \"" + full + "\": 2 materials past the first 64 dropped\n");

  const std::string small = WriteTemp("qrx_dump_small.3ds", File({MaterialChunk("M")}));
  // With nothing dropped, stderr must stay empty.
  EXPECT_EQ(RunDump(small, true).out, "");
  std::filesystem::remove(full);
  std::filesystem::remove(small);
}

}  // namespace

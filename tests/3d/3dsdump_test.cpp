// Runs the built 3dsdump on small files written here and checks its lines and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "3d/Load3ds.h"
#include "tests/3d/ChunkBuilder.h"
#include "tests/support/sandbox.h"

namespace {

using namespace chunks;
namespace fs = std::filesystem;

struct TRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Captures stdout, or with errorsOnly stderr alone (into out). A dump that would block or run on
// is killed after a few seconds.
TRun RunDump(const std::string& args, bool errorsOnly = false) {
  const std::string errors =
      fs::temp_directory_path() / ("qrx_dump_err." + std::to_string(getpid()));
  std::string command = "timeout -s KILL 10 " + std::string(QRX_3DSDUMP) + " " + args +
                        (errorsOnly ? " 2>&1 >/dev/null" : " 2>" + errors);
  TRun run{-1, {}, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!errorsOnly) {
    std::ifstream in(errors);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(errors);
  }
  return run;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string WriteTemp(const char* name, const Bytes& bytes) {
  auto path = std::filesystem::temp_directory_path() / name;
  WriteBytes(path.string(), bytes);
  return path.string();
}

TEST(Dump3ds, ListsObjectsThenMaterialsAndExitsByOutcome) {
  std::string good = WriteTemp(
      "qrx_dump_good.3ds",
      File({MaterialChunk("Brass"),
            MeshObject("Hand", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "Brass"),
            Chunk(CHUNK_NAMED_OBJECT).Str("Lamp").Add(Chunk(0x4600).F32(0).F32(0).F32(0))}));
  TRun run = RunDump(good);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "object\tHand\t3\t1\tBrass\nobject\tLamp\t0\t0\t\nmaterial\tBrass\n");

  Bytes damagedBytes = File({MeshObject("A", {{0, 0, 0}}, {{0, 0, 0}})});
  damagedBytes.resize(damagedBytes.size() - 3);
  std::string damaged = WriteTemp("qrx_dump_damaged.3ds", damagedBytes);
  EXPECT_EQ(RunDump(damaged).exitCode, 1);
  EXPECT_EQ(RunDump("/nonexistent/none.3ds").exitCode, 3);

  TRun chunks = RunDump("--chunks " + good);
  EXPECT_EQ(chunks.exitCode, 0);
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

// A model whose only material holds material chunks nested far past the walk's limit: the reader
// passes over what a material does not know, so it takes the file.
Bytes NestedMaterials(int depth) {
  Bytes inner;
  auto header = [](Bytes* out, WORD id, DWORD length) {
    const Bytes h = Chunk(id).Length(length).Build();
    out->insert(out->end(), h.begin(), h.end());
  };
  const DWORD nested = static_cast<DWORD>(6 * depth);
  header(&inner, CHUNK_M3DMAGIC, 6 + 6 + nested);
  header(&inner, CHUNK_MDATA, 6 + nested);
  for (int i = 0; i < depth; ++i)
    header(&inner, CHUNK_MAT_ENTRY, static_cast<DWORD>(6 * (depth - i)));
  return inner;
}

struct TSource {
  const char* name;
  std::function<bool(const std::string& path)> make;
  int status;
};

// The same status in both forms, for each kind of file; nothing that is not a regular file is
// read or waited on, and a file larger than any model is refused from its size.
TEST(Dump3ds, BothFormsEndWithTheReadersVerdictOrWhyTheFileWasNotRead) {
  e2e::Sandbox sandbox;
  const Bytes model = File({MeshObject("Hand", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});
  const TSource sources[] = {
      {"a model", [&](const std::string& p) { return WriteBytes(p, model); }, 0},
      {"cut short",
       [&](const std::string& p) { return WriteBytes(p, Bytes(model.begin(), model.end() - 5)); },
       1},
      {"not a 3DS file",
       [](const std::string& p) {
         return WriteBytes(p, {'M', 'Z', 0, 0});
       },
       1},
      {"empty", [](const std::string& p) { return WriteBytes(p, {}); }, 1},
      {"100 000 nested materials",
       [](const std::string& p) { return WriteBytes(p, NestedMaterials(100000)); }, 0},
      {"missing", [](const std::string&) { return true; }, 3},
      {"a folder", [](const std::string& p) { return fs::create_directory(p); }, 3},
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, 3},
      {"a loop of links", [](const std::string& p) { return symlink(p.c_str(), p.c_str()) == 0; },
       3},
      {"a link to /dev/zero",
       [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, 3},
      {"a sparse file larger than any model",
       [&](const std::string& p) {
         return WriteBytes(p, model) &&
                truncate(p.c_str(), static_cast<off_t>(model_file_size::kMaxFile + 1)) == 0;
       },
       4},
  };
  int n = 0;
  for (const TSource& source : sources) {
    SCOPED_TRACE(source.name);
    const std::string path = sandbox.Root() + "/source" + std::to_string(n++) + ".3ds";
    ASSERT_TRUE(source.make(path));
    const TRun plain = RunDump("'" + path + "'");
    const TRun chunks = RunDump("--chunks '" + path + "'");
    EXPECT_EQ(plain.exitCode, source.status) << plain.err;
    EXPECT_EQ(chunks.exitCode, source.status) << chunks.err;
    if (source.status > 2) {
      EXPECT_EQ(plain.out, "");
      EXPECT_EQ(chunks.out, "");
      EXPECT_NE(plain.err.find(path), std::string::npos) << plain.err;
    }
  }
}

// A file cut short: the chunks before the cut, with the lengths their headers give, then on
// stderr each chunk the cut went through and how much of it is there.
TEST(Dump3ds, ChunksOfACutFileAreShownBeforeTheDamage) {
  e2e::Sandbox sandbox;
  const Bytes whole = File(
      {MaterialChunk("Brass"), MeshObject("Hand", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});
  const std::string wholePath = sandbox.Root() + "/whole.3ds";
  const std::string cutPath = sandbox.Root() + "/cut.3ds";
  ASSERT_TRUE(WriteBytes(wholePath, whole));
  // Inside the mesh's vertices: past the material, short of the faces.
  const size_t keep = whole.size() - 40;
  ASSERT_TRUE(WriteBytes(cutPath, Bytes(whole.begin(), whole.begin() + keep)));
  const TRun all = RunDump("--chunks " + wholePath);
  const TRun cut = RunDump("--chunks " + cutPath);
  ASSERT_EQ(all.exitCode, 0);
  EXPECT_EQ(cut.exitCode, 1);
  const size_t points = all.out.find("0x4110\tPOINT_ARRAY\t");
  ASSERT_NE(points, std::string::npos);
  const std::string before = all.out.substr(0, all.out.find('\n', points) + 1);
  EXPECT_EQ(cut.out, before);
  EXPECT_NE(
      cut.err.find("\"" + cutPath + "\" is cut short: 0x4D4D M3DMAGIC at byte 0 holds " +
                   std::to_string(keep) + " of its " + std::to_string(whole.size()) + " bytes\n"),
      std::string::npos)
      << cut.err;
  EXPECT_NE(cut.err.find("0x4110 POINT_ARRAY at byte"), std::string::npos) << cut.err;
}

// Every status is listed in the help; a command line it does not know gets the help on stderr.
TEST(Dump3ds, HelpListsEveryExitStatus) {
  const TRun help = RunDump("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (int status = 0; status <= 5; ++status)
    EXPECT_NE(help.out.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status;
  for (const char* args : {"", "--chunks", "--what file.3ds", "a.3ds b.3ds"}) {
    const TRun bad = RunDump(args);
    EXPECT_EQ(bad.exitCode, 2) << args;
    EXPECT_NE(bad.err.find("usage: 3dsdump"), std::string::npos) << args;
  }
}

}  // namespace

// The 3DS reader on files it must refuse, and on files on disk: the open and damage messages, an
// empty scene after a refusal, and the nesting limit.
#include "3d/Load3ds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/3d/ReaderFixture.h"

namespace {

using namespace reader_fixture;

// ---- Refused files ------------------------------------------------------------------------------

TEST_F(Reader, MissingFileShowsTheOpenMessage) {
  CLoad3ds reader;
  EXPECT_FALSE(reader.Load("/nonexistent/qrxlogo.3ds", scene));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Nespējam atvērt failu \"/nonexistent/qrxlogo.3ds\"!");
  EXPECT_EQ(messages[0].caption, "Kļūda");
  EXPECT_EQ(messages[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(scene.nObjects, 0);
}

TEST_F(Reader, FileOnDiskIsReadWhole) {
  auto path = std::filesystem::temp_directory_path() / "qrx_reader_test.3ds";
  Bytes bytes = File({MeshObject("Disk", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before Load opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  CLoad3ds reader;
  EXPECT_TRUE(reader.Load(path.c_str(), scene));
  // Removed before the ASSERT below, which would return from the test and leave the file behind.
  std::filesystem::remove(path);
  ASSERT_EQ(scene.nObjects, 1);
  EXPECT_STREQ(Object(scene, 0).szName, "Disk");
}

// A valid model padded (sparsely) past the largest a model file can be: refused from its size,
// with the damage message, before any of it is read. Reading it would take over a gigabyte.
TEST_F(Reader, FileLargerThanAnyModelIsRefusedFromItsSize) {
  // The process id keeps two runs at the same time from resizing and removing each other's file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("qrx_reader_large." + std::to_string(getpid()) + ".3ds");
  Bytes bytes = File({MeshObject("Disk", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The first size is one byte over the bound; the second, 2147483648, is one more than a signed
  // 32-bit int can hold, so a size narrowed to int would turn negative and slip under the bound.
  for (const unsigned long long size : {model_file_size::kMaxFile + 1, 2ull << 30}) {
    // truncate also lengthens a file: the model stays at the front and the rest reads as zeros.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    messages.clear();
    EXPECT_FALSE(CLoad3ds().Load(path.c_str(), scene)) << size;
    ASSERT_EQ(messages.size(), 1u) << size;
    EXPECT_EQ(messages[0].text, "Fails \"" + path.string() + "\" ir bojāts!");
    EXPECT_EQ(scene.nObjects, 0);
  }
  std::filesystem::remove(path);
}

// The bound leaves room for every scene the records can hold, twice over.
static_assert(model_file_size::kMaxFile >
              2ull * MAX_3DS_OBJECTS * (12 + 8 + 8 + 4) * model_file_size::kCount);

// Wraps from the inside out, starting with one empty chunk, so depth counts the wrappers:
// Nested(0) holds one CHUNK_N_TRI_OBJECT and Nested(70) holds 71, one inside the other, within a
// named object.
Bytes Nested(int depth) {
  Chunk inner(CHUNK_N_TRI_OBJECT);
  for (int i = 0; i < depth; ++i) inner = Chunk(CHUNK_N_TRI_OBJECT).Add(inner);
  return File({Chunk(CHUNK_NAMED_OBJECT).Str("Deep").Add(inner)});
}

// Takes its bytes by value, so cutting them leaves the caller's good file whole.
Bytes Truncated(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// The same small file each time, with one chunk's length field set wrong on purpose.
struct TLengths {
  // Empty means the chunk keeps its own length. Zero can't serve for that, because a length of
  // zero is one of the cases.
  std::optional<DWORD> magic = {}, meshVersion = {}, material = {}, triObject = {}, points = {};
};

Bytes FileWithLengths(const TLengths& l) {
  auto set = [](Chunk c, const std::optional<DWORD>& length) {
    if (length) c.Length(*length);
    return c;
  };
  // A wrong length is set on a chunk before it goes into its parent, and the data stays the same.
  // This chunk takes 44 bytes, a 6-byte header, a 2-byte count and three vertices of 12, so a
  // length of 200 reaches far beyond it.
  Chunk points = set(PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), l.points);
  Chunk tri =
      set(Chunk(CHUNK_N_TRI_OBJECT).Add(points).Add(FaceArray({{0, 1, 2}}, "M", {1})), l.triObject);
  Chunk mdata(CHUNK_MDATA);
  mdata.Add(set(Chunk(CHUNK_MESH_VERSION).U32(3), l.meshVersion))
      .Add(set(MaterialChunk("M"), l.material))
      .Add(Chunk(CHUNK_NAMED_OBJECT).Str("A").Add(tri));
  return set(Chunk(CHUNK_M3DMAGIC).Add(Version(3)).Add(mdata), l.magic).Build();
}

TEST_F(Reader, DamagedFilesAreRefusedWithTheDamageMessageAndAnEmptyScene) {
  const Bytes good = FileWithLengths({});
  // Ten vertices need 120 bytes after the count and 12 are there. No length is overridden, so only
  // the count disagrees with the data; facesCut and texCut work the same way.
  const Bytes pointsCut = [] {
    Chunk points(CHUNK_POINT_ARRAY);
    points.U16(10).F32(0).F32(0).F32(0);  // ten promised, one there
    return File({Chunk(CHUNK_NAMED_OBJECT).Str("A").Add(Chunk(CHUNK_N_TRI_OBJECT).Add(points))});
  }();
  // A face takes four 16-bit words, three vertex indices and its flags: five faces need 40 bytes
  // against the 8 written.
  const Bytes facesCut = [] {
    Chunk faces(CHUNK_FACE_ARRAY);
    faces.U16(5).U16(0).U16(1).U16(2).U16(0);
    return File({Chunk(CHUNK_NAMED_OBJECT).Str("A").Add(Chunk(CHUNK_N_TRI_OBJECT).Add(faces))});
  }();
  const Bytes texCut =
      File({Chunk(CHUNK_NAMED_OBJECT)
                .Str("A")
                .Add(Chunk(CHUNK_N_TRI_OBJECT).Add(Chunk(CHUNK_TEX_VERTS).U16(3).F32(0)))});
  const Bytes countCut =
      File({Chunk(CHUNK_NAMED_OBJECT)
                .Str("A")
                .Add(Chunk(CHUNK_N_TRI_OBJECT).Add(Chunk(CHUNK_FACE_ARRAY).U8(1)))});
  const Bytes headerCut =
      File({Chunk(CHUNK_NAMED_OBJECT)
                .Str("A")
                .Add(Chunk(CHUNK_N_TRI_OBJECT)
                         .Raw({0x10, 0x41, 0x20}))});  // 3 bytes left for a 6-byte header
  const Bytes colorCut =
      File({Chunk(CHUNK_MAT_ENTRY).Add(Chunk(CHUNK_MAT_AMBIENT).Raw({0x11, 0x00, 9}))});

  // A length below 6 can't cover the chunk's own header, and zero would leave a reader that steps
  // by lengths standing on the same chunk for good.
  struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"not a 3DS file", Chunk(0x4D4C).Add(Version(3)).Build()},
      {"file ends inside the first header", {0x4D, 0x4D, 0x10, 0x00}},
      {"chunk shorter than its header", FileWithLengths({.material = 3})},
      {"chunk with length zero", FileWithLengths({.triObject = 0})},
      {"chunk runs past its parent", FileWithLengths({.points = 200})},
      {"chunk runs past the end of the file", FileWithLengths({.magic = 100000})},
      {"file cut in the middle", Truncated(good, good.size() - 10)},
      {"file ends inside a header", headerCut},
      {"vertex count whose data is not there", pointsCut},
      {"face count whose data is not there", facesCut},
      {"map-coordinate count whose data is not there", texCut},
      {"count itself cut", countCut},
      {"colour sub-chunk cut", colorCut},
      {"mesh version cut", FileWithLengths({.meshVersion = 4})},
      {"nesting deeper than 64", Nested(70)},
  };
  messages.clear();
  ASSERT_TRUE(LoadBytes(good));  // the undamaged file loads
  ASSERT_TRUE(messages.empty());
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The good file above filled the scene; freeing it lets the counts below speak for this load
    // alone.
    scene.Free();
    messages.clear();
    EXPECT_FALSE(LoadBytes(c.bytes));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Fails \"model.3ds\" ir bojāts!");
    EXPECT_EQ(messages[0].caption, "Kļūda");
    EXPECT_EQ(messages[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(scene.nObjects, 0);
    // FileWithLengths puts the material ahead of the object, so when the points length is the
    // wrong one a material may already have been read; the refusal has to leave none of it.
    EXPECT_EQ(scene.nMaterials, 0);
  }
  // The same nesting within the limit is fine.
  messages.clear();
  EXPECT_TRUE(LoadBytes(Nested(50)));
  EXPECT_TRUE(messages.empty());
}

}  // namespace

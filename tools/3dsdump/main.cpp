// 3dsdump: what the program's 3DS reader makes of a file, or the file's chunk tree. The file is
// read as the program reads it (a regular file only, no larger than a model can be), and in both
// forms the exit status is the reader's verdict or why the file could not be read (kStatuses).
// Messages go to stderr; no window is opened.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "3d/3dsChunks.h"
#include "3d/3dsCursor.h"
#include "3d/Load3ds.h"

namespace {

enum Status {
  kTaken = 0,
  kRefused = 1,
  kUsage = 2,
  kCannotOpen = 3,
  kTooLarge = 4,
  kUnreadable = 5
};

struct TStatus {
  Status status;
  const char* meaning;
};

constexpr TStatus kStatuses[] = {
    {kTaken, "the reader takes the file"},
    {kRefused, "the reader refuses it: not a 3DS file, or damaged"},
    {kUsage, "bad command line"},
    {kCannotOpen,
     "the file cannot be opened: missing, not allowed, a loop of links, or not a regular file\n"
     "     (a folder, FIFO or device is never read)"},
    {kTooLarge, "larger than any model file the reader takes: refused before it is read"},
    {kUnreadable, "the file could not be read (a read error, or no memory for it)"},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: 3dsdump FILE\n"
               "       3dsdump --chunks FILE\n"
               "       3dsdump --help\n\n"
               "  FILE           one tab-separated line per object the reader stores (object, "
               "name,\n"
               "                 vertices, faces, material), then per material (material, name);\n"
               "                 objects and materials past the scene's slots are dropped, as "
               "the\n"
               "                 program drops them, and counted on stderr\n"
               "  --chunks FILE  the chunk tree, one line per chunk (id, name, length, depth); in "
               "a\n"
               "                 file cut short, the chunks before the cut, then the damage on "
               "stderr\n\n"
               "The file is read as the program reads it: a regular file of at most %llu bytes.\n"
               "Exit status, the same in both forms:\n",
               model_file_size::kMaxFile);
  for (const TStatus& s : kStatuses) std::fprintf(out, "  %d  %s\n", s.status, s.meaning);
}

// Why a file the reader cannot open cannot be opened.
std::string WhyNotOpened(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(path, R_OK) != 0) return std::strerror(errno);
  return "it could not be opened";
}

// The file's bytes as the reader would read them, or the status that says why there are none.
Status ReadModel(const char* path, std::unique_ptr<unsigned char[]>* bytes, size_t* size) {
  switch (CLoad3ds::ReadFile(path, bytes, size)) {
    case FileRead::kRead:
      return kTaken;
    case FileRead::kCannotOpen:
      std::fprintf(stderr, "3dsdump: cannot open \"%s\": %s\n", path, WhyNotOpened(path).c_str());
      return kCannotOpen;
    case FileRead::kTooLarge:
      std::fprintf(stderr, "3dsdump: \"%s\" is larger than any model file (%llu bytes)\n", path,
                   model_file_size::kMaxFile);
      return kTooLarge;
    case FileRead::kUnreadable:
      break;
  }
  std::fprintf(stderr, "3dsdump: cannot read \"%s\"\n", path);
  return kUnreadable;
}

struct TCut {
  WORD wId;
  size_t nStart;
  DWORD dwHeld, dwDeclared;
};

// One line for the chunk at depth (with the length its header gives), then, for a chunk whose
// layout the table knows, its children one level deeper (unknown ids are leaves).
void DumpChunk(C3dsCursor& cursor, const unsigned char* data, T3dsChunk& chunk, int depth,
               std::vector<TCut>* cuts) {
  const DWORD declared = Get32(data + chunk.nStart + 2);
  if (declared != chunk.dwLength)
    cuts->push_back({chunk.wId, chunk.nStart, chunk.dwLength, declared});
  std::printf("0x%04X\t%s\t%u\t%d\n", chunk.wId, ChunkName(chunk.wId), declared, depth);
  size_t faces = 0;
  switch (ChunkLayoutOf(chunk.wId)) {
    case ChunkLayout::Leaf:
      return;
    case ChunkLayout::NamedContainer:
      cursor.String(chunk, nullptr, 0);
      break;
    case ChunkLayout::FaceArray:
      if (!cursor.CountedArray(chunk, 8, &faces)) return;
      break;
    case ChunkLayout::Container:
      break;
  }
  cursor.ForEachChild(chunk,
                      [&](T3dsChunk& child) { DumpChunk(cursor, data, child, depth + 1, cuts); });
}

int DumpChunks(const char* path) {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  if (const Status s = ReadModel(path, &bytes, &size); s != kTaken) return s;
  C3dsCursor cursor(bytes.get(), size);
  cursor.CutShortChildren();
  std::vector<TCut> cuts;
  T3dsChunk file = cursor.File(), chunk;
  while (cursor.Next(file, &chunk)) DumpChunk(cursor, bytes.get(), chunk, 0, &cuts);
  std::fflush(stdout);
  T3dsScene scene;
  const bool taken = CLoad3ds().LoadFromMemory(bytes.get(), size, path, scene) != 0;
  for (const TCut& c : cuts)
    std::fprintf(stderr,
                 "3dsdump: \"%s\" is cut short: 0x%04X %s at byte %zu holds %u of its %u bytes\n",
                 path, c.wId, ChunkName(c.wId), c.nStart, c.dwHeld, c.dwDeclared);
  if (cursor.IsDamaged())
    std::fprintf(stderr,
                 "3dsdump: \"%s\": past the chunks shown, a chunk is damaged or nested deeper "
                 "than %d levels%s\n",
                 path, C3dsCursor::kMaxDepth,
                 taken ? ", inside chunks the reader passes over" : "");
  return taken ? kTaken : kRefused;
}

int DumpScene(const char* path) {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  if (const Status s = ReadModel(path, &bytes, &size); s != kTaken) return s;
  T3dsScene scene;
  CLoad3ds reader;
  if (!reader.LoadFromMemory(bytes.get(), size, path, scene)) return kRefused;  // says why
  // The program loads the same truncated scene; say so, though it is not an error.
  if (reader.DroppedObjects() > 0)
    std::fprintf(stderr, "3dsdump: \"%s\": %d objects past the first %d dropped\n", path,
                 reader.DroppedObjects(), MAX_3DS_OBJECTS);
  if (reader.DroppedMaterials() > 0)
    std::fprintf(stderr, "3dsdump: \"%s\": %d materials past the first %d dropped\n", path,
                 reader.DroppedMaterials(), MAX_3DS_MATERIALS);
  for (int i = 0; i < scene.nObjects; ++i) {
    const T3dsObject& o = *scene.pObjects[i];
    std::printf("object\t%s\t%d\t%d\t%s\n", o.szName, o.nVertices, o.nFaces, o.szMaterial);
  }
  for (int i = 0; i < scene.nMaterials; ++i)
    std::printf("material\t%s\n", scene.pMaterials[i]->szName);
  return kTaken;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return kTaken;
  }
  if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) return DumpScene(argv[1]);
  if (argc == 3 && std::strcmp(argv[1], "--chunks") == 0) return DumpChunks(argv[2]);
  PrintUsage(stderr);
  return kUsage;
}

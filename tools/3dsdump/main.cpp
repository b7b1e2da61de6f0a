// 3dsdump FILE: one tab-separated line per object the reader stores (object, name, vertices,
// faces, material) and per material (material, name). Objects and materials beyond the scene's
// slots are dropped, as the program drops them, and counted on stderr. Exit 0; 1 when the reader
// refuses the file; 2 when the file cannot be opened.
// 3dsdump --chunks FILE: the chunk tree, one line per chunk (id, name, length, depth).
// Messages go to stderr; no window is opened.
#include <cstdio>
#include <cstring>
#include <vector>

#include "3d/3dsChunks.h"
#include "3d/3dsCursor.h"
#include "3d/Load3ds.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: 3dsdump [--chunks] FILE\n");
  return 2;
}

bool ReadFile(const char* path, std::vector<unsigned char>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0)
    bytes->insert(bytes->end(), block, block + n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// One line for the chunk at depth, then, for a chunk whose layout the table knows, its children
// one level deeper (unknown ids are leaves).
void DumpChunk(C3dsCursor& cursor, T3dsChunk& chunk, int depth) {
  std::printf("0x%04X\t%s\t%u\t%d\n", chunk.wId, ChunkName(chunk.wId), chunk.dwLength, depth);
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
  cursor.ForEachChild(chunk, [&](T3dsChunk& child) { DumpChunk(cursor, child, depth + 1); });
}

int DumpChunks(const char* path) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, &bytes)) {
    std::fprintf(stderr, "3dsdump: cannot open \"%s\"\n", path);
    return 2;
  }
  C3dsCursor cursor(bytes.data(), bytes.size());
  T3dsChunk file = cursor.File(), chunk;
  while (cursor.Next(file, &chunk)) DumpChunk(cursor, chunk, 0);
  if (bytes.empty() || cursor.IsDamaged()) {
    std::fprintf(stderr, "3dsdump: \"%s\" is damaged after the chunks shown\n", path);
    return 1;
  }
  return 0;
}

int DumpScene(const char* path) {
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::fclose(file);
  } else {
    T3dsScene scene;
    CLoad3ds().Load(path, scene);  // says why on stderr
    return 2;
  }
  T3dsScene scene;
  CLoad3ds reader;
  if (!reader.Load(path, scene)) return 1;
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
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--chunks") != 0) return DumpScene(argv[1]);
  if (argc == 3 && std::strcmp(argv[1], "--chunks") == 0) return DumpChunks(argv[2]);
  return Usage();
}

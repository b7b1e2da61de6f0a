// The 3DS file reader: fills a T3dsScene from a file in the 3DS chunk format, mirrors it into the
// system's convention and computes the face normals. Shows its messages with MessageBoxA.
// Depends on 3dsRecords.h, 3dsModel.h and the framework's message box.
#pragma once

#include <cstddef>

#include "3dsRecords.h"

// The reader's record of one chunk.
struct T3dsChunk {
  WORD wId = 0;
  DWORD dwLength = 0;  // the whole chunk, header included
  DWORD dwRead = 0;    // bytes of the chunk consumed so far
};

class CLoad3ds {
 public:
  CLoad3ds() = default;
  CLoad3ds(const CLoad3ds&) = delete;
  CLoad3ds& operator=(const CLoad3ds&) = delete;

  // Reads the file at path into an empty scene. Returns 1 when it was read. Returns 0, after a
  // message box, when the file cannot be opened, is not a 3DS file, or is damaged (a chunk that
  // does not fit its parent or the file, data that a count promises and the chunk does not hold,
  // nesting deeper than any real file); the scene is then empty.
  BOOL Load(const char* path, T3dsScene& scene);
  // The same for a file already in memory; path is only used in the messages.
  BOOL LoadFromMemory(const void* data, size_t size, const char* path, T3dsScene& scene);

  // What the last load left out because the scene's slots were full (a trace line says so too).
  int DroppedObjects() const { return m_nDroppedObjects; }
  int DroppedMaterials() const { return m_nDroppedMaterials; }

  // Chunks may nest this deep and no deeper.
  static constexpr int kMaxDepth = 64;

 private:
  // Where a chunk's header starts and where the chunk ends, in the file.
  struct TSpan {
    size_t start;
    size_t end;
  };

  bool ReadHeader(size_t limit, T3dsChunk* chunk, TSpan* span);
  bool Enter();
  void Leave() { --m_nDepth; }
  void Damaged() { m_bDamaged = true; }

  void ReadMain(size_t end);
  void ReadObject(T3dsObject& object, size_t end);
  void ReadMaterial(T3dsMaterial& material, size_t end);
  void ReadTexMap(T3dsTexMap& texMap, size_t end);
  void ReadColor(T3dsColor& color, size_t end);
  void ReadPercent(float& value, size_t end);
  void ReadPointArray(T3dsObject& object, size_t end);
  void ReadFaceArray(T3dsObject& object, size_t end);
  void ReadTexVerts(T3dsObject& object, size_t end);
  void ReadSmoothGroup(T3dsObject& object, size_t end);
  void ReadMeshMatrix(T3dsObject& object, size_t end);
  void ReadMaterialGroup(T3dsObject& object, size_t end);
  // Copies a NUL-terminated string of at most capacity - 1 characters, bounded by end; the
  // cursor moves past its NUL (or to end).
  void ReadString(char* dest, size_t capacity, size_t end);
  // Copies up to capacity - 1 bytes of the payload [m_pos, end) and terminates them.
  void ReadFixedString(char* dest, size_t capacity, size_t end);
  void PostProcess();
  void ShowDamaged() const;

  const unsigned char* m_pData = nullptr;
  size_t m_nSize = 0;
  size_t m_pos = 0;
  const char* m_szPath = nullptr;
  T3dsScene* m_pScene = nullptr;
  // The record of the innermost chunk being walked, and the spare record for a sub-chunk read in
  // place (a colour, a percentage).
  T3dsChunk* m_pChunk = nullptr;
  T3dsChunk m_subChunk;
  T3dsChunk* m_pSubChunk = &m_subChunk;
  int m_nDepth = 0;
  bool m_bDamaged = false;
  int m_nDroppedObjects = 0;
  int m_nDroppedMaterials = 0;
};

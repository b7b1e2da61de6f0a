// The 3DS file reader: fills a T3dsScene from a file in the 3DS chunk format, mirrors it into the
// system's convention and computes the face normals. Shows its messages with MessageBoxA.
// Depends on 3dsCursor.h, 3dsRecords.h, 3dsModel.h and the framework's message box.
#pragma once

#include <cstddef>

#include "3dsCursor.h"
#include "3dsRecords.h"

class CLoad3ds {
 public:
  CLoad3ds() = default;
  CLoad3ds(const CLoad3ds&) = delete;
  CLoad3ds& operator=(const CLoad3ds&) = delete;

  // Reads the file at path into an empty scene. Returns 1 when it was read. Returns 0, after a
  // message box, when the file cannot be opened (missing, or not a regular file: a FIFO or a
  // device is never waited on), is not a 3DS file, or is damaged (a chunk that
  // does not fit its parent or the file, data that a count promises and the chunk does not hold,
  // nesting deeper than any real file); the scene is then empty.
  BOOL Load(const char* path, T3dsScene& scene);
  // The same for a file already in memory; path is only used in the messages.
  BOOL LoadFromMemory(const void* data, size_t size, const char* path, T3dsScene& scene);

  // What the last load left out because the scene's slots were full (a trace line says so too).
  int DroppedObjects() const { return m_nDroppedObjects; }
  int DroppedMaterials() const { return m_nDroppedMaterials; }

  // Chunks may nest this deep and no deeper.
  static constexpr int kMaxDepth = C3dsCursor::kMaxDepth;

 private:
  // The levels of the walk: each handles the children of the chunk it is given.
  void ReadMain(T3dsChunk& parent);
  void ReadObject(T3dsObject& object, T3dsChunk& parent);
  void ReadMaterial(T3dsMaterial& material, T3dsChunk& parent);
  void ReadTexMap(T3dsTexMap& texMap, T3dsChunk& parent);
  // Leaf chunks and chunks read in place.
  void ReadColor(T3dsColor& color, T3dsChunk& chunk);
  void ReadPercent(float& value, T3dsChunk& chunk);
  void ReadPointArray(T3dsObject& object, T3dsChunk& chunk);
  void ReadFaceArray(T3dsObject& object, T3dsChunk& chunk);
  void ReadTexVerts(T3dsObject& object, T3dsChunk& chunk);
  void ReadSmoothGroup(T3dsObject& object, T3dsChunk& chunk);
  void ReadMeshMatrix(T3dsObject& object, T3dsChunk& chunk);
  void ReadMaterialGroup(T3dsObject& object, T3dsChunk& chunk);
  void PostProcess();
  void ShowDamaged() const;

  C3dsCursor m_cursor;
  const char* m_szPath = nullptr;
  T3dsScene* m_pScene = nullptr;
  // The spare record for a sub-chunk read in place (a colour, a percentage).
  T3dsChunk m_subChunk;
  T3dsChunk* m_pSubChunk = &m_subChunk;
  int m_nDroppedObjects = 0;
  int m_nDroppedMaterials = 0;
};

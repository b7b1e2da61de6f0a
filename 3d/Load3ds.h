// The 3DS file reader: fills a T3dsScene from a file in the 3DS chunk format, mirrors it into the
// system's convention and computes the face normals. Shows its messages with MessageBoxA.
// Depends on 3dsCursor.h, 3dsRecords.h, 3dsModel.h and the framework's message box.
#pragma once

#include <cstddef>
#include <memory>

#include "3dsCursor.h"
#include "3dsRecords.h"
#include "platform/framework/regular_file.h"

// How large a 3DS file the reader takes, from what it can keep: each count in the format is 16
// bits, and a scene holds 254 objects and 64 materials.
namespace model_file_size {
inline constexpr unsigned long long kHeader = 6;
inline constexpr unsigned long long kCount = 65535;
inline constexpr unsigned long long kName = 256;  // a name as the records keep it, NUL included
// One object with every mesh chunk at its largest: the name, the vertices and their flags, the
// texture coordinates, the faces with their smoothing groups and one material group per material
// (naming each face once between them), the matrix.
inline constexpr unsigned long long kObject =
    kHeader + kName + kHeader + (kHeader + 2 + 12 * kCount) + (kHeader + 2 + 2 * kCount) +
    (kHeader + 2 + 8 * kCount) + (kHeader + 2 + 8 * kCount) + (kHeader + 4 * kCount) +
    MAX_3DS_MATERIALS * (kHeader + kName + 2) + 2 * kCount + (kHeader + 48);
// One material with every field the reader reads: the name, three colours of two sub-chunks,
// three percentages, and a texture map with its file name and seven values.
inline constexpr unsigned long long kMaterial =
    kHeader + (kHeader + kName) + 3 * (kHeader + 2 * (kHeader + 3)) + 3 * (kHeader + kHeader + 4) +
    (kHeader + (kHeader + 2) + (kHeader + 1024) + 7 * (kHeader + 4));
// The file's frame (M3DMAGIC, its version, MDATA, the mesh version) and the scene at its limits.
inline constexpr unsigned long long kKept =
    4 * kHeader + 8 + MAX_3DS_OBJECTS * kObject + MAX_3DS_MATERIALS * kMaterial;
// As much again for the chunks the reader passes over (the keyframer's tracks, lights, cameras),
// which real files keep far smaller than their meshes: about 1.2 GB. A larger file is not a model
// and is refused from its size before it is read.
inline constexpr unsigned long long kMaxFile = 2 * kKept;
}  // namespace model_file_size

class CLoad3ds {
 public:
  CLoad3ds() = default;
  CLoad3ds(const CLoad3ds&) = delete;
  CLoad3ds& operator=(const CLoad3ds&) = delete;

  // Reads the file at path into an empty scene. Returns 1 when it was read. Returns 0, after a
  // message box, when the file cannot be opened or read (missing, not a regular file: a FIFO or
  // a device is never waited on, no memory for it), is not a 3DS file, is larger than any 3DS
  // file the reader takes (model_file_size::kMaxFile), or is damaged (a chunk that
  // does not fit its parent or the file, data that a count promises and the chunk does not hold,
  // nesting deeper than any real file); the scene is then empty.
  BOOL Load(const char* path, T3dsScene& scene);
  // The same for a file already in memory; path is only used in the messages.
  BOOL LoadFromMemory(const void* data, size_t size, const char* path, T3dsScene& scene);
  // Reads the file as Load does, with the same checks and bounds, and shows nothing.
  static FileRead ReadFile(const char* path, std::unique_ptr<unsigned char[]>* bytes, size_t* size);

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

// The 3DS reader. The whole file is read into memory and walked with a cursor; every chunk's end
// is known before its payload is touched, so no read goes past a chunk or the file, and after
// each child the cursor is set to that child's end, so the walk always moves forward.
//
// Sections: [helpers] [Load] [headers and levels] [objects] [materials] [PostProcess]
#include "Load3ds.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "3dsChunks.h"
#include "3dsModel.h"
#include "platform/framework/msgbox.h"
#include "platform/framework/trace.h"

// ---- [helpers] ----------------------------------------------------------------------------------
namespace {

WORD Get16(const unsigned char* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

DWORD Get32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

float GetFloat(const unsigned char* p) { return std::bit_cast<float>(Get32(p)); }

void GetFloats(float* dest, const unsigned char* p, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(dest, p, count * 4);
  } else {
    for (size_t i = 0; i < count; ++i) dest[i] = GetFloat(p + 4 * i);
  }
}

std::string Format(const char* format, const char* path) {
  int n = std::snprintf(nullptr, 0, format, path);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::snprintf(text.data(), text.size() + 1, format, path);
  return text;
}

constexpr const char kCannotOpen[] = "Nespējam atvērt failu \"%s\"!";
constexpr const char kDamaged[] = "Fails \"%s\" ir bojāts!";
constexpr const char kErrorCaption[] = "Kļūda";
constexpr const char kVersionWarning[] =
    "This 3DS file is over version 3 so it may load incorrectly";

// The whole file in one buffer; false when it cannot be read (a folder, say).
bool ReadWholeFile(std::FILE* file, std::unique_ptr<unsigned char[]>* bytes, size_t* size) {
  *size = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long end = std::ftell(file);
  // A chunk length is 32 bits; what some systems report for a folder is far beyond that.
  if (end < 0 || static_cast<unsigned long>(end) > 0xFFFFFFFFul ||
      std::fseek(file, 0, SEEK_SET) != 0)
    return false;
  // Not zero-filled: every byte is read over at once.
  bytes->reset(new unsigned char[static_cast<size_t>(end) + 1]);
  *size = std::fread(bytes->get(), 1, static_cast<size_t>(end), file);
  return !std::ferror(file);
}

}  // namespace

// ---- [Load] -------------------------------------------------------------------------------------

BOOL CLoad3ds::Load(const char* path, T3dsScene& scene) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    MessageBoxA(nullptr, Format(kCannotOpen, path ? path : "").c_str(), kErrorCaption,
                MB_OK | MB_ICONERROR);
    return FALSE;
  }
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  bool read = ReadWholeFile(file, &bytes, &size);
  std::fclose(file);
  // An unreadable file is not a 3DS file.
  return LoadFromMemory(bytes.get(), read ? size : 0, path, scene);
}

BOOL CLoad3ds::LoadFromMemory(const void* data, size_t size, const char* path, T3dsScene& scene) {
  m_pData = static_cast<const unsigned char*>(data);
  m_nSize = data ? size : 0;
  m_pos = 0;
  m_szPath = path ? path : "";
  m_pScene = &scene;
  m_nDepth = 0;
  m_bDamaged = false;
  m_nDroppedObjects = m_nDroppedMaterials = 0;

  T3dsChunk root;
  TSpan span{};
  m_pChunk = &root;
  if (!ReadHeader(m_nSize, &root, &span) || root.wId != CHUNK_M3DMAGIC) {
    m_pChunk = nullptr;
    ShowDamaged();
    return FALSE;
  }
  ReadMain(span.end);
  m_pChunk = nullptr;
  if (m_bDamaged) {
    // A damaged model is never drawn half-read.
    scene.Free();
    ShowDamaged();
    return FALSE;
  }
  PostProcess();
  if (m_nDroppedObjects > 0 || m_nDroppedMaterials > 0)
    Trace("Load3ds",
          "\"%s\": %d objects past the first %d and %d materials past the first %d dropped",
          m_szPath, m_nDroppedObjects, MAX_3DS_OBJECTS, m_nDroppedMaterials, MAX_3DS_MATERIALS);
  return TRUE;
}

void CLoad3ds::ShowDamaged() const {
  MessageBoxA(nullptr, Format(kDamaged, m_szPath).c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
}

// ---- [headers and levels] -----------------------------------------------------------------------

// Reads the header at the cursor of a chunk that must end by limit. A header cut short, a length
// shorter than the header, or a chunk running past limit is damage.
bool CLoad3ds::ReadHeader(size_t limit, T3dsChunk* chunk, TSpan* span) {
  if (m_bDamaged || m_pos > limit || limit - m_pos < 6) {
    Damaged();
    return false;
  }
  chunk->wId = Get16(m_pData + m_pos);
  chunk->dwLength = Get32(m_pData + m_pos + 2);
  chunk->dwRead = 6;
  if (chunk->dwLength < 6 || chunk->dwLength > limit - m_pos) {
    Damaged();
    return false;
  }
  span->start = m_pos;
  span->end = m_pos + chunk->dwLength;
  m_pos += 6;
  return true;
}

bool CLoad3ds::Enter() {
  if (m_bDamaged || ++m_nDepth > kMaxDepth) {
    if (m_nDepth > kMaxDepth) Damaged();
    --m_nDepth;
    return false;
  }
  return true;
}

// The children of M3DMAGIC, and of MDATA, which accepts the same ids.
void CLoad3ds::ReadMain(size_t end) {
  if (!Enter()) return;
  T3dsChunk* parent = m_pChunk;
  T3dsChunk h;
  m_pChunk = &h;
  while (m_pos < end && !m_bDamaged) {
    TSpan span;
    if (!ReadHeader(end, &h, &span)) break;
    switch (h.wId) {
      case CHUNK_M3D_VERSION: {
        unsigned char value[4] = {0, 0, 0, 0};
        size_t n = span.end - m_pos < 4 ? span.end - m_pos : 4;
        std::memcpy(value, m_pData + m_pos, n);
        if (Get32(value) > 3) MessageBoxA(nullptr, kVersionWarning, "Warning", MB_OK);
        break;
      }
      case CHUNK_MDATA:
        ReadMain(span.end);
        break;
      case CHUNK_MESH_VERSION:
        // Usually MDATA's first child, but not always: files from other tools may begin it with a
        // material or an object, which must then be read like the rest.
        break;
      case CHUNK_MAT_ENTRY: {
        if (m_pScene->nMaterials >= MAX_3DS_MATERIALS) {
          ++m_nDroppedMaterials;  // dropped whole
          break;
        }
        auto* material = new T3dsMaterial();
        m_pScene->pMaterials[m_pScene->nMaterials++] = material;
        ReadMaterial(*material, span.end);
        break;
      }
      case CHUNK_NAMED_OBJECT: {
        if (m_pScene->nObjects >= MAX_3DS_OBJECTS) {
          ++m_nDroppedObjects;  // skipped whole, keeping the walk in step
          break;
        }
        auto* object = new T3dsObject();
        m_pScene->pObjects[m_pScene->nObjects++] = object;
        ReadString(object->szName, sizeof object->szName, span.end);
        ReadObject(*object, span.end);
        break;
      }
      default:
        break;
    }
    m_pos = span.end;
    h.dwRead = h.dwLength;
  }
  m_pChunk = parent;
  Leave();
}

// ---- [objects] ----------------------------------------------------------------------------------

// The children of NAMED_OBJECT, of N_TRI_OBJECT and of FACE_ARRAY: all accept the same ids.
void CLoad3ds::ReadObject(T3dsObject& object, size_t end) {
  if (!Enter()) return;
  T3dsChunk* parent = m_pChunk;
  T3dsChunk h;
  m_pChunk = &h;
  while (m_pos < end && !m_bDamaged) {
    TSpan span;
    if (!ReadHeader(end, &h, &span)) break;
    switch (h.wId) {
      case CHUNK_N_TRI_OBJECT:
        ReadObject(object, span.end);
        break;
      case CHUNK_POINT_ARRAY:
        ReadPointArray(object, span.end);
        break;
      case CHUNK_FACE_ARRAY:
        ReadFaceArray(object, span.end);
        break;
      case CHUNK_MSH_MAT_GROUP:
        ReadMaterialGroup(object, span.end);
        break;
      case CHUNK_TEX_VERTS:
        ReadTexVerts(object, span.end);
        break;
      case CHUNK_SMOOTH_GROUP:
        ReadSmoothGroup(object, span.end);
        break;
      case CHUNK_MESH_MATRIX:
        ReadMeshMatrix(object, span.end);
        break;
      default:
        break;
    }
    m_pos = span.end;
  }
  m_pChunk = parent;
  Leave();
}

void CLoad3ds::ReadPointArray(T3dsObject& object, size_t end) {
  if (end - m_pos < 2) return Damaged();
  size_t count = Get16(m_pData + m_pos);
  m_pos += 2;
  if ((end - m_pos) / 12 < count) return Damaged();
  delete[] object.pVertices;
  object.pVertices = nullptr;
  object.nVertices = 0;
  object.pVertices = new float[3 * count];
  GetFloats(object.pVertices, m_pData + m_pos, 3 * count);
  object.nVertices = static_cast<int>(count);
  m_pos += 12 * count;
}

void CLoad3ds::ReadFaceArray(T3dsObject& object, size_t end) {
  if (end - m_pos < 2) return Damaged();
  size_t count = Get16(m_pData + m_pos);
  m_pos += 2;
  if ((end - m_pos) / 8 < count) return Damaged();
  delete[] object.pFaces;
  object.pFaces = nullptr;
  object.nFaces = 0;
  object.pFaces = new T3dsFace[count];
  const unsigned char* p = m_pData + m_pos;
  for (size_t f = 0; f < count; ++f, p += 8)  // the fourth word, the face flags, is dropped
    object.pFaces[f] = T3dsFace{Get16(p), Get16(p + 2), Get16(p + 4)};
  object.nFaces = static_cast<int>(count);
  m_pos += 8 * count;
  // Its material and smoothing groups follow inside it; they belong to the object.
  ReadObject(object, end);
}

void CLoad3ds::ReadMaterialGroup(T3dsObject& object, size_t end) {
  ReadString(object.szMaterial, sizeof object.szMaterial, end);
  if (m_pScene->nMaterials == 0) return;
  object.nMaterial = -1;
  for (int i = 0; i < m_pScene->nMaterials; ++i) {
    if (std::strcmp(m_pScene->pMaterials[i]->szName, object.szMaterial) == 0) {
      object.nMaterial = i;
      break;
    }
  }
}

void CLoad3ds::ReadTexVerts(T3dsObject& object, size_t end) {
  if (end - m_pos < 2) return Damaged();
  size_t count = Get16(m_pData + m_pos);
  m_pos += 2;
  if ((end - m_pos) / 8 < count) return Damaged();
  delete[] object.pMapCoords;
  object.pMapCoords = nullptr;
  object.nMapCoords = 0;
  object.pMapCoords = new float[2 * count];
  GetFloats(object.pMapCoords, m_pData + m_pos, 2 * count);
  object.nMapCoords = static_cast<int>(count);
  m_pos += 8 * count;
}

void CLoad3ds::ReadSmoothGroup(T3dsObject& object, size_t end) {
  size_t count = (end - m_pos) / 4;  // no count field: whole values of the payload
  delete[] object.pSmoothing;
  object.pSmoothing = nullptr;
  object.nSmoothing = 0;
  object.pSmoothing = new DWORD[count];
  for (size_t i = 0; i < count; ++i) object.pSmoothing[i] = Get32(m_pData + m_pos + 4 * i);
  object.nSmoothing = static_cast<int>(count);
  m_pos += 4 * count;
}

void CLoad3ds::ReadMeshMatrix(T3dsObject& object, size_t end) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) object.matrix[r][c] = r == c ? 1.0f : 0.0f;
  if (end - m_pos < 48) return;  // too short: the identity stays
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) object.matrix[r][c] = GetFloat(m_pData + m_pos + 4 * (3 * r + c));
  m_pos += 48;
}

void CLoad3ds::ReadString(char* dest, size_t capacity, size_t end) {
  size_t n = 0;
  while (m_pos < end && m_pData[m_pos] != 0) {
    if (n + 1 < capacity) dest[n++] = static_cast<char>(m_pData[m_pos]);
    ++m_pos;
  }
  if (m_pos < end) ++m_pos;  // the NUL
  dest[n] = '\0';
}

void CLoad3ds::ReadFixedString(char* dest, size_t capacity, size_t end) {
  size_t n = end - m_pos < capacity - 1 ? end - m_pos : capacity - 1;
  std::memset(dest, 0, capacity);
  std::memcpy(dest, m_pData + m_pos, n);
  m_pos += n;
}

// ---- [materials] --------------------------------------------------------------------------------

void CLoad3ds::ReadMaterial(T3dsMaterial& material, size_t end) {
  if (!Enter()) return;
  T3dsChunk* parent = m_pChunk;
  T3dsChunk h;
  m_pChunk = &h;
  while (m_pos < end && !m_bDamaged) {
    TSpan span;
    if (!ReadHeader(end, &h, &span)) break;
    switch (h.wId) {
      case CHUNK_MAT_NAME:
        ReadFixedString(material.szName, sizeof material.szName, span.end);
        break;
      case CHUNK_MAT_AMBIENT:
        ReadColor(material.ambient, span.end);
        break;
      case CHUNK_MAT_DIFFUSE:
        ReadColor(material.diffuse, span.end);
        break;
      case CHUNK_MAT_SPECULAR:
        ReadColor(material.specular, span.end);
        break;
      case CHUNK_MAT_SHININESS:
        ReadPercent(material.fShininess, span.end);
        break;
      case CHUNK_MAT_SHIN2PCT:
        ReadPercent(material.fShinStrength, span.end);
        break;
      case CHUNK_MAT_TRANSPARENCY:
        ReadPercent(material.fTransparency, span.end);
        break;
      case CHUNK_MAT_TEXMAP:
        ReadTexMap(material.texMap, span.end);
        break;
      default:
        break;
    }
    m_pos = span.end;
  }
  m_pChunk = parent;
  Leave();
}

// Only the first sub-chunk counts, whatever its id; a second one (LIN_COLOR_24) is passed over.
void CLoad3ds::ReadColor(T3dsColor& color, size_t end) {
  if (m_pos >= end) return;
  TSpan span;
  if (!ReadHeader(end, m_pSubChunk, &span)) return;
  unsigned char rgb[3] = {color.r, color.g, color.b};
  std::memcpy(rgb, m_pData + m_pos, span.end - m_pos < 3 ? span.end - m_pos : 3);
  color = T3dsColor{rgb[0], rgb[1], rgb[2]};
}

void CLoad3ds::ReadPercent(float& value, size_t end) {
  if (m_pos >= end) return;
  TSpan span;
  if (!ReadHeader(end, m_pSubChunk, &span)) return;
  size_t payload = span.end - m_pos;
  if (m_pSubChunk->wId == CHUNK_INT_PERCENTAGE && payload >= 2)
    value = static_cast<float>(static_cast<std::int16_t>(Get16(m_pData + m_pos))) * 0.01f;
  else if (m_pSubChunk->wId == CHUNK_FLOAT_PERCENTAGE && payload >= 4)
    value = GetFloat(m_pData + m_pos) * 0.01f;
}

void CLoad3ds::ReadTexMap(T3dsTexMap& texMap, size_t end) {
  if (!Enter()) return;
  T3dsChunk* parent = m_pChunk;
  T3dsChunk h;
  m_pChunk = &h;
  while (m_pos < end && !m_bDamaged) {
    TSpan span;
    if (!ReadHeader(end, &h, &span)) break;
    const size_t payload = span.end - m_pos;
    const unsigned char* p = m_pData + m_pos;
    float* target = nullptr;
    switch (h.wId) {
      case CHUNK_INT_PERCENTAGE:  // unsigned here, unlike a material's percentages
        if (payload >= 2) texMap.fStrength = static_cast<float>(Get16(p)) * 0.01f;
        break;
      case CHUNK_MAT_MAPNAME:
        ReadFixedString(texMap.szFile, sizeof texMap.szFile, span.end);
        break;
      case CHUNK_MAT_MAP_TILING:
        if (payload >= 2) texMap.wTiling = Get16(p);
        break;
      case CHUNK_MAT_MAP_TEXBLUR:
        target = &texMap.fBlur;
        break;
      case CHUNK_MAT_MAP_USCALE:
        target = &texMap.fUScale;
        break;
      case CHUNK_MAT_MAP_VSCALE:
        target = &texMap.fVScale;
        break;
      case CHUNK_MAT_MAP_UOFFSET:
        target = &texMap.fUOffset;
        break;
      case CHUNK_MAT_MAP_VOFFSET:
        target = &texMap.fVOffset;
        break;
      case CHUNK_MAT_MAP_ANG:
        target = &texMap.fAngle;
        break;
      default:
        break;
    }
    if (target && payload >= 4) *target = GetFloat(p);
    m_pos = span.end;
  }
  m_pChunk = parent;
  Leave();
}

// ---- [PostProcess] ------------------------------------------------------------------------------

// Mirrors every object into the system's convention (y negated, winding reversed) and computes
// its face normals.
void CLoad3ds::PostProcess() {
  for (int i = 0; i < m_pScene->nObjects; ++i) {
    T3dsObject& object = *m_pScene->pObjects[i];
    for (int v = 0; v < object.nVertices; ++v)
      object.pVertices[3 * v + 1] = -object.pVertices[3 * v + 1];
    for (int f = 0; f < object.nFaces; ++f) {
      T3dsFace& face = object.pFaces[f];
      DWORD b = face.b;
      face.b = face.c;
      face.c = b;
    }
    ComputeFaceNormals(object);
  }
}

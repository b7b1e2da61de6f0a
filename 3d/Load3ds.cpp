// The 3DS reader. The whole file, no larger than a model can be, is read into memory and walked
// with a bounds-checked cursor (3dsCursor.h): every chunk's end is known before its payload is
// touched, no read goes past a chunk or the file, and each child counts whole in its parent, so the
// walk always moves forward.
//
// Sections: [helpers] [Load] [main level] [objects] [materials] [PostProcess]
#include "Load3ds.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "3dsChunks.h"
#include "3dsModel.h"
#include "platform/framework/msgbox.h"
#include "platform/framework/regular_file.h"
#include "platform/framework/trace.h"

// ---- [helpers] ----------------------------------------------------------------------------------
namespace {

void GetFloats(float* dest, const unsigned char* p, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    if (count > 0) std::memcpy(dest, p, count * 4);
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

}  // namespace

// ---- [Load] -------------------------------------------------------------------------------------

FileRead CLoad3ds::ReadFile(const char* path, std::unique_ptr<unsigned char[]>* bytes,
                            size_t* size) {
  return ReadRegularFile(path, model_file_size::kMaxFile, bytes, size);
}

// A FIFO, folder or device in the file's place cannot be opened, as a missing file cannot. A file
// too large to be a model is not one: it is damaged.
BOOL CLoad3ds::Load(const char* path, T3dsScene& scene) {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  const FileRead read = ReadFile(path, &bytes, &size);
  if (read == FileRead::kRead) return LoadFromMemory(bytes.get(), size, path, scene);
  m_szPath = path ? path : "";
  if (read == FileRead::kTooLarge) {
    Trace("Load3ds", "\"%s\" is larger than any model file (%llu bytes)", m_szPath,
          model_file_size::kMaxFile);
    ShowDamaged();
  } else {
    MessageBoxA(nullptr, Format(kCannotOpen, m_szPath).c_str(), kErrorCaption,
                MB_OK | MB_ICONERROR);
  }
  return FALSE;
}

BOOL CLoad3ds::LoadFromMemory(const void* data, size_t size, const char* path, T3dsScene& scene) {
  m_cursor = C3dsCursor(data, size);
  m_szPath = path ? path : "";
  m_pScene = &scene;
  m_nDroppedObjects = m_nDroppedMaterials = 0;

  T3dsChunk file = m_cursor.File(), root;
  if (!m_cursor.Next(file, &root) || root.wId != CHUNK_M3DMAGIC) {
    ShowDamaged();
    return FALSE;
  }
  ReadMain(root);
  if (m_cursor.IsDamaged()) {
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

// ---- [main level] -------------------------------------------------------------------------------

// The children of M3DMAGIC, and of MDATA, which accepts the same ids.
void CLoad3ds::ReadMain(T3dsChunk& parent) {
  m_cursor.ForEachChild(parent, [this](T3dsChunk& h) {
    switch (h.wId) {
      case CHUNK_M3D_VERSION: {
        unsigned char value[4] = {0, 0, 0, 0};
        m_cursor.Bytes(h, value, sizeof value);
        if (Get32(value) > 3) MessageBoxA(nullptr, kVersionWarning, "Warning", MB_OK);
        break;
      }
      case CHUNK_MDATA:
        ReadMain(h);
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
        ReadMaterial(*material, h);
        break;
      }
      case CHUNK_NAMED_OBJECT: {
        if (m_pScene->nObjects >= MAX_3DS_OBJECTS) {
          ++m_nDroppedObjects;  // skipped whole, keeping the walk in step
          break;
        }
        auto* object = new T3dsObject();
        m_pScene->pObjects[m_pScene->nObjects++] = object;
        m_cursor.String(h, object->szName, sizeof object->szName);
        ReadObject(*object, h);
        break;
      }
      default:
        break;
    }
  });
}

// ---- [objects] ----------------------------------------------------------------------------------

// The children of NAMED_OBJECT, of N_TRI_OBJECT and of FACE_ARRAY: all accept the same ids.
void CLoad3ds::ReadObject(T3dsObject& object, T3dsChunk& parent) {
  m_cursor.ForEachChild(parent, [this, &object](T3dsChunk& h) {
    switch (h.wId) {
      case CHUNK_N_TRI_OBJECT:
        ReadObject(object, h);
        break;
      case CHUNK_POINT_ARRAY:
        ReadPointArray(object, h);
        break;
      case CHUNK_FACE_ARRAY:
        ReadFaceArray(object, h);
        break;
      case CHUNK_MSH_MAT_GROUP:
        ReadMaterialGroup(object, h);
        break;
      case CHUNK_TEX_VERTS:
        ReadTexVerts(object, h);
        break;
      case CHUNK_SMOOTH_GROUP:
        ReadSmoothGroup(object, h);
        break;
      case CHUNK_MESH_MATRIX:
        ReadMeshMatrix(object, h);
        break;
      default:
        break;
    }
  });
}

void CLoad3ds::ReadPointArray(T3dsObject& object, T3dsChunk& chunk) {
  size_t count = 0;
  const unsigned char* p = m_cursor.CountedArray(chunk, 12, &count);
  if (!p) return;
  object.nVertices = 0;
  GetFloats(ReplaceArray(object.pVertices, 3 * count), p, 3 * count);
  object.nVertices = static_cast<int>(count);
}

void CLoad3ds::ReadFaceArray(T3dsObject& object, T3dsChunk& chunk) {
  size_t count = 0;
  const unsigned char* p = m_cursor.CountedArray(chunk, 8, &count);
  if (!p) return;
  object.nFaces = 0;
  T3dsFace* faces = ReplaceArray(object.pFaces, count);
  for (size_t f = 0; f < count; ++f, p += 8)  // the fourth word, the face flags, is dropped
    faces[f] = T3dsFace{Get16(p), Get16(p + 2), Get16(p + 4)};
  object.nFaces = static_cast<int>(count);
  // Its material and smoothing groups follow inside it; they belong to the object.
  ReadObject(object, chunk);
}

void CLoad3ds::ReadMaterialGroup(T3dsObject& object, T3dsChunk& chunk) {
  m_cursor.String(chunk, object.szMaterial, sizeof object.szMaterial);
  if (m_pScene->nMaterials == 0) return;
  object.nMaterial = -1;
  for (int i = 0; i < m_pScene->nMaterials; ++i) {
    if (std::strcmp(m_pScene->pMaterials[i]->szName, object.szMaterial) == 0) {
      object.nMaterial = i;
      break;
    }
  }
}

void CLoad3ds::ReadTexVerts(T3dsObject& object, T3dsChunk& chunk) {
  size_t count = 0;
  const unsigned char* p = m_cursor.CountedArray(chunk, 8, &count);
  if (!p) return;
  object.nMapCoords = 0;
  GetFloats(ReplaceArray(object.pMapCoords, 2 * count), p, 2 * count);
  object.nMapCoords = static_cast<int>(count);
}

void CLoad3ds::ReadSmoothGroup(T3dsObject& object, T3dsChunk& chunk) {
  const size_t count = m_cursor.Remaining(chunk) / 4;  // no count field: whole values
  const unsigned char* p = m_cursor.Take(chunk, 4 * count);
  object.nSmoothing = 0;
  DWORD* masks = ReplaceArray(object.pSmoothing, count);
  for (size_t i = 0; i < count; ++i) masks[i] = Get32(p + 4 * i);
  object.nSmoothing = static_cast<int>(count);
}

void CLoad3ds::ReadMeshMatrix(T3dsObject& object, T3dsChunk& chunk) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) object.matrix[r][c] = r == c ? 1.0f : 0.0f;
  const unsigned char* p = m_cursor.Take(chunk, 48);
  if (!p) return;  // too short: the identity stays
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) object.matrix[r][c] = GetFloat(p + 4 * (3 * r + c));
}

// ---- [materials] --------------------------------------------------------------------------------

void CLoad3ds::ReadMaterial(T3dsMaterial& material, T3dsChunk& parent) {
  m_cursor.ForEachChild(parent, [this, &material](T3dsChunk& h) {
    switch (h.wId) {
      case CHUNK_MAT_NAME:
        m_cursor.FixedString(h, material.szName, sizeof material.szName);
        break;
      case CHUNK_MAT_AMBIENT:
        ReadColor(material.ambient, h);
        break;
      case CHUNK_MAT_DIFFUSE:
        ReadColor(material.diffuse, h);
        break;
      case CHUNK_MAT_SPECULAR:
        ReadColor(material.specular, h);
        break;
      case CHUNK_MAT_SHININESS:
        ReadPercent(material.fShininess, h);
        break;
      case CHUNK_MAT_SHIN2PCT:
        ReadPercent(material.fShinStrength, h);
        break;
      case CHUNK_MAT_TRANSPARENCY:
        ReadPercent(material.fTransparency, h);
        break;
      case CHUNK_MAT_TEXMAP:
        ReadTexMap(material.texMap, h);
        break;
      default:
        break;
    }
  });
}

// Only the first sub-chunk counts, whatever its id; a second one (LIN_COLOR_24) is passed over.
void CLoad3ds::ReadColor(T3dsColor& color, T3dsChunk& chunk) {
  if (!m_cursor.Next(chunk, m_pSubChunk)) return;
  unsigned char rgb[3] = {color.r, color.g, color.b};
  m_cursor.Bytes(*m_pSubChunk, rgb, sizeof rgb);
  color = T3dsColor{rgb[0], rgb[1], rgb[2]};
}

void CLoad3ds::ReadPercent(float& value, T3dsChunk& chunk) {
  if (!m_cursor.Next(chunk, m_pSubChunk)) return;
  WORD percent = 0;
  float fraction = 0.0f;
  if (m_pSubChunk->wId == CHUNK_INT_PERCENTAGE && m_cursor.Word(*m_pSubChunk, &percent))
    value = static_cast<float>(static_cast<std::int16_t>(percent)) * 0.01f;
  else if (m_pSubChunk->wId == CHUNK_FLOAT_PERCENTAGE && m_cursor.Float(*m_pSubChunk, &fraction))
    value = fraction * 0.01f;
}

void CLoad3ds::ReadTexMap(T3dsTexMap& texMap, T3dsChunk& parent) {
  m_cursor.ForEachChild(parent, [this, &texMap](T3dsChunk& h) {
    WORD word = 0;
    float* target = nullptr;
    switch (h.wId) {
      case CHUNK_INT_PERCENTAGE:  // unsigned here, unlike a material's percentages
        if (m_cursor.Word(h, &word)) texMap.fStrength = static_cast<float>(word) * 0.01f;
        break;
      case CHUNK_MAT_MAPNAME:
        m_cursor.FixedString(h, texMap.szFile, sizeof texMap.szFile);
        break;
      case CHUNK_MAT_MAP_TILING:
        m_cursor.Word(h, &texMap.wTiling);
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
    if (target) m_cursor.Float(h, target);
  });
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

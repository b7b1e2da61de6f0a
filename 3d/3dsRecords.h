// The plain records of a loaded 3DS file: what CLoad3ds fills and C3dModel::Build reads.
// Depends on platform/wintypes.h only.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

constexpr int MAX_3DS_MATERIALS = 64;
constexpr int MAX_3DS_OBJECTS = 254;

struct T3dsColor {
  BYTE r, g, b;
};

// Fields mean something only when the material had a MAT_TEXMAP chunk; they start at zero.
struct T3dsTexMap {
  char szFile[1024] = {};
  float fStrength = 0.0f;
  WORD wTiling = 0;
  float fBlur = 0.0f;
  float fUOffset = 0.0f;
  float fVOffset = 0.0f;
  float fUScale = 0.0f;
  float fVScale = 0.0f;
  float fAngle = 0.0f;
};

struct T3dsMaterial {
  char szName[255] = {};  // at most 254 characters
  T3dsColor ambient = {128, 128, 128};
  T3dsColor diffuse = {128, 128, 128};
  T3dsColor specular = {0, 0, 0};
  float fShinStrength = 0.0f;
  float fShininess = 0.0f;
  float fTransparency = 0.0f;
  T3dsTexMap texMap;
};

// An object's arrays are freed here alone: by ReplaceArray, when a chunk or the normals fill
// one anew, and by the object's destructor.
template <typename T>
void FreeArray(T*& array) {
  delete[] array;
  array = nullptr;
}
template <typename T>
T* ReplaceArray(T*& array, size_t count) {
  FreeArray(array);  // a failing new leaves null, not a freed array
  return array = new T[count];
}

struct T3dsFace {
  DWORD a, b, c;
};

// Owns its five arrays (allocated with new[]); the destructor frees them.
struct T3dsObject {
  T3dsObject();
  ~T3dsObject();
  T3dsObject(const T3dsObject&) = delete;
  T3dsObject& operator=(const T3dsObject&) = delete;

  char szName[256] = {};
  int nVertices = 0;
  int nFaces = 0;
  int nMapCoords = 0;
  char szMaterial[256] = {};
  int nMaterial = -1;
  float* pVertices = nullptr;   // nVertices x (x, y, z)
  float* pMapCoords = nullptr;  // nMapCoords x (u, v)
  T3dsFace* pFaces = nullptr;   // nFaces
  float* pNormals = nullptr;    // nFaces x (x, y, z)
  DWORD* pSmoothing = nullptr;  // nSmoothing masks, in face order
  // Masks held by pSmoothing: the SMOOTH_GROUP chunk has no count of its own, so the reader
  // records how many whole values it held (nFaces in a well-formed file).
  int nSmoothing = 0;
  float matrix[4][4];  // rows: local X, Y, Z axes, origin; fourth column 0, 0, 0, 1
};

struct T3dsScene {
  T3dsScene() = default;
  ~T3dsScene() { Free(); }
  T3dsScene(const T3dsScene&) = delete;
  T3dsScene& operator=(const T3dsScene&) = delete;

  // Releases every stored material and object; the scene is then empty and may be filled again.
  void Free();

  int nObjects = 0;
  int nMaterials = 0;
  T3dsMaterial* pMaterials[MAX_3DS_MATERIALS] = {};
  T3dsObject* pObjects[MAX_3DS_OBJECTS] = {};
};

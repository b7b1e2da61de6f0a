/*
 * Starts a new object with an identity matrix, frees an object's arrays along with it, and empties
 * a scene of the materials and objects it owns.
 */
#include "3dsRecords.h"

T3dsObject::T3dsObject() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0f : 0.0f;
}

T3dsObject::~T3dsObject() {
  FreeArray(pVertices);
  FreeArray(pMapCoords);
  FreeArray(pFaces);
  FreeArray(pNormals);
  FreeArray(pSmoothing);
}

void T3dsScene::Free() {
  for (int i = 0; i < nMaterials && i < MAX_3DS_MATERIALS; ++i) {
    delete pMaterials[i];
    pMaterials[i] = nullptr;
  }
  for (int i = 0; i < nObjects && i < MAX_3DS_OBJECTS; ++i) {
    delete pObjects[i];
    pObjects[i] = nullptr;
  }
  // With zero counts a second Free, such as the destructor's, finds nothing to delete.
  nObjects = 0;
  nMaterials = 0;
}

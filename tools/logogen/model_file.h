// Lays out materials and meshes as a 3DS file (M3DMAGIC > MDATA > MAT_ENTRY / NAMED_OBJECT).
// Depends on mesh.h and material.h; the .cpp on chunk_writer.h and the ids of 3d/3dsChunks.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "material.h"
#include "mesh.h"

namespace logogen {

// Meshes are given in model space; the file gets y negated and every face's winding
// reversed, which the reader undoes. Returns false (and says why in `error`) when a mesh
// exceeds the format's 16-bit counts.
bool BuildModelFile(const std::vector<Material>& materials, const std::vector<Mesh>& meshes,
                    std::vector<uint8_t>& bytes, std::string& error);

}  // namespace logogen

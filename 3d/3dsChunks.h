// Chunk ids of the 3DS format that the reader acts on, and a table of known chunk names shared
// by the reader and the 3dsdump tool. Depends on platform/wintypes.h only.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/wintypes.h"

enum : WORD {
  CHUNK_M3DMAGIC = 0x4D4D,
  CHUNK_M3D_VERSION = 0x0002,
  CHUNK_COLOR_24 = 0x0011,
  CHUNK_LIN_COLOR_24 = 0x0012,
  CHUNK_INT_PERCENTAGE = 0x0030,
  CHUNK_FLOAT_PERCENTAGE = 0x0031,
  CHUNK_MDATA = 0x3D3D,
  CHUNK_MESH_VERSION = 0x3D3E,
  CHUNK_NAMED_OBJECT = 0x4000,
  CHUNK_N_TRI_OBJECT = 0x4100,
  CHUNK_POINT_ARRAY = 0x4110,
  CHUNK_POINT_FLAG_ARRAY = 0x4111,
  CHUNK_FACE_ARRAY = 0x4120,
  CHUNK_MSH_MAT_GROUP = 0x4130,
  CHUNK_TEX_VERTS = 0x4140,
  CHUNK_SMOOTH_GROUP = 0x4150,
  CHUNK_MESH_MATRIX = 0x4160,
  CHUNK_MAT_ENTRY = 0xAFFF,
  CHUNK_MAT_NAME = 0xA000,
  CHUNK_MAT_AMBIENT = 0xA010,
  CHUNK_MAT_DIFFUSE = 0xA020,
  CHUNK_MAT_SPECULAR = 0xA030,
  CHUNK_MAT_SHININESS = 0xA040,
  CHUNK_MAT_SHIN2PCT = 0xA041,
  CHUNK_MAT_TRANSPARENCY = 0xA050,
  CHUNK_MAT_TEXMAP = 0xA200,
  CHUNK_MAT_MAPNAME = 0xA300,
  CHUNK_MAT_MAP_TILING = 0xA351,
  CHUNK_MAT_MAP_TEXBLUR = 0xA353,
  CHUNK_MAT_MAP_USCALE = 0xA354,
  CHUNK_MAT_MAP_VSCALE = 0xA356,
  CHUNK_MAT_MAP_UOFFSET = 0xA358,
  CHUNK_MAT_MAP_VOFFSET = 0xA35A,
  CHUNK_MAT_MAP_ANG = 0xA35C,
  CHUNK_KFDATA = 0xB000,
};

// How a chunk's payload is laid out, as far as a generic walk needs to know.
enum class ChunkLayout {
  Leaf,            // data only
  Container,       // child chunks only
  NamedContainer,  // a NUL-terminated name, then child chunks
  FaceArray,       // a 16-bit count, count x 8 bytes, then child chunks
};

struct TChunkInfo {
  WORD wId;
  const char* szName;
  ChunkLayout layout;
};

// The entry for a known id, or null.
const TChunkInfo* FindChunkInfo(WORD id);
// The name of a known id, or "?".
const char* ChunkName(WORD id);

// Walks the chunk tree of a whole file in memory, calling visit(id, length, depth) for each chunk
// in file order; the children of a chunk are known from its layout in the table (unknown ids are
// leaves). Returns false when the structure is damaged (a header cut short, a length below 6 or
// past the parent, nesting deeper than maxDepth); the chunks before the damage have been visited.
using ChunkVisitor = std::function<void(WORD id, DWORD length, int depth)>;
bool WalkChunkTree(const unsigned char* data, size_t size, const ChunkVisitor& visit,
                   int maxDepth = 64);

// The chunk ids of the 3DS format, one list for the reader, the dump tool and the generator, and
// the table of their names and payload layouts. Header only; depends on platform/wintypes.h.
#pragma once

#include "platform/wintypes.h"

enum : WORD {
  CHUNK_M3D_VERSION = 0x0002,
  CHUNK_COLOR_F = 0x0010,
  CHUNK_COLOR_24 = 0x0011,
  CHUNK_LIN_COLOR_24 = 0x0012,
  CHUNK_LIN_COLOR_F = 0x0013,
  CHUNK_INT_PERCENTAGE = 0x0030,
  CHUNK_FLOAT_PERCENTAGE = 0x0031,
  CHUNK_MASTER_SCALE = 0x0100,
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
  CHUNK_MESH_COLOR = 0x4165,
  CHUNK_N_DIRECT_LIGHT = 0x4600,
  CHUNK_N_CAMERA = 0x4700,
  CHUNK_M3DMAGIC = 0x4D4D,
  CHUNK_MAT_NAME = 0xA000,
  CHUNK_MAT_AMBIENT = 0xA010,
  CHUNK_MAT_DIFFUSE = 0xA020,
  CHUNK_MAT_SPECULAR = 0xA030,
  CHUNK_MAT_SHININESS = 0xA040,
  CHUNK_MAT_SHIN2PCT = 0xA041,
  CHUNK_MAT_TRANSPARENCY = 0xA050,
  CHUNK_MAT_XPFALL = 0xA052,
  CHUNK_MAT_REFBLUR = 0xA053,
  CHUNK_MAT_TWO_SIDE = 0xA081,
  CHUNK_MAT_WIRE_SIZE = 0xA087,
  CHUNK_MAT_SHADING = 0xA100,
  CHUNK_MAT_TEXMAP = 0xA200,
  CHUNK_MAT_MAPNAME = 0xA300,
  CHUNK_MAT_MAP_TILING = 0xA351,
  CHUNK_MAT_MAP_TEXBLUR = 0xA353,
  CHUNK_MAT_MAP_USCALE = 0xA354,
  CHUNK_MAT_MAP_VSCALE = 0xA356,
  CHUNK_MAT_MAP_UOFFSET = 0xA358,
  CHUNK_MAT_MAP_VOFFSET = 0xA35A,
  CHUNK_MAT_MAP_ANG = 0xA35C,
  CHUNK_MAT_ENTRY = 0xAFFF,
  CHUNK_KFDATA = 0xB000,
  CHUNK_OBJECT_NODE_TAG = 0xB002,
  CHUNK_KFSEG = 0xB008,
  CHUNK_KFCURTIME = 0xB009,
  CHUNK_KFHDR = 0xB00A,
  CHUNK_NODE_HDR = 0xB010,
  CHUNK_PIVOT = 0xB013,
  CHUNK_POS_TRACK_TAG = 0xB020,
  CHUNK_ROT_TRACK_TAG = 0xB021,
  CHUNK_SCL_TRACK_TAG = 0xB022,
  CHUNK_NODE_ID = 0xB030,
};

// How a chunk's payload is laid out, as far as a walk that knows no handler needs to know.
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

// The ids the reader handles, plus the common ones it skips, so that a dump of a real file reads
// well. An id missing here is a leaf.
inline constexpr TChunkInfo kChunkTable[] = {
    {CHUNK_M3DMAGIC, "M3DMAGIC", ChunkLayout::Container},
    {CHUNK_M3D_VERSION, "M3D_VERSION", ChunkLayout::Leaf},
    {CHUNK_COLOR_24, "COLOR_24", ChunkLayout::Leaf},
    {CHUNK_LIN_COLOR_24, "LIN_COLOR_24", ChunkLayout::Leaf},
    {CHUNK_COLOR_F, "COLOR_F", ChunkLayout::Leaf},
    {CHUNK_LIN_COLOR_F, "LIN_COLOR_F", ChunkLayout::Leaf},
    {CHUNK_INT_PERCENTAGE, "INT_PERCENTAGE", ChunkLayout::Leaf},
    {CHUNK_FLOAT_PERCENTAGE, "FLOAT_PERCENTAGE", ChunkLayout::Leaf},
    {CHUNK_MASTER_SCALE, "MASTER_SCALE", ChunkLayout::Leaf},
    {CHUNK_MDATA, "MDATA", ChunkLayout::Container},
    {CHUNK_MESH_VERSION, "MESH_VERSION", ChunkLayout::Leaf},
    {CHUNK_NAMED_OBJECT, "NAMED_OBJECT", ChunkLayout::NamedContainer},
    {CHUNK_N_TRI_OBJECT, "N_TRI_OBJECT", ChunkLayout::Container},
    {CHUNK_POINT_ARRAY, "POINT_ARRAY", ChunkLayout::Leaf},
    {CHUNK_POINT_FLAG_ARRAY, "POINT_FLAG_ARRAY", ChunkLayout::Leaf},
    {CHUNK_FACE_ARRAY, "FACE_ARRAY", ChunkLayout::FaceArray},
    {CHUNK_MSH_MAT_GROUP, "MSH_MAT_GROUP", ChunkLayout::Leaf},
    {CHUNK_TEX_VERTS, "TEX_VERTS", ChunkLayout::Leaf},
    {CHUNK_SMOOTH_GROUP, "SMOOTH_GROUP", ChunkLayout::Leaf},
    {CHUNK_MESH_MATRIX, "MESH_MATRIX", ChunkLayout::Leaf},
    {CHUNK_MESH_COLOR, "MESH_COLOR", ChunkLayout::Leaf},
    {CHUNK_N_DIRECT_LIGHT, "N_DIRECT_LIGHT", ChunkLayout::Leaf},
    {CHUNK_N_CAMERA, "N_CAMERA", ChunkLayout::Leaf},
    {CHUNK_MAT_ENTRY, "MAT_ENTRY", ChunkLayout::Container},
    {CHUNK_MAT_NAME, "MAT_NAME", ChunkLayout::Leaf},
    {CHUNK_MAT_AMBIENT, "MAT_AMBIENT", ChunkLayout::Container},
    {CHUNK_MAT_DIFFUSE, "MAT_DIFFUSE", ChunkLayout::Container},
    {CHUNK_MAT_SPECULAR, "MAT_SPECULAR", ChunkLayout::Container},
    {CHUNK_MAT_SHININESS, "MAT_SHININESS", ChunkLayout::Container},
    {CHUNK_MAT_SHIN2PCT, "MAT_SHIN2PCT", ChunkLayout::Container},
    {CHUNK_MAT_TRANSPARENCY, "MAT_TRANSPARENCY", ChunkLayout::Container},
    {CHUNK_MAT_XPFALL, "MAT_XPFALL", ChunkLayout::Container},
    {CHUNK_MAT_REFBLUR, "MAT_REFBLUR", ChunkLayout::Container},
    {CHUNK_MAT_TWO_SIDE, "MAT_TWO_SIDE", ChunkLayout::Leaf},
    {CHUNK_MAT_WIRE_SIZE, "MAT_WIRE_SIZE", ChunkLayout::Leaf},
    {CHUNK_MAT_SHADING, "MAT_SHADING", ChunkLayout::Leaf},
    {CHUNK_MAT_TEXMAP, "MAT_TEXMAP", ChunkLayout::Container},
    {CHUNK_MAT_MAPNAME, "MAT_MAPNAME", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_TILING, "MAT_MAP_TILING", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_TEXBLUR, "MAT_MAP_TEXBLUR", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_USCALE, "MAT_MAP_USCALE", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_VSCALE, "MAT_MAP_VSCALE", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_UOFFSET, "MAT_MAP_UOFFSET", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_VOFFSET, "MAT_MAP_VOFFSET", ChunkLayout::Leaf},
    {CHUNK_MAT_MAP_ANG, "MAT_MAP_ANG", ChunkLayout::Leaf},
    {CHUNK_KFDATA, "KFDATA", ChunkLayout::Container},
    {CHUNK_KFHDR, "KFHDR", ChunkLayout::Leaf},
    {CHUNK_OBJECT_NODE_TAG, "OBJECT_NODE_TAG", ChunkLayout::Container},
    {CHUNK_KFSEG, "KFSEG", ChunkLayout::Leaf},
    {CHUNK_KFCURTIME, "KFCURTIME", ChunkLayout::Leaf},
    {CHUNK_NODE_HDR, "NODE_HDR", ChunkLayout::Leaf},
    {CHUNK_PIVOT, "PIVOT", ChunkLayout::Leaf},
    {CHUNK_POS_TRACK_TAG, "POS_TRACK_TAG", ChunkLayout::Leaf},
    {CHUNK_ROT_TRACK_TAG, "ROT_TRACK_TAG", ChunkLayout::Leaf},
    {CHUNK_SCL_TRACK_TAG, "SCL_TRACK_TAG", ChunkLayout::Leaf},
    {CHUNK_NODE_ID, "NODE_ID", ChunkLayout::Leaf},
};

// The entry for a known id, or null.
constexpr const TChunkInfo* FindChunkInfo(WORD id) {
  for (const TChunkInfo& info : kChunkTable)
    if (info.wId == id) return &info;
  return nullptr;
}

// The name of a known id, or "?".
constexpr const char* ChunkName(WORD id) {
  const TChunkInfo* info = FindChunkInfo(id);
  return info ? info->szName : "?";
}

// The layout of an id; an unknown id is a leaf.
constexpr ChunkLayout ChunkLayoutOf(WORD id) {
  const TChunkInfo* info = FindChunkInfo(id);
  return info ? info->layout : ChunkLayout::Leaf;
}

/*
 * Looks up chunk ids in a table of names and payload layouts, and walks the nested chunks of a 3DS
 * file held in memory. WalkChunkTree passes the whole buffer to WalkLevel, which reads each
 * header, calls the visitor, and uses the id's layout to find where child chunks begin before
 * recursing into them. A parent is thus visited before its children, and siblings in file order. A
 * bad length or too deep a nesting ends the whole walk with false, but chunks visited by then have
 * already been reported.
 */
#include "3dsChunks.h"

namespace {

using L = ChunkLayout;

// The ids the reader handles, plus the common ones it skips, so a dump of a real file reads well.
constexpr TChunkInfo kChunks[] = {
    {CHUNK_M3DMAGIC, "M3DMAGIC", L::Container},
    {CHUNK_M3D_VERSION, "M3D_VERSION", L::Leaf},
    {CHUNK_COLOR_24, "COLOR_24", L::Leaf},
    {CHUNK_LIN_COLOR_24, "LIN_COLOR_24", L::Leaf},
    {0x0010, "COLOR_F", L::Leaf},
    {0x0013, "LIN_COLOR_F", L::Leaf},
    {CHUNK_INT_PERCENTAGE, "INT_PERCENTAGE", L::Leaf},
    {CHUNK_FLOAT_PERCENTAGE, "FLOAT_PERCENTAGE", L::Leaf},
    {0x0100, "MASTER_SCALE", L::Leaf},
    {CHUNK_MDATA, "MDATA", L::Container},
    {CHUNK_MESH_VERSION, "MESH_VERSION", L::Leaf},
    {CHUNK_NAMED_OBJECT, "NAMED_OBJECT", L::NamedContainer},
    {CHUNK_N_TRI_OBJECT, "N_TRI_OBJECT", L::Container},
    {CHUNK_POINT_ARRAY, "POINT_ARRAY", L::Leaf},
    {CHUNK_POINT_FLAG_ARRAY, "POINT_FLAG_ARRAY", L::Leaf},
    {CHUNK_FACE_ARRAY, "FACE_ARRAY", L::FaceArray},
    {CHUNK_MSH_MAT_GROUP, "MSH_MAT_GROUP", L::Leaf},
    {CHUNK_TEX_VERTS, "TEX_VERTS", L::Leaf},
    {CHUNK_SMOOTH_GROUP, "SMOOTH_GROUP", L::Leaf},
    {CHUNK_MESH_MATRIX, "MESH_MATRIX", L::Leaf},
    {0x4165, "MESH_COLOR", L::Leaf},
    {0x4600, "N_DIRECT_LIGHT", L::Leaf},
    {0x4700, "N_CAMERA", L::Leaf},
    {CHUNK_MAT_ENTRY, "MAT_ENTRY", L::Container},
    {CHUNK_MAT_NAME, "MAT_NAME", L::Leaf},
    {CHUNK_MAT_AMBIENT, "MAT_AMBIENT", L::Container},
    {CHUNK_MAT_DIFFUSE, "MAT_DIFFUSE", L::Container},
    {CHUNK_MAT_SPECULAR, "MAT_SPECULAR", L::Container},
    {CHUNK_MAT_SHININESS, "MAT_SHININESS", L::Container},
    {CHUNK_MAT_SHIN2PCT, "MAT_SHIN2PCT", L::Container},
    {CHUNK_MAT_TRANSPARENCY, "MAT_TRANSPARENCY", L::Container},
    {0xA052, "MAT_XPFALL", L::Container},
    {0xA053, "MAT_REFBLUR", L::Container},
    {0xA081, "MAT_TWO_SIDE", L::Leaf},
    {0xA087, "MAT_WIRE_SIZE", L::Leaf},
    {0xA100, "MAT_SHADING", L::Leaf},
    {CHUNK_MAT_TEXMAP, "MAT_TEXMAP", L::Container},
    {CHUNK_MAT_MAPNAME, "MAT_MAPNAME", L::Leaf},
    {CHUNK_MAT_MAP_TILING, "MAT_MAP_TILING", L::Leaf},
    {CHUNK_MAT_MAP_TEXBLUR, "MAT_MAP_TEXBLUR", L::Leaf},
    {CHUNK_MAT_MAP_USCALE, "MAT_MAP_USCALE", L::Leaf},
    {CHUNK_MAT_MAP_VSCALE, "MAT_MAP_VSCALE", L::Leaf},
    {CHUNK_MAT_MAP_UOFFSET, "MAT_MAP_UOFFSET", L::Leaf},
    {CHUNK_MAT_MAP_VOFFSET, "MAT_MAP_VOFFSET", L::Leaf},
    {CHUNK_MAT_MAP_ANG, "MAT_MAP_ANG", L::Leaf},
    {CHUNK_KFDATA, "KFDATA", L::Container},
    {0xB00A, "KFHDR", L::Leaf},
    {0xB002, "OBJECT_NODE_TAG", L::Container},
    {0xB008, "KFSEG", L::Leaf},
    {0xB009, "KFCURTIME", L::Leaf},
    {0xB010, "NODE_HDR", L::Leaf},
    {0xB013, "PIVOT", L::Leaf},
    {0xB020, "POS_TRACK_TAG", L::Leaf},
    {0xB021, "ROT_TRACK_TAG", L::Leaf},
    {0xB022, "SCL_TRACK_TAG", L::Leaf},
    {0xB030, "NODE_ID", L::Leaf},
};

}  // namespace

// A linear search; the result points into the static table, so it stays valid and is not to be
// freed.
const TChunkInfo* FindChunkInfo(WORD id) {
  for (const TChunkInfo& info : kChunks)
    if (info.wId == id) return &info;
  return nullptr;
}

const char* ChunkName(WORD id) {
  const TChunkInfo* info = FindChunkInfo(id);
  return info ? info->szName : "?";
}

namespace {

// Walks the chunks in bytes pos to end, which they must fill exactly: one to five bytes left over
// cannot hold a header and fail the walk. An empty range succeeds.
bool WalkLevel(const unsigned char* data, size_t pos, size_t end, int depth, int maxDepth,
               const ChunkVisitor& visit) {
  // The top level is depth 0, so a maxDepth of 2 admits three levels. The test precedes the loop,
  // so even an empty container at the deepest allowed level fails.
  if (depth > maxDepth) return false;
  while (pos < end) {
    if (end - pos < 6) return false;
    // Values are little-endian: bytes 00 40 give 0x4000, a NAMED_OBJECT.
    WORD id = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
    DWORD length = static_cast<DWORD>(data[pos + 2]) | (static_cast<DWORD>(data[pos + 3]) << 8) |
                   (static_cast<DWORD>(data[pos + 4]) << 16) |
                   (static_cast<DWORD>(data[pos + 5]) << 24);
    // The length includes the 6-byte header. Accepting 0 would leave pos in place and loop
    // forever. Comparing with end - pos avoids a sum that could overflow.
    if (length < 6 || length > end - pos) return false;
    // The visitor runs before the payload is examined, so it may see a chunk whose contents then
    // fail the walk.
    visit(id, length, depth);
    const size_t chunkEnd = pos + length;
    size_t children = pos + 6;
    // An id missing from the table counts as a leaf, so its payload is skipped unread.
    const TChunkInfo* info = FindChunkInfo(id);
    ChunkLayout layout = info ? info->layout : ChunkLayout::Leaf;
    if (layout == ChunkLayout::NamedContainer) {
      while (children < chunkEnd && data[children] != 0) ++children;
      // Steps over the NUL: after the name "Box", children start 10 bytes into the chunk. A name
      // without a NUL runs to the chunk's end and leaves no children, which is not an error.
      if (children < chunkEnd) ++children;
    } else if (layout == ChunkLayout::FaceArray) {
      if (chunkEnd - children < 2) return false;
      size_t count = static_cast<size_t>(data[children] | (data[children + 1] << 8));
      // Dividing the space left avoids overflow in the check. A count of 12 needs 96 bytes after
      // the count itself, so children start 98 bytes into the payload.
      if ((chunkEnd - children - 2) / 8 < count) return false;
      children += 2 + 8 * count;
    }
    if (layout != ChunkLayout::Leaf &&
        !WalkLevel(data, children, chunkEnd, depth + 1, maxDepth, visit))
      return false;
    // The next sibling is found from the declared length, whatever the layout.
    pos = chunkEnd;
  }
  return true;
}

}  // namespace

// A buffer too short for one header, an empty one included, returns false without a visit.
bool WalkChunkTree(const unsigned char* data, size_t size, const ChunkVisitor& visit,
                   int maxDepth) {
  if (!data || size < 6) return false;
  return WalkLevel(data, 0, size, 0, maxDepth, visit);
}

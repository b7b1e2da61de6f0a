// Writes the fuzz seed corpus: small 3DS files of our own that reach every chunk handler of the
// reader, a few damaged ones, and a larger smoothed grid. Usage: fuzz_corpus_gen DIR
#include <cstdio>
#include <string>

#include "tests/3d/ChunkBuilder.h"

using namespace chunks;

namespace {

// A file that cannot be opened is reported and skipped, and the remaining seeds are still written.
// The directory must exist already, since fopen does not create it.
void Write(const std::string& dir, const char* name, const Bytes& bytes) {
  std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The name "Full" is the one FullObject gives its faces, so the two must stay the same for the
// object to find its material. Percentages appear in both integer and float form, and the ambient
// entry holds two kinds of colour chunk, so one material exercises these alternatives.
Chunk FullMaterial() {
  Chunk texmap(CHUNK_MAT_TEXMAP);
  texmap.Add(IntPercent(80))
      .Add(Chunk(CHUNK_MAT_MAPNAME).Str("map.png"))
      .Add(Chunk(CHUNK_MAT_MAP_TILING).U16(0x10))
      .Add(Chunk(CHUNK_MAT_MAP_TEXBLUR).F32(0.1f))
      .Add(Chunk(CHUNK_MAT_MAP_USCALE).F32(1))
      .Add(Chunk(CHUNK_MAT_MAP_VSCALE).F32(1))
      .Add(Chunk(CHUNK_MAT_MAP_UOFFSET).F32(0))
      .Add(Chunk(CHUNK_MAT_MAP_VOFFSET).F32(0))
      .Add(Chunk(CHUNK_MAT_MAP_ANG).F32(30));
  return Chunk(CHUNK_MAT_ENTRY)
      .Add(Chunk(CHUNK_MAT_NAME).Str("Full"))
      .Add(Chunk(CHUNK_MAT_AMBIENT)
               .Add(Color24(10, 20, 30))
               .Add(Color24(1, 2, 3, CHUNK_LIN_COLOR_24)))
      .Add(Chunk(CHUNK_MAT_DIFFUSE).Add(Color24(200, 100, 50)))
      .Add(Chunk(CHUNK_MAT_SPECULAR).Add(Color24(255, 255, 255)))
      .Add(Chunk(CHUNK_MAT_SHININESS).Add(FloatPercent(40)))
      .Add(Chunk(CHUNK_MAT_SHIN2PCT).Add(IntPercent(60)))
      .Add(Chunk(CHUNK_MAT_TRANSPARENCY).Add(IntPercent(0)))
      .Add(texmap);
}

// Four points, so face indices run from 0 to 3. The texture chunk starts with its own count, 4,
// followed by four u, v pairs. The matrix is twelve floats: three identity rows, then the
// translation 5, 6, 7.
Chunk FullObject() {
  Chunk tri(CHUNK_N_TRI_OBJECT);
  tri.Add(PointArray({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}))
      .Add(Chunk(CHUNK_TEX_VERTS).U16(4).F32(0).F32(0).F32(1).F32(0).F32(1).F32(1).F32(0).F32(1))
      .Add(FaceArray({{0, 1, 2}, {0, 2, 3}, {1, 3, 2}}, "Full", {1, 1, 2}))
      .Add(Chunk(CHUNK_MESH_MATRIX)
               .F32(1)
               .F32(0)
               .F32(0)
               .F32(0)
               .F32(1)
               .F32(0)
               .F32(0)
               .F32(0)
               .F32(1)
               .F32(5)
               .F32(6)
               .F32(7));
  return Chunk(CHUNK_NAMED_OBJECT).Str("Full").Add(tri);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_corpus_gen DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  Write(dir, "empty_model.3ds", File({}));
  Write(dir, "full_material_and_object.3ds", File({FullMaterial(), FullObject()}));
  // Put together chunk by chunk instead of through File, to choose the version and to add a
  // keyframer block after the model data.
  Write(dir, "version4_with_keyframer.3ds",
        Chunk(CHUNK_M3DMAGIC)
            .Add(Version(4))
            .Add(Chunk(CHUNK_MDATA).Add(Chunk(CHUNK_MESH_VERSION).U32(3)).Add(FullObject()))
            .Add(Chunk(CHUNK_KFDATA).Add(Chunk(0xB00A).U16(5).Str("k").U32(100)))
            .Build());
  // Neither named object holds a CHUNK_N_TRI_OBJECT, so the reader meets objects that have no
  // mesh.
  Write(dir, "light_and_camera.3ds",
        File({Chunk(CHUNK_NAMED_OBJECT).Str("Lamp").Add(Chunk(0x4600).F32(1).F32(2).F32(3)),
              Chunk(CHUNK_NAMED_OBJECT).Str("Cam").Add(Chunk(0x4700).F32(0).F32(0).F32(0))}));
  // Points 0, 1 and 2 lie on one line and the last face repeats point 0, so both faces have zero
  // area and no normal of their own. Only {0, 1, 3} is a proper triangle, and it shares points
  // with them.
  Write(dir, "degenerate_and_shared.3ds",
        File({MeshObject("Deg", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}},
                         {{0, 1, 2}, {0, 1, 3}, {0, 0, 1}}, "", {0, 0, 0})}));
  // Two points allow indices 0 and 1 only, so 7 is out of range. The material also comes after the
  // object that names it.
  Write(dir, "indices_past_vertices.3ds",
        File({MeshObject("Bad", {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 7}}, "Full"), FullMaterial()}));
  Write(dir, "grid_smoothed.3ds",
        File({MaterialChunk("Grid"), GridObject("Grid", 12, 10, "Grid")}));
  // Model data that does not begin with the mesh version, as other tools write it.
  Write(dir, "mdata_begins_with_material.3ds",
        Chunk(CHUNK_M3DMAGIC)
            .Add(Version(3))
            .Add(Chunk(CHUNK_MDATA).Add(FullMaterial()).Add(FullObject()))
            .Build());
  Write(dir, "objects_without_versions.3ds",
        Chunk(CHUNK_M3DMAGIC)
            .Add(Chunk(CHUNK_MDATA).Add(FullObject()).Add(GridObject("Grid", 3, 2)))
            .Build());
  Bytes cut = File({FullMaterial(), FullObject()});
  // The chunk headers keep the lengths of the whole file, so the outer chunks now claim more bytes
  // than are left.
  cut.resize(cut.size() / 2);
  Write(dir, "damaged_cut_in_half.3ds", cut);
  // A 3DS chunk's length includes its six-byte header, so a length of 3 does not even cover that.
  Write(dir, "damaged_short_chunk.3ds",
        File({Chunk(CHUNK_NAMED_OBJECT).Str("A").Add(Chunk(CHUNK_N_TRI_OBJECT).Length(3))}));
  return 0;
}

/*
 * Turns materials and meshes into the bytes of one 3DS file held in memory. BuildModelFile checks
 * the size of every mesh, opens the outer chunks and hands each material and mesh to a writer of
 * its own. They all append to one ChunkWriter and match each Begin with an End, so the nesting of
 * the calls is the nesting of the chunks, and the order of the calls is the order of the bytes.
 */
#include "model_file.h"

#include "3d/3dsChunks.h"
#include "chunk_writer.h"

namespace logogen {

namespace {

// Bits 0-2: the three edges are visible, as modelling tools write them.
constexpr uint16_t kFaceFlags = 0x0007;

// The colour bytes sit in a chunk of their own inside chunk `id`, hence two Begins and two Ends.
void WriteColor(ChunkWriter& w, uint16_t id, Rgb c) {
  w.Begin(id);
  w.Begin(CHUNK_COLOR_24);
  w.U8(c.r);
  w.U8(c.g);
  w.U8(c.b);
  w.End();
  w.End();
}

void WritePercent(ChunkWriter& w, uint16_t id, int percent) {
  w.Begin(id);
  w.Begin(CHUNK_INT_PERCENTAGE);
  w.I16(static_cast<int16_t>(percent));
  w.End();
  w.End();
}

void WriteMaterial(ChunkWriter& w, const Material& m) {
  w.Begin(CHUNK_MAT_ENTRY);
  w.Begin(CHUNK_MAT_NAME);
  w.String(m.name);
  w.End();
  WriteColor(w, CHUNK_MAT_AMBIENT, m.ambient);
  WriteColor(w, CHUNK_MAT_DIFFUSE, m.diffuse);
  WriteColor(w, CHUNK_MAT_SPECULAR, m.specular);
  WritePercent(w, CHUNK_MAT_SHININESS, m.shininessPercent);
  WritePercent(w, CHUNK_MAT_SHIN2PCT, m.shinStrengthPercent);
  WritePercent(w, CHUNK_MAT_TRANSPARENCY, 0);
  w.End();
}

// The casts of the two counts rely on the check in BuildModelFile; without it 65536 faces would be
// stored as 0.
void WriteMesh(ChunkWriter& w, const Mesh& mesh) {
  w.Begin(CHUNK_NAMED_OBJECT);
  w.String(mesh.name);
  w.Begin(CHUNK_N_TRI_OBJECT);

  w.Begin(CHUNK_POINT_ARRAY);
  w.U16(static_cast<uint16_t>(mesh.vertices.size()));
  for (const Vec3& v : mesh.vertices) {
    w.F32(static_cast<float>(v.x));
    w.F32(static_cast<float>(-v.y));  // the reader mirrors y back
    w.F32(static_cast<float>(v.z));
  }
  w.End();

  // Three axis rows and then the origin. The identity says that the vertices need no further
  // placing.
  w.Begin(CHUNK_MESH_MATRIX);
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (float f : identity) w.F32(f);
  w.End();

  w.Begin(CHUNK_FACE_ARRAY);
  w.U16(static_cast<uint16_t>(mesh.faces.size()));
  // Mirroring y turns the sense of every triangle round, so two corners are exchanged to keep the
  // faces pointing the same way in the file's space.
  for (const Face& f : mesh.faces) {
    // Stored as (a, c, b): the reader exchanges the last two again.
    w.U16(static_cast<uint16_t>(f.a));
    w.U16(static_cast<uint16_t>(f.c));
    w.U16(static_cast<uint16_t>(f.b));
    w.U16(kFaceFlags);
  }
  // The material and smoothing chunks are children of the face array, so both must be written
  // before it ends. With one material per mesh, the group lists every face index.
  w.Begin(CHUNK_MSH_MAT_GROUP);
  w.String(mesh.material);
  w.U16(static_cast<uint16_t>(mesh.faces.size()));
  for (size_t i = 0; i < mesh.faces.size(); ++i) w.U16(static_cast<uint16_t>(i));
  w.End();
  w.Begin(CHUNK_SMOOTH_GROUP);
  // No count or index is stored here: the values match the faces by order alone.
  for (const Face& f : mesh.faces) w.U32(f.smoothing);
  w.End();
  w.End();  // FACE_ARRAY

  w.End();  // N_TRI_OBJECT
  w.End();  // NAMED_OBJECT
}

}  // namespace

bool BuildModelFile(const std::vector<Material>& materials, const std::vector<Mesh>& meshes,
                    std::vector<uint8_t>& bytes, std::string& error) {
  // All meshes are checked before anything is written, so `bytes` is left untouched on failure.
  for (const Mesh& mesh : meshes) {
    if (mesh.vertices.size() > 0xFFFF || mesh.faces.size() > 0xFFFF) {
      error = "mesh \"" + mesh.name + "\" has more than 65535 vertices or faces";
      return false;
    }
  }
  ChunkWriter w;
  w.Begin(CHUNK_M3DMAGIC);
  w.Begin(CHUNK_M3D_VERSION);
  w.U32(3);
  w.End();
  w.Begin(CHUNK_MDATA);
  w.Begin(CHUNK_MESH_VERSION);  // first, where modelling tools put it; the reader passes over it
  w.U32(3);
  w.End();
  for (const Material& m : materials) WriteMaterial(w, m);
  w.Begin(CHUNK_MASTER_SCALE);
  w.F32(1.0f);
  w.End();
  for (const Mesh& mesh : meshes) WriteMesh(w, mesh);
  w.End();  // MDATA
  w.End();  // M3DMAGIC
  bytes = w.Bytes();
  return true;
}

}  // namespace logogen

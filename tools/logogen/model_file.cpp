#include "model_file.h"

#include "chunk_writer.h"

namespace logogen {

namespace {

enum : uint16_t {
  kM3dMagic = 0x4D4D,
  kM3dVersion = 0x0002,
  kColor24 = 0x0011,
  kIntPercentage = 0x0030,
  kMasterScale = 0x0100,
  kMData = 0x3D3D,
  kMeshVersion = 0x3D3E,
  kNamedObject = 0x4000,
  kTriObject = 0x4100,
  kPointArray = 0x4110,
  kFaceArray = 0x4120,
  kMshMatGroup = 0x4130,
  kSmoothGroup = 0x4150,
  kMeshMatrix = 0x4160,
  kMatName = 0xA000,
  kMatAmbient = 0xA010,
  kMatDiffuse = 0xA020,
  kMatSpecular = 0xA030,
  kMatShininess = 0xA040,
  kMatShin2Pct = 0xA041,
  kMatTransparency = 0xA050,
  kMatEntry = 0xAFFF,
};

// Bits 0-2: the three edges are visible, as modelling tools write them.
constexpr uint16_t kFaceFlags = 0x0007;

void WriteColor(ChunkWriter& w, uint16_t id, Rgb c) {
  w.Begin(id);
  w.Begin(kColor24);
  w.U8(c.r);
  w.U8(c.g);
  w.U8(c.b);
  w.End();
  w.End();
}

void WritePercent(ChunkWriter& w, uint16_t id, int percent) {
  w.Begin(id);
  w.Begin(kIntPercentage);
  w.I16(static_cast<int16_t>(percent));
  w.End();
  w.End();
}

void WriteMaterial(ChunkWriter& w, const Material& m) {
  w.Begin(kMatEntry);
  w.Begin(kMatName);
  w.String(m.name);
  w.End();
  WriteColor(w, kMatAmbient, m.ambient);
  WriteColor(w, kMatDiffuse, m.diffuse);
  WriteColor(w, kMatSpecular, m.specular);
  WritePercent(w, kMatShininess, m.shininessPercent);
  WritePercent(w, kMatShin2Pct, m.shinStrengthPercent);
  WritePercent(w, kMatTransparency, 0);
  w.End();
}

void WriteMesh(ChunkWriter& w, const Mesh& mesh) {
  w.Begin(kNamedObject);
  w.String(mesh.name);
  w.Begin(kTriObject);

  w.Begin(kPointArray);
  w.U16(static_cast<uint16_t>(mesh.vertices.size()));
  for (const Vec3& v : mesh.vertices) {
    w.F32(static_cast<float>(v.x));
    w.F32(static_cast<float>(-v.y));  // the reader mirrors y back
    w.F32(static_cast<float>(v.z));
  }
  w.End();

  w.Begin(kMeshMatrix);
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (float f : identity) w.F32(f);
  w.End();

  w.Begin(kFaceArray);
  w.U16(static_cast<uint16_t>(mesh.faces.size()));
  for (const Face& f : mesh.faces) {
    // Stored as (a, c, b): the reader exchanges the last two again.
    w.U16(static_cast<uint16_t>(f.a));
    w.U16(static_cast<uint16_t>(f.c));
    w.U16(static_cast<uint16_t>(f.b));
    w.U16(kFaceFlags);
  }
  w.Begin(kMshMatGroup);
  w.String(mesh.material);
  w.U16(static_cast<uint16_t>(mesh.faces.size()));
  for (size_t i = 0; i < mesh.faces.size(); ++i) w.U16(static_cast<uint16_t>(i));
  w.End();
  w.Begin(kSmoothGroup);
  for (const Face& f : mesh.faces) w.U32(f.smoothing);
  w.End();
  w.End();  // FACE_ARRAY

  w.End();  // N_TRI_OBJECT
  w.End();  // NAMED_OBJECT
}

}  // namespace

bool BuildModelFile(const std::vector<Material>& materials, const std::vector<Mesh>& meshes,
                    std::vector<uint8_t>& bytes, std::string& error) {
  for (const Mesh& mesh : meshes) {
    if (mesh.vertices.size() > 0xFFFF || mesh.faces.size() > 0xFFFF) {
      error = "mesh \"" + mesh.name + "\" has more than 65535 vertices or faces";
      return false;
    }
  }
  ChunkWriter w;
  w.Begin(kM3dMagic);
  w.Begin(kM3dVersion);
  w.U32(3);
  w.End();
  w.Begin(kMData);
  w.Begin(kMeshVersion);  // must stay the first child: the reader drops it unread
  w.U32(3);
  w.End();
  for (const Material& m : materials) WriteMaterial(w, m);
  w.Begin(kMasterScale);
  w.F32(1.0f);
  w.End();
  for (const Mesh& mesh : meshes) WriteMesh(w, mesh);
  w.End();  // MDATA
  w.End();  // M3DMAGIC
  bytes = w.Bytes();
  return true;
}

}  // namespace logogen

// The 3DS reader on well-formed files: the mirrored geometry, versions, the keyframer, the model
// data's first chunk, materials, face-array groups, edge cases of objects, full slots and long
// names.
#include "3d/Load3ds.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/3d/ReaderFixture.h"

namespace {

using namespace reader_fixture;

// The trace lines of one category that run() writes, with that category switched on meanwhile.
std::vector<std::string> CaptureTrace(const char* category, const std::function<void()>& run) {
  // A Qt message handler is a plain function pointer, so the lambda installed below can't capture
  // anything; these statics are how it reaches the caller's vector and category. They also mean
  // that calls must not nest: an inner call would point lines elsewhere and leave it null for the
  // outer one.
  static std::vector<std::string>* lines = nullptr;
  static const char* wanted = nullptr;
  std::vector<std::string> captured;
  lines = &captured;
  wanted = category;
  // Debug output of a category can be off by default, in which case nothing would reach the
  // handler, so the rule has to be in place before run() starts.
  QLoggingCategory::setFilterRules(QString("%1.debug=true").arg(category));
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        // The message type is ignored, so a warning in the wanted category is captured as well as
        // a debug line. Lines of other categories are swallowed meanwhile, since nothing is passed
        // on to the previous handler.
        if (context.category && std::strcmp(context.category, wanted) == 0)
          lines->push_back(text.toStdString());
      });
  run();
  // The old handler goes back before lines is set to null; in the other order a message arriving
  // in between would be pushed through a null pointer.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  lines = nullptr;
  return captured;
}

// ---- Well-formed files --------------------------------------------------------------------------

TEST_F(Reader, MirrorsVerticesAndReversesWindingAndComputesNormals) {
  // All three corners lie at y = 2. The edges from the first corner are (3,0,0) and (0,0,6), and
  // their cross product is (0,-18,0), so as written in the file the face looks towards -y.
  ASSERT_TRUE(LoadBytes(File({MeshObject("Tri", {{1, 2, 3}, {4, 2, 3}, {1, 2, 9}}, {{0, 1, 2}})})));
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(scene.nObjects, 1);
  const T3dsObject& o = Object(scene, 0);
  EXPECT_STREQ(o.szName, "Tri");
  ASSERT_EQ(o.nVertices, 3);
  EXPECT_EQ(o.pVertices[0], 1.0f);
  // The mirror negates y alone: (1,2,3) is stored as (1,-2,3).
  EXPECT_EQ(o.pVertices[1], -2.0f);
  EXPECT_EQ(o.pVertices[2], 3.0f);
  ASSERT_EQ(o.nFaces, 1);
  // Corner a stays where it is while b and c change places, so {0,1,2} becomes {0,2,1}. Mirroring
  // this triangle moves its plane to y = -2 but leaves its cross product at (0,-18,0); swapping
  // the two corners is what turns it to (0,18,0), which normalises to the +1 expected below.
  EXPECT_EQ(o.pFaces[0].a, 0u);
  EXPECT_EQ(o.pFaces[0].b, 2u);
  EXPECT_EQ(o.pFaces[0].c, 1u);
  ASSERT_NE(o.pNormals, nullptr);
  // The file's triangle faces -y; mirrored with its winding reversed it faces +y, the mirror
  // image of its own normal.
  EXPECT_EQ(o.pNormals[0], 0.0f);
  EXPECT_EQ(o.pNormals[1], 1.0f);
  EXPECT_EQ(o.pNormals[2], 0.0f);
  // The object carries no smoothing list and names no material, so the array stays null and the
  // material index keeps -1 for "none".
  EXPECT_EQ(o.pSmoothing, nullptr);
  EXPECT_EQ(o.nMaterial, -1);
}

// The version is a hint and not a gate: a high one costs a message box, and the load goes on and
// returns success.
TEST_F(Reader, VersionAboveThreeWarnsOnceAndStillLoadsEverything) {
  struct {
    // 3 sits on the boundary and must stay silent, while 4 is the first to warn. 0xFFFFFFFF pins
    // an unsigned comparison, because read as a signed number it would be -1 and pass for an old
    // file.
    DWORD version;
    size_t warnings;
  } cases[] = {{3, 0}, {0, 0}, {4, 1}, {0xFFFFFFFF, 1}};
  for (const auto& c : cases) {
    // The fixture's messages pile up over the whole test. Without this, the warning from version 4
    // would still be there for the next case, which would count 2 instead of 1.
    messages.clear();
    scene.Free();
    ASSERT_TRUE(LoadBytes(
        File({MaterialChunk("M"), MeshObject("A", {{0, 0, 0}}, {{0, 0, 0}})}, c.version)));
    // This has to be an ASSERT, because messages[0] is read next and would be out of bounds in an
    // empty vector.
    ASSERT_EQ(messages.size(), c.warnings) << c.version;
    if (c.warnings) {
      EXPECT_EQ(messages[0].text, "This 3DS file is over version 3 so it may load incorrectly");
      EXPECT_EQ(messages[0].caption, "Warning");
      EXPECT_EQ(messages[0].type, MB_OK);
    }
    EXPECT_EQ(scene.nMaterials, 1);
    EXPECT_EQ(scene.nObjects, 1);
  }
}

// Two files with the same object, one with a keyframer section and one without, must load to the
// same count and the same geometry.
TEST_F(Reader, KeyframerSectionChangesNothing) {
  std::vector<Vec> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  Chunk mdata(CHUNK_MDATA);
  mdata.Add(Chunk(CHUNK_MESH_VERSION).U32(3)).Add(MeshObject("A", pts, {{0, 1, 2}}));
  Chunk kf(CHUNK_KFDATA);
  // The section holds both a flat chunk and a nested one that mentions object "A" by name, so a
  // reader that wandered into it could not easily go unnoticed.
  kf.Add(Chunk(0xB00A).U16(5).Str("x").U32(100))
      .Add(Chunk(0xB002).Add(Chunk(0xB010).Str("A").U16(0).U16(0).U16(0xFFFF)));
  // Put together by hand so that the keyframer section stands beside the model data inside the
  // main chunk, rather than among the model data's children.
  Bytes with = Chunk(CHUNK_M3DMAGIC).Add(Version(3)).Add(mdata).Add(kf).Build();
  ASSERT_TRUE(LoadBytes(with));
  T3dsScene plain;
  Bytes without = File({MeshObject("A", pts, {{0, 1, 2}})});
  ASSERT_TRUE(CLoad3ds().LoadFromMemory(without.data(), without.size(), "p", plain));
  ASSERT_EQ(scene.nObjects, plain.nObjects);
  // 36 bytes are three vertices of three 4-byte floats. The 12 bytes compared next are one normal,
  // as normals are held per face and there is a single face.
  EXPECT_EQ(std::memcmp(Object(scene, 0).pVertices, Object(plain, 0).pVertices, 36), 0);
  EXPECT_EQ(std::memcmp(Object(scene, 0).pNormals, Object(plain, 0).pNormals, 12), 0);
}

// Only the mesh-version chunk is passed over at the start of the model data; files from other
// tools begin it with whatever they like.
TEST_F(Reader, ModelDataKeepsItsFirstChunkUnlessItIsTheMeshVersion) {
  const std::vector<Vec> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Wraps the children in model data exactly in the order given and adds nothing of its own, so
  // each case decides what the first chunk is.
  auto mdata = [](const std::vector<Chunk>& children) {
    Chunk c(CHUNK_MDATA);
    for (const Chunk& child : children) c.Add(child);
    return c;
  };
  const Chunk meshVersion = Chunk(CHUNK_MESH_VERSION).U32(3);
  const Chunk masterScale = Chunk(0x0100).F32(1);
  struct {
    const char* name;
    Bytes bytes;
    std::vector<std::string> objects, materials;
  } cases[] = {
      {"mesh version and scale first",
       Chunk(CHUNK_M3DMAGIC)
           .Add(Version(3))
           .Add(mdata({meshVersion, masterScale, MaterialChunk("Gold"),
                       MeshObject("A", pts, {{0, 1, 2}}, "Gold")}))
           .Build(),
       {"A"},
       {"Gold"}},
      {"its only material first",
       Chunk(CHUNK_M3DMAGIC)
           .Add(Version(3))
           .Add(mdata({MaterialChunk("Gold"), MeshObject("A", pts, {{0, 1, 2}}, "Gold")}))
           .Build(),
       {"A"},
       {"Gold"}},
      {"two objects, no version or scale chunks",
       Chunk(CHUNK_M3DMAGIC)
           .Add(mdata({MeshObject("First", pts, {{0, 1, 2}}), MeshObject("Second", pts, {})}))
           .Build(),
       {"First", "Second"},
       {}},
      {"mesh version after an object",
       Chunk(CHUNK_M3DMAGIC)
           .Add(mdata({MeshObject("First", pts, {{0, 1, 2}}), meshVersion}))
           .Build(),
       {"First"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene.Free();
    ASSERT_TRUE(LoadBytes(c.bytes));
    EXPECT_TRUE(messages.empty());
    // The names are gathered in slot order, so comparing the vectors checks the count, the order
    // and the names at once. A swallowed first chunk would show up as a missing name.
    std::vector<std::string> objects, materials;
    for (int i = 0; i < scene.nObjects; ++i) objects.push_back(Object(scene, i).szName);
    for (int i = 0; i < scene.nMaterials; ++i) materials.push_back(scene.pMaterials[i]->szName);
    EXPECT_EQ(objects, c.objects);
    EXPECT_EQ(materials, c.materials);
    // An object finds the material that came first.
    if (!c.materials.empty()) {
      EXPECT_EQ(Object(scene, 0).nMaterial, 0);
    }
  }
  // The scene still holds the last case here, the one where the mesh version follows the object.
  // Its face must have survived that late chunk.
  EXPECT_EQ(Object(scene, 0).nFaces, 1);
}

TEST_F(Reader, MaterialColoursAndPercentagesTakeTheFirstSubChunk) {
  // The integer percentage comes first and decides the strength: 60000 / 100 = 600. Read as a
  // signed 16-bit number it would be -5536 and give -55.36, and if the float percentage counted
  // too, the result would be 0.99.
  Chunk texmap(CHUNK_MAT_TEXMAP);
  texmap
      .Add(IntPercent(60000))    // unsigned at this level
      .Add(FloatPercent(99.0f))  // skipped at this level
      .Add(Chunk(CHUNK_MAT_MAPNAME).Str("wood.png"))
      .Add(Chunk(CHUNK_MAT_MAP_TILING).U16(0x11))
      .Add(Chunk(CHUNK_MAT_MAP_TEXBLUR).F32(0.25f))
      .Add(Chunk(CHUNK_MAT_MAP_USCALE).F32(2.0f))
      .Add(Chunk(CHUNK_MAT_MAP_VSCALE).F32(3.0f))
      .Add(Chunk(CHUNK_MAT_MAP_UOFFSET).F32(0.5f))
      .Add(Chunk(CHUNK_MAT_MAP_VOFFSET).F32(-0.5f))
      .Add(Chunk(CHUNK_MAT_MAP_ANG).F32(45.0f));
  Chunk mat(CHUNK_MAT_ENTRY);
  // Ambient holds two colours and the first wins, giving 10, 20, 30 and not 40, 50, 60. No diffuse
  // chunk is written, which lets the test see the default survive next to colours that were read.
  mat.Add(Chunk(CHUNK_MAT_NAME).Str("Gold"))
      .Add(Chunk(CHUNK_MAT_AMBIENT)
               .Add(Color24(10, 20, 30))
               .Add(Color24(40, 50, 60, CHUNK_LIN_COLOR_24)))
      .Add(Chunk(CHUNK_MAT_SPECULAR).Add(Color24(1, 2, 3, 0x7777)))  // any id counts
      .Add(Chunk(CHUNK_MAT_SHIN2PCT).Add(IntPercent(50)))
      .Add(Chunk(CHUNK_MAT_SHININESS).Add(FloatPercent(50.0f)))
      .Add(Chunk(CHUNK_MAT_TRANSPARENCY).Add(IntPercent(-20)))
      .Add(texmap);
  // The second material sets almost nothing, so it shows the defaults and also that no value of
  // "Gold" carries over into the next entry.
  Chunk plain(CHUNK_MAT_ENTRY);
  plain.Add(Chunk(CHUNK_MAT_NAME).Str("Plain"))
      .Add(Chunk(CHUNK_MAT_SHIN2PCT).Add(Chunk(0x0099).U16(77)));  // unknown kind: nothing
  ASSERT_TRUE(LoadBytes(File({mat, plain})));
  ASSERT_EQ(scene.nMaterials, 2);
  const T3dsMaterial& m = *scene.pMaterials[0];
  EXPECT_STREQ(m.szName, "Gold");
  EXPECT_EQ(m.ambient.r, 10);
  EXPECT_EQ(m.ambient.g, 20);
  EXPECT_EQ(m.ambient.b, 30);
  EXPECT_EQ(m.diffuse.r, 128);  // default kept
  EXPECT_EQ(m.specular.b, 3);
  // An integer 50 and a float 50.0 both end as the fraction 0.5, so the two percentage kinds share
  // one scale.
  EXPECT_FLOAT_EQ(m.fShinStrength, 0.5f);
  EXPECT_FLOAT_EQ(m.fShininess, 0.5f);
  // Here the integer percentage is signed, unlike the texture map's: -20 / 100 gives -0.2, and it
  // is not clamped to zero.
  EXPECT_FLOAT_EQ(m.fTransparency, -0.2f);
  EXPECT_FLOAT_EQ(m.texMap.fStrength, 600.0f);
  EXPECT_STREQ(m.texMap.szFile, "wood.png");
  EXPECT_EQ(m.texMap.wTiling, 0x11);
  EXPECT_EQ(m.texMap.fBlur, 0.25f);
  EXPECT_EQ(m.texMap.fUScale, 2.0f);
  EXPECT_EQ(m.texMap.fVScale, 3.0f);
  EXPECT_EQ(m.texMap.fUOffset, 0.5f);
  EXPECT_EQ(m.texMap.fVOffset, -0.5f);
  EXPECT_EQ(m.texMap.fAngle, 45.0f);

  const T3dsMaterial& p = *scene.pMaterials[1];
  EXPECT_EQ(p.ambient.r, 128);
  EXPECT_EQ(p.diffuse.g, 128);
  EXPECT_EQ(p.specular.r, 0);
  EXPECT_EQ(p.fShinStrength, 0.0f);
  EXPECT_EQ(p.fTransparency, 0.0f);
  EXPECT_EQ(p.texMap.szFile[0], '\0');
}

// The material name and the smoothing values sit inside the face array in the file, yet they must
// end up in fields of the object that owns the faces.
TEST_F(Reader, FaceArraySubChunksBelongToTheObject) {
  ASSERT_TRUE(LoadBytes(
      File({MaterialChunk("Red"), MeshObject("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                             {{0, 1, 2}, {1, 3, 2}}, "Red", {1, 6})})));
  const T3dsObject& o = Object(scene, 0);
  EXPECT_STREQ(o.szMaterial, "Red");
  // An index into the scene's materials, found by name: "Red" comes before the object and takes
  // slot 0.
  EXPECT_EQ(o.nMaterial, 0);
  ASSERT_NE(o.pSmoothing, nullptr);
  // One value per face, in face order: two faces, two values. The 6 has two bits set and must come
  // through as it stands.
  ASSERT_EQ(o.nSmoothing, 2);
  EXPECT_EQ(o.pSmoothing[0], 1u);
  EXPECT_EQ(o.pSmoothing[1], 6u);
}

TEST_F(Reader, ObjectsAndMaterialsInTheirEdgeCases) {
  std::vector<Vec> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Two material groups: the second names the object's material.
  Chunk twoGroups(CHUNK_NAMED_OBJECT);
  // The helper already adds a group for "First"; the one added next makes two in the same face
  // array. The later name replaces the earlier, even though "First" is a material that exists and
  // "Second" is not.
  Chunk faces = FaceArray({{0, 1, 2}}, "First");
  faces.Add(Chunk(CHUNK_MSH_MAT_GROUP).Str("Second").U16(0));
  twoGroups.Str("TwoGroups").Add(Chunk(CHUNK_N_TRI_OBJECT).Add(PointArray(pts)).Add(faces));
  // A light: a name and no geometry.
  Chunk light(CHUNK_NAMED_OBJECT);
  light.Str("Lamp").Add(Chunk(0x4600).F32(1).F32(2).F32(3));
  // Short and full local matrices.
  Chunk shortMatrix(CHUNK_NAMED_OBJECT);
  // Four floats where a local matrix needs twelve. The chunk is ignored as a whole, so the matrix
  // stays the identity instead of starting with a few 9s.
  shortMatrix.Str("Short").Add(
      Chunk(CHUNK_N_TRI_OBJECT).Add(Chunk(CHUNK_MESH_MATRIX).F32(9).F32(9).F32(9).F32(9)));
  Chunk fullMatrix(CHUNK_MESH_MATRIX);
  // The values 1 to 12 make each position recognisable. They fill four rows of three, so row r,
  // column c holds 3r + c + 1: [1][2] is 6 and [3][0] is 10. The fourth column is not in the file
  // and keeps 0, 0, 0, 1.
  for (int i = 0; i < 12; ++i) fullMatrix.F32(static_cast<float>(i + 1));
  Chunk full(CHUNK_NAMED_OBJECT);
  full.Str("Full").Add(Chunk(CHUNK_N_TRI_OBJECT).Add(fullMatrix));

  ASSERT_TRUE(LoadBytes(
      File({MaterialChunk("First"), MeshObject("Later", pts, {{0, 1, 2}}, "Defined after"),
            twoGroups, light, shortMatrix, full, MaterialChunk("Defined after")})));
  // The light counts among the five: a named object takes a slot even when it has no mesh.
  ASSERT_EQ(scene.nObjects, 5);
  // A material defined after its object is not found at load; its name is kept.
  EXPECT_STREQ(Object(scene, 0).szMaterial, "Defined after");
  // The name is looked up while the object is being loaded, and at that point this material has
  // not been read.
  EXPECT_EQ(Object(scene, 0).nMaterial, -1);
  EXPECT_STREQ(Object(scene, 1).szMaterial, "Second");
  const T3dsObject& lamp = Object(scene, 2);
  EXPECT_STREQ(lamp.szName, "Lamp");
  EXPECT_EQ(lamp.nVertices, 0);
  EXPECT_EQ(lamp.nFaces, 0);
  EXPECT_EQ(lamp.nMapCoords, 0);
  EXPECT_EQ(lamp.pVertices, nullptr);
  EXPECT_EQ(lamp.pFaces, nullptr);
  EXPECT_EQ(lamp.pSmoothing, nullptr);
  EXPECT_NE(lamp.pNormals, nullptr);  // an empty array
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Object(scene, 3).matrix[r][c], r == c ? 1.0f : 0.0f);
  const T3dsObject& f = Object(scene, 4);
  EXPECT_EQ(f.matrix[0][0], 1.0f);
  EXPECT_EQ(f.matrix[1][2], 6.0f);
  EXPECT_EQ(f.matrix[3][0], 10.0f);
  EXPECT_EQ(f.matrix[3][3], 1.0f);
  EXPECT_EQ(f.matrix[2][3], 0.0f);
}

TEST_F(Reader, SlotsBeyondCapacityAreDroppedWithoutDisturbingTheRest) {
  // 65 materials and 255 objects are each one more than the scene can hold. The materials overflow
  // before the first object is met, so the test also shows that reading carries on after a drop.
  std::vector<Chunk> children;
  for (int i = 0; i < 65; ++i) children.push_back(MaterialChunk("M" + std::to_string(i)));
  for (int i = 0; i < 255; ++i)
    children.push_back(MeshObject("O" + std::to_string(i), {{0, 0, 0}}, {}));
  children.push_back(MaterialChunk("M64"));  // met after the slots are full: dropped too
  const Bytes bytes = File(children);
  // A named reader instead of LoadBytes, because the drop counts are asked of it after the load
  // and LoadBytes destroys its own.
  CLoad3ds reader;
  // The ASSERT inside the lambda leaves the lambda and not the test, so the checks below still run
  // after a failed load.
  std::vector<std::string> traced = CaptureTrace("qrxlogo.Load3ds", [&] {
    ASSERT_TRUE(reader.LoadFromMemory(bytes.data(), bytes.size(), "model.3ds", scene));
  });
  EXPECT_EQ(scene.nMaterials, 64);
  EXPECT_STREQ(scene.pMaterials[63]->szName, "M63");
  ASSERT_EQ(scene.nObjects, 254);
  EXPECT_STREQ(Object(scene, 253).szName, "O253");
  EXPECT_TRUE(messages.empty());
  // Not an error, but said once.
  EXPECT_EQ(reader.DroppedObjects(), 1);
  // The 65th material and the extra one at the end make two, although both are called "M64": drops
  // are counted per chunk and not per name.
  EXPECT_EQ(reader.DroppedMaterials(), 2);
  EXPECT_EQ(traced, std::vector<std::string>{"\"model.3ds\": 1 objects past the first 254 and 2 "
                                             "materials past the first 64 dropped"});

  // A file that fits says nothing, and a reader used again starts counting afresh.
  scene.Free();
  const Bytes fits = File({MaterialChunk("M"), MeshObject("A", {{0, 0, 0}}, {})});
  // The same reader loads again, so counts left over from the first file would show here as 1 and
  // 2.
  traced = CaptureTrace("qrxlogo.Load3ds", [&] {
    ASSERT_TRUE(reader.LoadFromMemory(fits.data(), fits.size(), "model.3ds", scene));
  });
  EXPECT_EQ(reader.DroppedObjects(), 0);
  EXPECT_EQ(reader.DroppedMaterials(), 0);
  EXPECT_TRUE(traced.empty());
}

TEST_F(Reader, LongNamesAreCutAtTheirField) {
  // Both are longer than any field they go into: 300 against at most 255 characters, and 1100
  // against 1023.
  std::string longName(300, 'n'), longMap(1100, 'm');
  Chunk mat(CHUNK_MAT_ENTRY);
  mat.Add(Chunk(CHUNK_MAT_NAME).Str(longName))
      .Add(Chunk(CHUNK_MAT_TEXMAP).Add(Chunk(CHUNK_MAT_MAPNAME).Str(longMap)));
  ASSERT_TRUE(LoadBytes(File({mat, MeshObject(longName, {{0, 0, 0}}, {{0, 0, 0}}, longName)})));
  // The limits differ by field: a material's own name keeps 254 characters, while an object's name
  // and its material reference keep 255.
  EXPECT_EQ(std::string(scene.pMaterials[0]->szName), std::string(254, 'n'));
  EXPECT_EQ(std::string(scene.pMaterials[0]->texMap.szFile), std::string(1023, 'm'));
  EXPECT_EQ(std::string(Object(scene, 0).szName), std::string(255, 'n'));
  EXPECT_EQ(std::string(Object(scene, 0).szMaterial), std::string(255, 'n'));
  EXPECT_EQ(Object(scene, 0).nFaces, 1);  // the walk kept its place after the long name
}

TEST_F(Reader, EmptyModelLeavesBothCountsAtZero) {
  // Model data without children is a valid file, so the load reports success and not an error.
  ASSERT_TRUE(LoadBytes(File({})));
  EXPECT_EQ(scene.nObjects, 0);
  EXPECT_EQ(scene.nMaterials, 0);
  scene.Free();
  // Freeing a scene that was just freed must do no harm and leave the counts at zero.
  scene.Free();
  EXPECT_EQ(scene.nObjects, 0);
}

}  // namespace

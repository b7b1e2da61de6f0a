// logogen: writes the clock logo model file. Usage: logogen OUTPUT.3ds [FONT_DIR]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "glyphs.h"
#include "layout.h"
#include "materials.h"
#include "model_file.h"

// Runs the whole job in order: open the font, build the meshes, encode them in memory, then write
// the file. A wrong argument count returns 2, any later failure 1, with the reason on stderr. The
// output is opened only once its bytes are complete, so a failure before that leaves an existing
// file untouched.
int main(int argc, char** argv) {
  using namespace logogen;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.3ds [FONT_DIR]\n", argv[0]);
    return 2;
  }
  const std::string fontDir = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
  std::string error;
  GlyphFont sans;
  if (!sans.Open(fontDir + "/DejaVuSans-Bold.ttf", error)) {
    std::fprintf(stderr, "logogen: %s (Debian package fonts-dejavu-core)\n", error.c_str());
    return 1;
  }
  std::vector<Mesh> meshes;
  if (!BuildLogo({&sans, &sans}, meshes, error)) {
    std::fprintf(stderr, "logogen: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (!BuildModelFile(LogoMaterials(), meshes, bytes, error)) {
    std::fprintf(stderr, "logogen: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late error such as a full disk shows in the stream state
  // tested next.
  out.close();
  if (!out) {
    std::fprintf(stderr, "logogen: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  size_t faces = 0;
  for (const Mesh& m : meshes) faces += m.faces.size();
  std::printf("logogen: %zu objects, %zu triangles, %zu bytes\n", meshes.size(), faces,
              bytes.size());
  return 0;
}

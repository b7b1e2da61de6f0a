// Places every named part of the clock logo, in the size it shows at (letters, text and
// leaves are stored 1/0.8 larger: the saver shrinks them by 0.8 at set-up).
// Depends on glyphs.h, mesh.h.
#pragma once

#include <string>
#include <vector>

#include "glyphs.h"
#include "mesh.h"

namespace logogen {

struct LogoFonts {
  const GlyphFont* letters = nullptr;  // the big Q, R, X
  const GlyphFont* text = nullptr;     // text pieces and hour numbers
};

// The three words of the text rows (8, 10 and 9 letters).
extern const char* const kTextRows[3];

// A glyph-shaped, bevelled solid of the logo, placed as it shows.
struct GlyphSolid {
  std::vector<std::string> meshes;  // the Q's is cut at the baseline into its bowl and its tail
  std::string rim;                  // a big letter's raised frame, stored just before it
  const char* material = nullptr;
  Shape outline;
  double back = 0, front = 0, bevel = 0;
  bool shrunk =
      false;  // letters and text: the saver shrinks them by 0.8, so they are stored larger
};

// The big letters' fills, the text pieces and the hour numbers, in file order. Returns false
// and says why when a glyph is missing.
bool LogoGlyphSolids(const LogoFonts& fonts, std::vector<GlyphSolid>& solids, std::string& error);

// Builds all meshes in file order. Returns false and says why when a glyph is missing.
bool BuildLogo(const LogoFonts& fonts, std::vector<Mesh>& meshes, std::string& error);

}  // namespace logogen

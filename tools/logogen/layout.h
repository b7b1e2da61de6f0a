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

// Builds all meshes in file order. Returns false and says why when a glyph is missing.
bool BuildLogo(const LogoFonts& fonts, std::vector<Mesh>& meshes, std::string& error);

}  // namespace logogen

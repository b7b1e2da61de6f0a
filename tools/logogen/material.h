// A surface material as the model file stores it: 24-bit colours and percentages.
// Standard library only.
#pragma once

#include <cstdint>
#include <string>

namespace logogen {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct Material {
  std::string name;
  Rgb ambient;
  Rgb diffuse;
  Rgb specular;
  int shinStrengthPercent = 0;  // specular power is this times one
  int shininessPercent = 0;     // kept for other tools; the saver ignores it
};

}  // namespace logogen

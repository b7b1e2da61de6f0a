// The logo's materials, tuned for one white point light at the upper left front and a
// global ambient of 85/255 over a mid-grey background. Depends on material.h.
#pragma once

#include <vector>

#include "material.h"

namespace logogen {

// Names used by the layout.
inline constexpr const char* kMatRing = "Chrome";
inline constexpr const char* kMatAccent = "Gold";
inline constexpr const char* kMatLetter = "Crimson";
inline constexpr const char* kMatNumber = "Ivory";
inline constexpr const char* kMatText = "Silver";
inline constexpr const char* kMatHand = "BlueSteel";
inline constexpr const char* kMatSecond = "SignalRed";
inline constexpr const char* kMatLeaf = "Laurel";

std::vector<Material> LogoMaterials();

}  // namespace logogen

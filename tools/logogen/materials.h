// The logo's materials, tuned for one white point light at the upper left front and a
// global ambient of 85/255, over dark, mid-grey and light backgrounds. Depends on material.h.
#pragma once

#include <vector>

#include "material.h"

namespace logogen {

// Names used by the layout.
inline constexpr const char* kMatRing = "Chrome";
inline constexpr const char* kMatAccent = "Gold";
inline constexpr const char* kMatLetter = "Crimson";
inline constexpr const char* kMatNumber = "Brass";
inline constexpr const char* kMatText = "SteelBlue";
inline constexpr const char* kMatHand = "Steel";
inline constexpr const char* kMatSecond = "SignalRed";
inline constexpr const char* kMatLeaf = "Laurel";

std::vector<Material> LogoMaterials();

}  // namespace logogen

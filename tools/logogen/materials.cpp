#include "materials.h"

namespace logogen {

std::vector<Material> LogoMaterials() {
  // Lit colour = ambient x 1/3 (the global ambient) + diffuse x N.L + specular x (N.H)^strength.
  // A face turned to the light has N.L = 1, so ambient / 3 + diffuse stays below 1 in every
  // channel: only highlights reach white. Flat fronts swing to N.H = 0.96 (0.99 for the 12),
  // so flat parts get a tight, dim highlight that shows on their bevels and never washes a
  // whole face. Numbers and text keep a high ambient, so that even when the swing turns them
  // from the light they stand out by hue from black, the default grey and near-white alike.
  return {
      {kMatRing, {120, 130, 148}, {140, 152, 172}, {255, 255, 255}, 60, 70},
      {kMatAccent, {168, 124, 44}, {168, 124, 44}, {255, 230, 170}, 60, 60},
      {kMatLetter, {165, 22, 34}, {165, 22, 34}, {110, 90, 90}, 90, 40},
      {kMatNumber, {200, 158, 72}, {170, 134, 60}, {80, 72, 56}, 100, 30},
      {kMatText, {140, 190, 255}, {84, 124, 155}, {100, 100, 110}, 100, 40},
      {kMatHand, {128, 140, 160}, {128, 140, 160}, {255, 255, 255}, 60, 60},
      {kMatSecond, {180, 28, 24}, {180, 28, 24}, {200, 170, 160}, 80, 50},
      {kMatLeaf, {70, 120, 50}, {76, 130, 56}, {120, 140, 110}, 80, 30},
  };
}

}  // namespace logogen

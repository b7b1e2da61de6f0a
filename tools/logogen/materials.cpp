#include "materials.h"

namespace logogen {

std::vector<Material> LogoMaterials() {
  // Diffuse stays below about 0.7 so lit faces keep their shading; ambient follows diffuse
  // so the sides away from the light keep their colour. Metals get a white, tight highlight.
  return {
      {kMatRing, {120, 130, 148}, {140, 152, 172}, {255, 255, 255}, 60, 70},
      {kMatAccent, {170, 124, 40}, {182, 136, 48}, {255, 236, 190}, 45, 60},
      {kMatLetter, {150, 18, 30}, {160, 22, 36}, {255, 190, 190}, 30, 40},
      {kMatNumber, {215, 205, 178}, {215, 205, 178}, {255, 255, 240}, 30, 30},
      {kMatText, {185, 190, 200}, {190, 196, 208}, {255, 255, 255}, 40, 40},
      {kMatHand, {40, 48, 66}, {46, 56, 78}, {230, 235, 255}, 50, 60},
      {kMatSecond, {190, 30, 24}, {196, 34, 28}, {255, 220, 200}, 40, 50},
      {kMatLeaf, {70, 120, 50}, {76, 130, 56}, {200, 230, 190}, 25, 30},
  };
}

}  // namespace logogen

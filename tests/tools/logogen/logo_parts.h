// The names the saver looks up in its model file, grouped by how the saver treats them.
// Standard library only.
#pragma once

#include <string>
#include <vector>

namespace logo_test {

inline const std::vector<std::string> kRings = {"RingOuter", "RingMiddle", "RingInner"};
inline const std::vector<std::string> kLetters = {
    "Letter_Qo", "Letter_Qff", "Letter_Qlf", "Letter_Ro", "Letter_R", "Letter_Xo", "Letter_X"};
inline const std::vector<std::string> kNumbers = {"12", "3", "6", "9", "1",  "2",
                                                  "4",  "5", "7", "8", "10", "11"};
inline const std::vector<std::string> kHands = {"Hour", "Minute", "Second"};  // back to front
inline const std::vector<std::string> kLeaves = {"Leaf01", "Leaf02", "Leaf03",  "Leaf04",
                                                 "Leaf05", "Leaf06", "LeafNode"};
inline constexpr int kRowLength[3] = {8, 10, 9};

inline std::string TextPieceName(int row, int col) {  // both from 1
  return "L_r" + std::to_string(row) + "c" + std::to_string(col);
}

inline std::vector<std::string> TextPieces() {
  std::vector<std::string> names;
  for (int row = 1; row <= 3; ++row) {
    for (int col = 1; col <= kRowLength[row - 1]; ++col) names.push_back(TextPieceName(row, col));
  }
  return names;
}

// Parts the saver shrinks by 0.8 about the origin before drawing.
inline bool IsBaked(const std::string& name) {
  return name.rfind("Letter_", 0) == 0 || name.rfind("L_r", 0) == 0 || name.rfind("Leaf", 0) == 0;
}

}  // namespace logo_test

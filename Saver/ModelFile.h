// Where the model file lies: beside the program, or else in the data folder that an install
// lays out. Depends on the standard library and the framework's trace and regular_file.h.
#pragma once

#include <string>

inline constexpr char kModelFileName[] = "qrxlogo.3ds";

// The installed data folder as seen from the installed program's folder: "../../share/qrxlogo"
// for libexec/xscreensaver and share/qrxlogo under one prefix.
extern const char kDataFolderFromProgram[];

// The model file beside the program when it is there, else the one in the data folder
// (relative to the program's folder) when that is there, else the one beside the program, so a
// missing file is reported where it was looked for first. A trace line says which it is.
std::string FindModelFile(const std::string& programFolder,
                          const char* dataFolderFromProgram = kDataFolderFromProgram);

// The program's trace lines that tests and benchmarks wait for, each written once here and used
// by the code that traces it and the tests that read it. The first-frame line is in the unit whose
// category (qrxlogo.<unit>) turns it on: the start-up benchmark times the process up to it and the
// end-to-end tests wait for it. (The device's are in platform/d3d9/gl/gl_trace.h, the 3D
// library's in 3d/3dObjs.h.) Depends on nothing.
#pragma once

inline constexpr char kFirstFrameTraceUnit[] = "Saver";
inline constexpr char kFirstFrameTrace[] = "First frame presented";
// Followed by the owner's window id in decimal, 0 for none.
inline constexpr char kConfigDialogTrace[] = "Configuration dialog, owner ";

// The trace line that says the first frame has reached the screen, in the unit whose category
// (qrxlogo.<unit>) turns it on: the start-up benchmark times the process up to it and the
// end-to-end tests wait for it. Depends on nothing.
#pragma once

inline constexpr char kFirstFrameTraceUnit[] = "Saver";
inline constexpr char kFirstFrameTrace[] = "First frame presented";

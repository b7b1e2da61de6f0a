// How long the logo's timed effects last, in milliseconds of the frame clock. Depends on nothing,
// so tests and benchmarks can wait by the program's own figures.
#pragma once

inline constexpr float IntroDuration = 10000.0f;
inline constexpr float ClosingDuration = 1000.0f;
inline constexpr float RingSpinDuration = 3000.0f;

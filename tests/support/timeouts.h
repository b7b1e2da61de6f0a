// How long the end-to-end tests and the host benchmarks wait, in one table. Waits for what must
// come (the program loaded, a window, the opening over) are generous, since a test only waits them
// out when it fails, and are stretched by kSlowdown in the sanitizer build. Limits the program
// must keep (it ends within a second of being told) are the same in every build: the sanitizer
// run holds the program to what the release run does. The opening's and the closing effect's
// lengths are the program's own. Depends on the standard library.
#pragma once

#include <chrono>

#include "Saver/ScriptDurations.h"

namespace e2e {

using std::chrono::milliseconds;

// The sanitizer build runs every program several times slower on the same two busy cores. It is
// told at compile time: the tests are built with the program by the same preset, so the build
// that made them is the build they drive, however they are run (ctest's asan-e2e, the asan
// preset with a label, or the test program by hand), where a variable set by one preset would be
// missing from the others.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSlowdown = 3;
#else
inline constexpr int kSlowdown = 1;
#endif
#else
inline constexpr int kSlowdown = 1;
#endif

constexpr milliseconds Stretched(int ms) { return milliseconds(ms * kSlowdown); }

// ---- Waits --------------------------------------------------------------------------------------

// The program up: its window, its first frame or its message, with Qt, Mesa and the model loading.
inline constexpr milliseconds kStart = Stretched(20000);
// A window of the program appearing or going after an input; a box's key ending the program.
inline constexpr milliseconds kWindow = Stretched(15000);
// A change (a colour, a size, the readout) showing in the next frames.
inline constexpr milliseconds kRepaint = Stretched(5000);
// A program or server asked to end by SIGTERM, gone.
inline constexpr milliseconds kExit = Stretched(3000);
// A run to its end: a snapshot, with the model loaded and drawn offscreen.
inline constexpr milliseconds kRun = Stretched(60000);

// ---- The program's timed effects ---------------------------------------------------------------

inline constexpr milliseconds kIntro{static_cast<int>(IntroDuration)};
inline constexpr milliseconds kClosing{static_cast<int>(ClosingDuration)};
// The opening is over, counted from the first frame as its trace is seen: the trace comes a
// little after the frame.
inline constexpr milliseconds kIntroOver = kIntro + milliseconds(500);
// The opening over, counted from the program's start: its start and slow frames on busy cores.
inline constexpr milliseconds kOpeningOver = kIntro + Stretched(15000);

// ---- Limits the program keeps in every build ----------------------------------------------------

// Told to end (an input with no closing effect, a signal, a host's deactivation): gone within a
// second; the margin covers the frame in progress, two busy cores and the sanitizers' teardown.
inline constexpr milliseconds kEndLimit(1500);
// Its host window destroyed: gone, well under 200 ms on an idle machine (bench/hosts).
inline constexpr milliseconds kHostGoneLimit(1000);
// How long nothing must happen for a test to say that nothing does.
inline constexpr milliseconds kQuiet(1000);

}  // namespace e2e

/*
 * Turns the arguments of a single-frame snapshot into a TSnapshotRequest, or into one message for
 * the user. ParseSnapshotRequest walks the flags once and hands each value to a small strict
 * parser that answers true or false; the first bad argument ends the walk. IsSingleFrameSnapshot
 * is the separate test the caller uses beforehand to tell this form from the folder form.
 */
#include "SnapshotRequest.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "CommandLine.h"
#include "Resources.h"

namespace {

// The flags that consume the next argument. One missing here would reach its branch in
// ParseSnapshotRequest with a null value.
constexpr const char* kValueFlags[] = {"--size", "--time", "--elapsed", "--background",
                                       "--desktop"};

// text is a printf format taking one string. Messages longer than 511 characters are cut, not
// overrun.
std::string Format(const char* text, const char* value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, text, value);
  return buffer;
}

// Decimal digits only (no sign, no spaces), at most max.
bool ParseCount(const char* text, unsigned long max, unsigned long* value) {
  // Empty text fails here too, its first character being the terminator.
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // Ten digits cannot overflow strtoull, so the comparison with max sees the true value. Leading
  // zeros count towards the ten.
  if (std::strlen(text) > 10) return false;
  const unsigned long long v = std::strtoull(text, nullptr, 10);
  if (v > max) return false;
  *value = static_cast<unsigned long>(v);
  return true;
}

// Splits at the first lower-case x: "1280x960" gives "1280" and "960". "x960" fails on its empty
// width and "1x2x3" on the x left in its height. Each side must be 1 to kMaxSnapshotSide, and the
// outputs are written only when both pass.
bool ParseSize(const char* text, int* width, int* height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  const std::string w(text, x);
  unsigned long wv = 0, hv = 0;
  if (!ParseCount(w.c_str(), kMaxSnapshotSide, &wv) || !ParseCount(x + 1, kMaxSnapshotSide, &hv) ||
      wv == 0 || hv == 0)
    return false;
  *width = static_cast<int>(wv);
  *height = static_cast<int>(hv);
  return true;
}

// HH:MM:SS or HH:MM:SS.mmm, read as the time of day of any valid date.
bool ParseTimeOfDay(const char* text, SYSTEMTIME* time) {
  // The date only completes the stamp for ParseLocalTime; RunSnapshot puts its own fixed day in
  // its place.
  const std::string stamp = std::string("2000-01-01T") + text;
  return ParseLocalTime(stamp.c_str(), time);
}

// RRGGBB as the form names it, or any colour the saver's -background takes.
bool ParseSnapshotColour(const char* text, COLORREF* rgb) {
  // Six hex digits get a "#" in front, so "3465A4" is read as "#3465A4"; other text goes to
  // ParseColour unchanged.
  bool hex6 = std::strlen(text) == 6;
  for (const char* p = text; hex6 && *p; ++p) hex6 = std::isxdigit(static_cast<unsigned char>(*p));
  return ParseColour(hex6 ? (std::string("#") + text).c_str() : text, rgb);
}

}  // namespace

bool IsSingleFrameSnapshot(int argc, const char* const* argv) {
  if (argc >= 2) return true;
  if (argc < 1 || !argv[0]) return false;
  const size_t n = std::strlen(argv[0]);
  // The length test keeps the pointer from starting before the name.
  return n >= 4 && strcasecmp(argv[0] + n - 4, ".png") == 0;
}

// The request is reset first, then filled as flags are read, so after a failure it may be half
// filled and must not be used. A repeated flag overwrites the earlier value.
bool ParseSnapshotRequest(int argc, const char* const* argv, TSnapshotRequest* request,
                          std::string* error) {
  auto fail = [error](std::string text) {
    *error = std::move(text);
    return false;
  };
  *request = TSnapshotRequest{};
  if (argc < 1 || !argv[0] || !*argv[0] || argv[0][0] == '-') return fail(kNoSnapshotTarget);
  request->output = argv[0];
  for (int i = 1; i < argc; ++i) {
    // A null entry becomes empty text and ends as an unknown flag.
    const char* flag = argv[i] ? argv[i] : "";
    bool takesValue = false;
    for (const char* name : kValueFlags) takesValue = takesValue || std::strcmp(flag, name) == 0;
    const char* value = nullptr;
    if (takesValue) {
      if (i + 1 >= argc || !argv[i + 1]) return fail(Format(kFlagWithoutValue, flag));
      value = argv[++i];
    }
    if (std::strcmp(flag, "--size") == 0) {
      if (!ParseSize(value, &request->width, &request->height))
        return fail(Format(kBadSnapshotSize, value));
    } else if (std::strcmp(flag, "--time") == 0) {
      if (!ParseTimeOfDay(value, &request->time)) return fail(Format(kBadSnapshotTime, value));
      request->hasTime = true;
    } else if (std::strcmp(flag, "--elapsed") == 0) {
      unsigned long ms = 0;
      if (!ParseCount(value, kMaxSnapshotElapsed, &ms))
        return fail(Format(kBadSnapshotElapsed, value));
      request->elapsed = static_cast<DWORD>(ms);
    } else if (std::strcmp(flag, "--background") == 0) {
      if (!ParseSnapshotColour(value, &request->background))
        return fail(Format(kBadSnapshotColour, value));
    } else if (std::strcmp(flag, "--desktop") == 0) {
      // An empty path would later pass for no picture at all, so it is refused here.
      if (!*value) return fail(Format(kFlagWithoutValue, flag));
      request->desktop = value;
    } else if (std::strcmp(flag, "--pendulous") == 0) {
      request->pendulous = true;
    } else if (std::strcmp(flag, "--round") == 0) {
      request->round = true;
    } else {
      return fail(Format(kUnknownFlag, flag));
    }
  }
  return true;
}

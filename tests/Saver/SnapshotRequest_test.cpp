// The snapshot's command line: which form a line asks for, and what a good single-frame line
// reads as. Bad values are refused end to end (tests/e2e/snapshot).
#include "Saver/SnapshotRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both tests call the parsing functions directly with argument arrays that hold no program name,
// so the first element is already the output name or folder. The first test walks a table of lines
// and checks only which form each one asks for. The second parses three kinds of line into one
// shared request: a bare name, every flag at once, then a list of colour spellings.
TEST(SnapshotRequest, OneFrameForAPngNameOrFlagsElseAFolder) {
  const struct {
    std::vector<const char*> args;
    bool single;
  } cases[] = {
      {{"frames"}, false},
      {{"build/snapshots"}, false},
      {{"shot.png"}, true},
      {{"SHOT.PNG"}, true},
      {{"png"}, false},
      {{"frames.png.d"}, false},
      {{"thumb", "--size", "64x48"}, true},
      {{"thumb", "--pendulous"}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    // An empty argument list has no first element to read, so the trace label needs its own text
    // for that case.
    SCOPED_TRACE(c.args.empty() ? "(nothing)" : c.args[0]);
    EXPECT_EQ(IsSingleFrameSnapshot(static_cast<int>(c.args.size()), c.args.data()), c.single);
  }
}

TEST(SnapshotRequest, ReadsEveryFlagAndKeepsTheDefaultsOfTheRest) {
  std::string error;
  TSnapshotRequest r;
  const char* bare[] = {"out.png"};
  // This parse has to come first: the checks below are about defaults, and later parses write
  // other values into the same request.
  ASSERT_TRUE(ParseSnapshotRequest(1, bare, &r, &error)) << error;
  EXPECT_EQ(r.output, "out.png");
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 960);
  EXPECT_FALSE(r.hasTime);
  EXPECT_EQ(r.elapsed, 0u);
  EXPECT_FALSE(r.pendulous);
  EXPECT_FALSE(r.round);
  // Grey reads the same in either byte order, so this cannot catch swapped red and blue; the
  // 102030 case below can.
  EXPECT_EQ(r.background, 0x666666u);
  EXPECT_TRUE(r.desktop.empty());

  const char* full[] = {"out",       "--size",       "8192x1",      "--time",       "23:59:59.999",
                        "--elapsed", "86400000",     "--pendulous", "--background", "102030",
                        "--desktop", "desk top.jpg", "--round"};
  ASSERT_TRUE(ParseSnapshotRequest(static_cast<int>(std::size(full)), full, &r, &error)) << error;
  EXPECT_EQ(r.width, 8192);
  EXPECT_EQ(r.height, 1);
  EXPECT_TRUE(r.hasTime);
  EXPECT_EQ(r.time.wHour, 23);
  EXPECT_EQ(r.time.wMinute, 59);
  EXPECT_EQ(r.time.wSecond, 59);
  EXPECT_EQ(r.time.wMilliseconds, 999);
  EXPECT_EQ(r.elapsed, 86400000u);
  EXPECT_TRUE(r.pendulous);
  EXPECT_TRUE(r.round);
  EXPECT_EQ(r.background, 0x302010u);  // a COLORREF: red in the low byte
  EXPECT_EQ(r.desktop, "desk top.jpg");

  // The colours the saver's -background takes serve as well.
  const struct {
    const char* text;
    COLORREF rgb;
  } colours[] = {
      {"FFffFF", 0xFFFFFF}, {"#102030", 0x302010}, {"#fff", 0xFFFFFF}, {"navy", 0x800000}};
  // Navy is blue 0x80 alone, which lands in the high byte as 0x800000, while #fff doubles each
  // digit to give 0xFFFFFF.
  for (const auto& c : colours) {
    const char* args[] = {"out.png", "--background", c.text};
    ASSERT_TRUE(ParseSnapshotRequest(3, args, &r, &error)) << c.text << ": " << error;
    EXPECT_EQ(r.background, c.rgb) << c.text;
  }
}

}  // namespace

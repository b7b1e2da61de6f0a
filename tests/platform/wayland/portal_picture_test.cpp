// Each output's part of a portal's picture of the whole layout: the layouts of one and two
// outputs, scaled and not, the picture at the layout's scale or at the outputs'.
#include "platform/wayland/portal_picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace {

using qrx::wayland::CutOutputPart;
using qrx::wayland::OutputPlace;
using qrx::wayland::Picture;

// A picture of the layout whose every output's rectangle is painted its own colour, drawn at
// `factor` pixels per logical unit.
QImage Desktop(const std::vector<OutputPlace>& places, const std::vector<QColor>& colours, int boxW,
               int boxH, double factor) {
  QImage image(qRound(boxW * factor), qRound(boxH * factor), QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  int left = 1 << 20, top = 1 << 20;
  for (const OutputPlace& o : places) left = std::min(left, o.x), top = std::min(top, o.y);
  for (std::size_t i = 0; i < places.size(); ++i)
    p.fillRect(QRectF((places[i].x - left) * factor, (places[i].y - top) * factor,
                      places[i].logicalWidth * factor, places[i].logicalHeight * factor),
               colours[i]);
  return image;
}

// The colour of every pixel of the picture, or an invalid colour where they differ.
QColor Uniform(const Picture& picture) {
  const std::uint8_t* b = picture.bits.data();
  for (std::size_t i = 0; i < picture.bits.size(); i += 4)
    if (std::memcmp(b + i, b, 4) != 0) return {};
  if (b[3] != 255) return {};
  return QColor(b[2], b[1], b[0]);
}

struct Case {
  const char* what;
  std::vector<OutputPlace> places;
  int boxW, boxH;
  double factor;  // the portal picture's pixels per logical unit
};

TEST(PortalPicture, EachOutputGetsItsOwnPartAtItsOwnPixels) {
  const std::vector<QColor> colours = {QColor(200, 40, 10), QColor(10, 180, 60),
                                       QColor(30, 60, 220)};
  const Case cases[] = {
      {"one output", {{0, 0, 640, 480, 640, 480}}, 640, 480, 1.0},
      {"side by side", {{0, 0, 640, 480, 640, 480}, {640, 0, 800, 600, 800, 600}}, 1440, 600, 1.0},
      // A scale-2 output: half as large in the layout as in pixels.
      {"second at scale 2",
       {{0, 0, 640, 480, 640, 480}, {640, 0, 400, 300, 800, 600}},
       1040,
       480,
       1.0},
      // The picture drawn at the outputs' scale, twice the layout's.
      {"picture at scale 2",
       {{0, 0, 320, 240, 640, 480}, {320, 0, 320, 240, 640, 480}},
       640,
       240,
       2.0},
      // Stacked, the first below the second and the layout not starting at 0.
      {"stacked, offset",
       {{100, 600, 640, 480, 640, 480}, {100, 0, 800, 600, 800, 600}, {900, 0, 200, 100, 200, 100}},
       1000,
       1080,
       1.0},
  };
  for (const Case& c : cases) {
    const QImage desktop = Desktop(c.places, colours, c.boxW, c.boxH, c.factor);
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      SCOPED_TRACE(std::string(c.what) + ", output " + std::to_string(i));
      Picture picture;
      ASSERT_TRUE(CutOutputPart(desktop, c.places, i, &picture));
      EXPECT_EQ(picture.width, c.places[i].width);
      EXPECT_EQ(picture.height, c.places[i].height);
      EXPECT_EQ(picture.bits.size(), static_cast<std::size_t>(picture.width) * picture.height * 4);
      EXPECT_EQ(Uniform(picture), colours[i]);
    }
  }
}

TEST(PortalPicture, WhatCannotBeCutIsRefused) {
  const std::vector<OutputPlace> one = {{0, 0, 640, 480, 640, 480}};
  const QImage desktop = Desktop(one, {Qt::red}, 640, 480, 1.0);
  Picture picture;
  EXPECT_FALSE(CutOutputPart(QImage(), one, 0, &picture));
  EXPECT_FALSE(CutOutputPart(desktop, one, 1, &picture));
  EXPECT_FALSE(CutOutputPart(desktop, {{0, 0, 0, 0, 640, 480}}, 0, &picture));
  EXPECT_FALSE(CutOutputPart(desktop, {{0, 0, 640, 480, 0, 0}}, 0, &picture));
  EXPECT_TRUE(picture.bits.empty());
}

}  // namespace

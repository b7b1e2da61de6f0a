/*
 * Draws a clock-face icon in code and registers it under IDR_MAINFRAME_ICON when LoadIconResource
 * yields none. RegisterProgramIcon has DrawFace render the same face at several sizes and collects
 * the images in one QIcon. It needs an existing QGuiApplication and otherwise registers nothing.
 */
#include "AppIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QtMath>
#include <cmath>

#include "Resources.h"
#include "platform/framework/cursor.h"

namespace {

// The logo's palette: blue-grey metal rings, ivory marks and hands, a deep red hub.
const QColor kMetal(0x8C, 0x99, 0xAD);
const QColor kMetalDark(0x4E, 0x58, 0x68);
const QColor kFace(0x66, 0x66, 0x66);
const QColor kIvory(0xF2, 0xEC, 0xDA);
const QColor kRed(0xB0, 0x1C, 0x24);

// Drawn on a 64-unit square scaled to the size, so every size shows the same face.
QImage DrawFace(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the area outside the disc must be cleared.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  p.translate(32, 32);

  p.setPen(Qt::NoPen);
  p.setBrush(kFace);
  p.drawEllipse(QPointF(0, 0), 30, 30);
  p.setBrush(Qt::NoBrush);
  // A pen straddles its radius: 28.5 with width 4 covers 26.5 to 30.5, inside the half-width of
  // 32.
  const struct {
    double radius, width;
    QColor colour;
  } rings[] = {{28.5, 4.0, kMetal}, {23.5, 2.5, kMetalDark}, {19.5, 2.0, kMetal}};
  for (const auto& r : rings) {
    p.setPen(QPen(r.colour, r.width));
    p.drawEllipse(QPointF(0, 0), r.radius, r.radius);
  }

  p.setPen(QPen(kIvory, 2.0, Qt::SolidLine, Qt::RoundCap));
  for (int hour = 0; hour < 12; ++hour) {
    // y grows downwards, so the minus before the cosine puts hour 0 at the top. Hour 3 runs from
    // (16, 0) to (12, 0).
    const double a = qDegreesToRadians(hour * 30.0);
    const double len = hour % 3 == 0 ? 4.0 : 2.0;
    p.drawLine(QPointF(std::sin(a) * 16.0, -std::cos(a) * 16.0),
               QPointF(std::sin(a) * (16.0 - len), -std::cos(a) * (16.0 - len)));
  }
  // Ten past ten, as clocks are shown.
  p.setPen(QPen(kIvory, 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, 0), QPointF(-7.8, -4.5));
  p.setPen(QPen(kIvory, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, 0), QPointF(7.5, -10.3));
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(QPointF(0, 0), 3.0, 3.0);
  return image;
}

}  // namespace

void RegisterProgramIcon() {
  // QPixmap needs a QGuiApplication, so without one nothing is drawn, and a later call can still
  // register the icon.
  if (LoadIconResource(IDR_MAINFRAME_ICON) ||
      !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return;
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(DrawFace(size)));
  RegisterIconResource(IDR_MAINFRAME_ICON, icon);
}

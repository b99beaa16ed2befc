/*
 * Every picture is painted in code onto a fresh pixmap with an antialiased QPainter. Shapes are
 * placed by fractions of the requested size, so one drawing scales to any size. GlyphIcon picks
 * one drawing per Glyph value and wraps the pixmap in a QIcon. Ball paints a shaded disc, and
 * StateBalls builds the tree's five images from it. HeaderPicture and Backdrop use fixed pixel
 * sizes or the size they are given.
 */
#include "update/Glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <initializer_list>

namespace ui {

namespace {

// A new QPixmap's content is undefined, so it is filled with transparency first. Every pixel a
// drawing leaves untouched then stays see-through.
QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A green arrow with a dark outline through `corners`, given as fractions of
// the glyph's size `s`.
void DrawGreenArrow(QPainter& p, qreal s, std::initializer_list<QPointF> corners) {
  QPolygonF outline;
  // Each fraction is scaled by the size, e.g. (0.92, 0.50) at size 24 becomes (22.08, 12), the
  // arrow's tip.
  for (const QPointF& corner : corners) outline << corner * s;
  QPainterPath arrow;
  arrow.addPolygon(outline);
  arrow.closeSubpath();
  // The outline stays one pixel wide at every size; only the shape grows.
  p.setPen(QPen(QColor(0, 90, 0), 1));
  p.setBrush(QColor(40, 170, 40));
  p.drawPath(arrow);
}

}  // namespace

QIcon GlyphIcon(Glyph glyph, int size) {
  QPixmap pixmap = Blank(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Held as qreal so that products like 0.16 * s keep their fractions instead of being truncated
  // to whole pixels.
  const qreal s = size;
  switch (glyph) {
    case Glyph::Continue:
      DrawGreenArrow(
          p, s,
          {{0.10, 0.38}, {0.52, 0.38}, {0.52, 0.15}, {0.92, 0.50}, {0.52, 0.85}, {0.52, 0.62}, {0.10, 0.62}});
      break;
    case Glyph::Quit: {
      // The stroke width grows with the glyph: at size 24 it is 3.84 pixels, and round caps soften
      // the cross's four ends.
      p.setPen(QPen(QColor(200, 20, 20), 0.16 * s, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0.2 * s, 0.2 * s), QPointF(0.8 * s, 0.8 * s));
      p.drawLine(QPointF(0.8 * s, 0.2 * s), QPointF(0.2 * s, 0.8 * s));
      break;
    }
    case Glyph::Confirm: {
      p.setPen(QPen(QColor(30, 150, 30), 0.16 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath tick;
      tick.moveTo(0.15 * s, 0.55 * s);
      tick.lineTo(0.40 * s, 0.80 * s);
      tick.lineTo(0.85 * s, 0.22 * s);
      p.drawPath(tick);
      break;
    }
    case Glyph::Download: {
      DrawGreenArrow(
          p, s,
          {{0.38, 0.05}, {0.62, 0.05}, {0.62, 0.40}, {0.82, 0.40}, {0.50, 0.72}, {0.18, 0.40}, {0.38, 0.40}});
      // The tray sits at 0.90, below the arrow's tip at 0.72, leaving a gap between them.
      p.setPen(QPen(QColor(60, 60, 60), 0.10 * s));
      p.drawLine(QPointF(0.12 * s, 0.90 * s), QPointF(0.88 * s, 0.90 * s));
      break;
    }
  }
  return QIcon(pixmap);
}

QPixmap Ball(const QColor& color, int size) {
  QPixmap pixmap = Blank(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // The highlight's centre is up and to the left, so the ball looks lit from there. At size 16 it
  // is centred at (5.6, 4.8) with radius 11.2.
  QRadialGradient shine(QPointF(0.35 * s, 0.30 * s), 0.70 * s);
  shine.setColorAt(0.0, Qt::white);
  shine.setColorAt(0.35, color.lighter(115));
  shine.setColorAt(1.0, color.darker(170));
  p.setPen(QPen(color.darker(220), 0.8));
  p.setBrush(shine);
  // The 0.8 inset keeps the outline inside the pixmap. At size 16 the ellipse spans 0.8 to 15.2,
  // and the 0.8-wide pen reaches 0.4 to 15.6.
  p.drawEllipse(QRectF(0.8, 0.8, s - 1.6, s - 1.6));
  return pixmap;
}

QList<QIcon> StateBalls() {
  const QColor green(20, 170, 40), blue(30, 90, 210), orange(245, 140, 20), red(210, 25, 25);
  // Each ball uses Ball's default size of 16 pixels; the first two entries are the same green.
  return {QIcon(Ball(green)), QIcon(Ball(green)), QIcon(Ball(blue)), QIcon(Ball(orange)), QIcon(Ball(red))};
}

QPixmap HeaderPicture() {
  QPixmap pixmap = Blank(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Two arrows chasing each other: "refresh".
  p.setPen(QPen(QColor(0, 80, 190), 4, Qt::SolidLine, Qt::RoundCap));
  // Qt measures arc angles in sixteenths of a degree. The two 150-degree arcs start at 30 and 210
  // degrees, leaving two 30-degree gaps where the arrowheads sit.
  p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 150 * 16);
  p.drawArc(QRectF(5, 5, 22, 22), 210 * 16, 150 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 80, 190));
  p.drawPolygon(QPolygonF({QPointF(24, 2), QPointF(30, 12), QPointF(20, 12)}));
  p.drawPolygon(QPolygonF({QPointF(8, 30), QPointF(2, 20), QPointF(12, 20)}));
  return pixmap;
}

QPixmap Backdrop(int width, int height) {
  // No transparent fill is needed because the gradient below covers every pixel of the rectangle.
  QPixmap pixmap(width, height);
  QPainter p(&pixmap);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0.0, QColor(250, 250, 252));
  sky.setColorAt(1.0, QColor(214, 224, 238));
  p.fillRect(pixmap.rect(), sky);
  return pixmap;
}

}  // namespace ui

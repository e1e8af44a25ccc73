#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "controls/picture_library.h"

// Every picture is drawn here with QPainter on a transparent background; the
// glyph images are kSize pixels square.
namespace {

constexpr int kMaxPicture = 47;
constexpr int kSize = 16;

QImage Blank(int images) {
  QImage image(kSize * images, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The disabled form of a glyph: grey, with a white shadow one pixel below
// and right, as disabled glyphs of the desktop look.
QImage Disabled(const QImage& glyph) {
  QImage grey = Blank(1);
  QImage shadow = Blank(1);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      QRgb p = glyph.pixel(x, y);
      if (qAlpha(p) < 128) continue;
      grey.setPixel(x, y, qRgba(128, 128, 128, 255));
      if (x + 1 < kSize && y + 1 < kSize) shadow.setPixel(x + 1, y + 1, qRgba(255, 255, 255, 255));
    }
  }
  QPainter painter(&shadow);
  painter.drawImage(0, 0, grey);
  return shadow;
}

// 8: the look-up button, three dots.
QImage ThreeDots() {
  QImage image = Blank(1);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (int i = 0; i < 3; ++i) p.drawRect(2 + i * 5, 10, 2, 2);
  return image;
}

// 47: void, a red prohibition sign over a sheet of paper.
QImage VoidSign() {
  QImage image = Blank(1);
  QPainter p(&image);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 9, 13);
  p.setPen(QColor(128, 128, 128));
  for (int y = 4; y <= 11; y += 2) p.drawLine(5, y, 10, y);
  p.setRenderHint(QPainter::Antialiasing);
  QPen red(QColor(200, 0, 0), 2);
  p.setPen(red);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(4.5, 4.5, 10, 10));
  p.drawLine(QPointF(6.5, 6.5), QPointF(12.5, 12.5));
  return image;
}

// 4: delete, a red cross; normal and disabled image side by side.
QImage DeleteCross() {
  QImage normal = Blank(1);
  {
    QPainter p(&normal);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(192, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }
  QImage both = Blank(2);
  QPainter p(&both);
  p.drawImage(0, 0, normal);
  p.drawImage(kSize, 0, Disabled(normal));
  return both;
}

// Every other number: a small shape whose form and colour follow the number,
// so that neighbouring numbers look different.
QImage Generic(int number) {
  QImage image = Blank(1);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor colour = QColor::fromHsv((number * 53) % 360, 180, 200);
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  switch (number % 4) {
    case 0:
      p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      break;
    case 1:
      p.drawRect(QRectF(2.5, 2.5, 11, 11));
      break;
    case 2:
      p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 13.5), QPointF(2, 13.5)}));
      break;
    default:
      p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 8), QPointF(8, 14.5), QPointF(1.5, 8)}));
  }
  return image;
}

}  // namespace

extern "C" int GetMaxBmpID() { return kMaxPicture; }

extern "C" bool LoadBmp(QImage* bitmap, int number) {
  if (bitmap == nullptr || number < 1 || number > kMaxPicture) return false;
  switch (number) {
    case 4:
      *bitmap = DeleteCross();
      break;
    case 8:
      *bitmap = ThreeDots();
      break;
    case 47:
      *bitmap = VoidSign();
      break;
    default:
      *bitmap = Generic(number);
  }
  return true;
}

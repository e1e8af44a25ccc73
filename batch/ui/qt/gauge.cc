/*
 * Draws a bordered bar filled to the share of min..max that progress has reached, with the
 * percentage centred on it. Each setter stores its value and schedules a repaint.
 */
#include "batch/ui/qt/gauge.h"

#include <QPainter>

namespace qrv::ui {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  update();
}

void TGauge::SetProgress(int progress) {
  progress_ = progress;
  update();
}

int TGauge::PercentDone() const {
  // An empty or inverted range is all or nothing: 100 once progress reaches max, else 0.
  if (max_ <= min_) return progress_ >= max_ ? 100 : 0;
  // The values are widened so that multiplying by 100 cannot overflow an int. For example, min 0,
  // max 400 and progress 150 give 15000 / 400 = 37.
  long long p = (static_cast<long long>(progress_) - min_) * 100 / (static_cast<long long>(max_) - min_);
  return static_cast<int>(p < 0 ? 0 : p > 100 ? 100 : p);
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const int filled = inner.width() * PercentDone() / 100;
  const QRect bar(inner.left(), inner.top(), filled, inner.height());
  painter.fillRect(bar, Qt::blue);
  const QString text = QString::number(PercentDone()) + QLatin1Char('%');
  painter.setFont(font());
  painter.setClipRect(inner);
  // The text is drawn twice, white clipped to the bar and blue clipped to the rest, so each part
  // stands out from what lies under it.
  painter.setClipRect(bar, Qt::IntersectClip);
  painter.setPen(Qt::white);
  painter.drawText(inner, Qt::AlignCenter, text);
  QRegion rest(inner);
  rest -= QRegion(bar);
  painter.setClipRegion(rest);
  painter.setPen(Qt::blue);
  painter.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace qrv::ui

/*
 * Draws a bar chart widget. The setters only store the title, labels and series and call update().
 * paintEvent then recomputes the whole layout from those fields on every paint: the title, a
 * legend, a scale, a zero line, bars grouped per label and labels thinned to fit. The vertical
 * range always includes zero, so bars grow up or down from the zero line.
 */
#include "client/bar_chart.h"

#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace qrv {

namespace {

// A value for the scale: grouped thousands, at most two decimals.
QString Amount(double v) { return QLocale::system().toString(v, 'f', std::abs(v) >= 1000 ? 0 : 2); }

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
  setMinimumSize(240, 160);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::SetTitle(const QString& title) {
  title_ = title;
  // update() schedules a repaint instead of painting now.
  update();
}

void BarChart::SetData(const QStringList& labels, const QList<Series>& series) {
  labels_ = labels;
  series_ = series;
  update();
}

void BarChart::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(rect(), palette().base());
  const QFontMetrics fm = fontMetrics();
  const int line = fm.height();
  p.setPen(palette().color(QPalette::Text));
  p.drawText(QRect(0, 2, width(), line), Qt::AlignHCenter, title_);

  // Both start at 0, so the range covers zero. Values 5 and 20 give low 0 and high 20.
  double low = 0, high = 0;
  for (const Series& s : series_)
    for (double v : s.values) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  // This also catches all-zero data, which would give a span of 0 and divide by zero in y_of.
  if (labels_.isEmpty() || series_.isEmpty() || (low == 0 && high == 0)) {
    p.drawText(rect(), Qt::AlignCenter, tr("no data"));
    return;
  }
  const QString high_text = Amount(high), low_text = Amount(low);
  // The 6 pixels leave a gap between the scale text and the plot.
  const int scale_width = std::max(fm.horizontalAdvance(high_text), fm.horizontalAdvance(low_text)) + 6;
  // Plot area: below the title and legend, above the labels, right of the scale.
  const QRect plot(scale_width, 2 * line + 8, width() - scale_width - 8, height() - 4 * line - 8);
  // On a widget too small for a plot, only the title is drawn.
  if (plot.width() < 20 || plot.height() < 20) return;
  const double span = high - low;
  // Example: low -100, high 300, a plot 200 high with bottom 250. A value of 0 maps to 250 -
  // 100/400*200 = 200.
  auto y_of = [&](double v) { return plot.bottom() - static_cast<int>((v - low) / span * plot.height()); };
  const int zero_y = y_of(0);

  // Legend.
  int x = plot.left();
  for (const Series& s : series_) {
    p.fillRect(QRect(x, line + 6, 10, 10), s.color);
    p.drawText(x + 14, line + 6 + fm.ascent() - 2, s.name);
    x += 14 + fm.horizontalAdvance(s.name) + 16;
  }
  // Scale and zero line.
  p.drawText(QRect(0, plot.top() - line / 2, scale_width - 4, line), Qt::AlignRight, high_text);
  // The low value is written only when it is negative; otherwise it is 0 and lies on the axis.
  if (low < 0)
    p.drawText(QRect(0, plot.bottom() - line / 2, scale_width - 4, line), Qt::AlignRight, low_text);
  p.drawLine(plot.left(), zero_y, plot.right(), zero_y);
  p.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());

  // Bars.
  const int groups = static_cast<int>(labels_.size());
  const double group_width = static_cast<double>(plot.width()) / groups;
  const int bars = static_cast<int>(series_.size());
  // The bars share 80% of the group width, which leaves 10% at each side (see the 0.1 below). Each
  // bar is at least 1 pixel wide.
  const double bar_width = std::max(1.0, group_width * 0.8 / bars);
  // The stride of drawn labels is estimated from the first label's width. Example: 12 groups, a
  // label of 40 px plus 6, and a 300 px plot give ceil(552/300) = 2, so every second label is
  // drawn.
  const int every =
      std::max(1, static_cast<int>(std::ceil(groups * (fm.horizontalAdvance(labels_.first()) + 6) /
                                             static_cast<double>(plot.width()))));
  for (int g = 0; g < groups; ++g) {
    const double left = plot.left() + g * group_width + group_width * 0.1;
    for (int b = 0; b < bars; ++b) {
      // A series shorter than the labels draws 0 for the missing values.
      const double v = g < series_[b].values.size() ? series_[b].values[g] : 0;
      const int y = y_of(v);
      // The top is the smaller y, so a negative bar hangs below the zero line. The minimum height
      // of 1 keeps a zero value visible as a line.
      const QRect bar(static_cast<int>(left + b * bar_width), std::min(y, zero_y),
                      std::max(1, static_cast<int>(bar_width) - 1), std::max(1, std::abs(zero_y - y)));
      p.fillRect(bar, series_[b].color);
    }
    if (g % every == 0) {
      const QRect cell(static_cast<int>(plot.left() + g * group_width), plot.bottom() + 4,
                       static_cast<int>(group_width * every), line);
      // A label may spread over the `every` groups it stands for, elided to that width plus 4.
      p.drawText(cell, Qt::AlignHCenter | Qt::TextDontClip,
                 fm.elidedText(labels_[g], Qt::ElideRight, cell.width() + 4));
    }
  }
}

}  // namespace qrv

// TGauge: the progress window's gauge, a horizontal bar with the percentage
// of its range, drawn in blue on the window colour; the percentage is white
// where the bar covers it. GUI thread only.
#ifndef QRV_BATCH_UI_QT_GAUGE_H_
#define QRV_BATCH_UI_QT_GAUGE_H_

#include <QWidget>

#include "platform/exception.h"  // QRV_EXPORT

namespace qrv::ui {

class QRV_EXPORT TGauge : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TGauge(QWidget* parent = nullptr);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Progress() const { return progress_; }
  void SetRange(int min, int max);
  void SetProgress(int progress);
  // The progress's share of the range in percent, 0..100.
  int PercentDone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int min_ = 0, max_ = 100, progress_ = 0;
};

}  // namespace qrv::ui

#endif  // QRV_BATCH_UI_QT_GAUGE_H_

// BarChart: a small bar chart drawn with QPainter: one group of bars per
// label, one bar per series, with a zero line, the largest value on the
// scale and a legend. Values may be negative (bars then go down from zero).
// GUI thread only.
#ifndef QRV_CLIENT_BAR_CHART_H_
#define QRV_CLIENT_BAR_CHART_H_

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace qrv {

class BarChart : public QWidget {
  Q_OBJECT

 public:
  struct Series {
    QString name;
    QColor color;
    QList<double> values;  // one per label
  };

  explicit BarChart(QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  // Replaces what is shown; an empty chart says "no data".
  void SetData(const QStringList& labels, const QList<Series>& series);
  void Clear() { SetData({}, {}); }

  QString Title() const { return title_; }
  const QStringList& Labels() const { return labels_; }
  const QList<Series>& AllSeries() const { return series_; }

  QSize sizeHint() const override { return {360, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QStringList labels_;
  QList<Series> series_;
};

}  // namespace qrv

#endif  // QRV_CLIENT_BAR_CHART_H_

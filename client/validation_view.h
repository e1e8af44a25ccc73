// ValidationView: what a receiver of the files will see, from the report of
// `qrvbatch validate --json`: the problems in a table (severity, file, line,
// kind, text), the vouchers' debit and credit totals per period as a bar
// chart, and the opening balances by account category as another.
// GUI thread only.
#ifndef QRV_CLIENT_VALIDATION_VIEW_H_
#define QRV_CLIENT_VALIDATION_VIEW_H_

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace qrv {

class BarChart;

class ValidationView : public QWidget {
  Q_OBJECT

 public:
  explicit ValidationView(QWidget* parent = nullptr);

  // Fills the table, the charts and the summary line from a report.
  void Show(const QJsonObject& report);
  // Empties them, with `note` in the summary line.
  void Clear(const QString& note = QString());

  QTableWidget* Problems() const { return problems_; }
  BarChart* PeriodChart() const { return periods_; }
  BarChart* CategoryChart() const { return categories_; }
  QLabel* Summary() const { return summary_; }

 private:
  QLabel* summary_;
  QTableWidget* problems_;
  BarChart* periods_;
  BarChart* categories_;
};

}  // namespace qrv

#endif  // QRV_CLIENT_VALIDATION_VIEW_H_

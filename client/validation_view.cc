/*
 * Shows a validation report as a widget: a summary line on top, the problems table on the left and
 * two bar charts stacked on the right, each chart taking half of that column. Show fills all four
 * from the report's JSON fields and replaces what an earlier call put there. Clear empties them
 * and puts a note in the summary instead. The constructor ends with Clear, so a new view starts
 * blank.
 */
#include "client/validation_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

#include "client/bar_chart.h"

namespace qrv {

namespace {

// Series colours: debit and credit in the period chart, and the balance in the category chart.
const QColor kDebit(0x3b, 0x6e, 0xb5);
const QColor kCredit(0xe0, 0x8a, 0x2c);
const QColor kBalance(0x4c, 0x9a, 0x5a);

// Column indices of the problems table. kColumns is their count and sizes both the table and the
// cell array in Show, so this order must match the header labels set in the constructor.
enum Column { kSeverity, kFile, kLine, kKind, kText, kColumns };

// A total of the report: a number, or null when it overflowed.
double Total(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0.0; }

}  // namespace

ValidationView::ValidationView(QWidget* parent)
    : QWidget(parent),
      summary_(new QLabel(this)),
      problems_(new QTableWidget(0, kColumns, this)),
      periods_(new BarChart(this)),
      categories_(new BarChart(this)) {
  problems_->setHorizontalHeaderLabels({tr("Severity"), tr("File"), tr("Line"), tr("Kind"), tr("Text")});
  problems_->horizontalHeader()->setStretchLastSection(true);
  problems_->verticalHeader()->setVisible(false);
  problems_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  problems_->setSelectionBehavior(QAbstractItemView::SelectRows);
  problems_->setWordWrap(false);
  periods_->SetTitle(tr("Vouchers by period: debit and credit totals"));
  categories_->SetTitle(tr("Opening balances by account category"));
  summary_->setWordWrap(true);

  auto* charts = new QVBoxLayout;
  charts->addWidget(periods_, 1);
  charts->addWidget(categories_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(problems_, 1);
  row->addLayout(charts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(summary_);
  layout->addLayout(row, 1);
  // The view starts with an empty summary, no rows and empty charts.
  Clear();
}

void ValidationView::Clear(const QString& note) {
  summary_->setText(note);
  problems_->setRowCount(0);
  periods_->Clear();
  categories_->Clear();
}

void ValidationView::Show(const QJsonObject& report) {
  const QJsonArray problems = report.value(QStringLiteral("problems")).toArray();
  // Setting the row count first drops the rows of an earlier report, and setItem below then fills
  // every cell of the new rows.
  problems_->setRowCount(static_cast<int>(problems.size()));
  for (int r = 0; r < problems.size(); ++r) {
    const QJsonObject p = problems[r].toObject();
    // A missing or non-numeric line leaves the Line cell empty rather than showing 0.
    const QJsonValue line = p.value(QStringLiteral("line"));
    const QString cells[kColumns] = {
        p.value(QStringLiteral("severity")).toString(), p.value(QStringLiteral("file")).toString(),
        line.isDouble() ? QString::number(line.toInteger()) : QString(),
        p.value(QStringLiteral("kind")).toString(), p.value(QStringLiteral("message")).toString()};
    for (int c = 0; c < kColumns; ++c) problems_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  // The text takes the room the others leave.
  for (int c = 0; c < kText; ++c) problems_->resizeColumnToContents(c);

  QStringList period_labels;
  // The labels and both series grow in step, one entry per period, so index i of each refers to
  // the same period. A period that is not a number is labelled none, and a missing total plots as
  // 0.
  BarChart::Series debit{tr("Debit"), kDebit, {}}, credit{tr("Credit"), kCredit, {}};
  for (const QJsonValue& v : report.value(QStringLiteral("vouchers_by_period")).toArray()) {
    const QJsonObject p = v.toObject();
    const QJsonValue number = p.value(QStringLiteral("period"));
    period_labels << (number.isDouble() ? QString::number(number.toInteger()) : tr("none"));
    debit.values << Total(p.value(QStringLiteral("debit_total")));
    credit.values << Total(p.value(QStringLiteral("credit_total")));
  }
  periods_->SetData(period_labels, {debit, credit});

  QStringList category_labels;
  BarChart::Series balance{tr("Opening balance"), kBalance, {}};
  for (const QJsonValue& v : report.value(QStringLiteral("opening_balances_by_category")).toArray()) {
    const QJsonObject c = v.toObject();
    const QString name = c.value(QStringLiteral("category")).toString();
    // An empty or missing category name is labelled (none).
    category_labels << (name.isEmpty() ? tr("(none)") : name);
    balance.values << Total(c.value(QStringLiteral("total")));
  }
  categories_->SetData(category_labels, {balance});

  const qint64 errors = report.value(QStringLiteral("errors")).toInteger();
  const qint64 warnings = report.value(QStringLiteral("warnings")).toInteger();
  // Amounts use the system locale with two decimals, so a debit of 1234.5 shows as 1,234.50 under
  // an English locale. Missing counts read as 0.
  summary_->setText(
      tr("Check of the files: %1 vouchers, debit %2, credit %3; %4 errors, %5 warnings.")
          .arg(report.value(QStringLiteral("vouchers")).toInteger())
          .arg(QLocale::system().toString(Total(report.value(QStringLiteral("debit_total"))), 'f', 2),
               QLocale::system().toString(Total(report.value(QStringLiteral("credit_total"))), 'f', 2))
          .arg(errors)
          .arg(warnings));
}

}  // namespace qrv

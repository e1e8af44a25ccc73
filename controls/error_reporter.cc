/*
 * Holds one replaceable reporter, set on first use to a modal critical box; ReportError forwards
 * to whichever reporter is installed.
 */
#include "controls/error_reporter.h"

#include <QMessageBox>
#include <QWidget>
#include <utility>

namespace qrv {
namespace {

void ShowDialog(QWidget* source, const QString& text) {
  // The box is parented to the source's top-level window; a null source gives it no parent.
  QMessageBox::critical(source != nullptr ? source->window() : nullptr, QStringLiteral("Error"), text,
                        QMessageBox::Ok);
}

ErrorReporter& Installed() {
  static ErrorReporter reporter = ShowDialog;
  return reporter;
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
  if (!reporter) reporter = ShowDialog;
  return std::exchange(Installed(), std::move(reporter));
}

void ReportError(QWidget* source, const QString& text) { Installed()(source, text); }

}  // namespace qrv

// The one way the client controls show an error dialog. By default a modal
// QMessageBox with one OK button; tests and hosts without a user replace it
// (SetErrorReporter) so that no window blocks.
//
// GUI thread only.
#ifndef QRV_CONTROLS_ERROR_REPORTER_H_
#define QRV_CONTROLS_ERROR_REPORTER_H_

#include <QString>
#include <functional>

class QWidget;

namespace qrv {

// Shows `text` for the control `source` (may be null).
using ErrorReporter = std::function<void(QWidget* source, const QString& text)>;

// Installs `reporter` (an empty function restores the dialog) and returns the
// one it replaces.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Shows `text` through the installed reporter.
void ReportError(QWidget* source, const QString& text);

}  // namespace qrv

#endif  // QRV_CONTROLS_ERROR_REPORTER_H_

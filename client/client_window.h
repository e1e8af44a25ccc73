// The desktop client's main window: the job parameters of one export (taken
// from a queue entry, or those last run on this installation), a selection
// panel for the voucher-date condition (range or list, switched by its check
// box), a Run button, and the run as it goes and as it ended.
//
// Run starts the export as a child process of the host (export_run.h), so
// the window stays responsive and a fault of the plug-in cannot take it
// down: a bar, the file being written and its rows of total show the
// progress, Cancel ends the child (the output directory keeps its previous
// complete set), and closing the window during a run asks first. After a
// run that succeeded the window lists the four files and shows the
// validator's report of them (validation_view.h); after a failed or
// cancelled one, the host's standard-error lines.
//
// The window answers the panels' look-up requests with a look-up window of
// the voucher dates found in the company's ledger and puts the chosen value
// into the control that asked. The window is a base form (TQVForm): its
// captions, labels and the panel are converted once, at the end of the
// constructor, to the screen code page of the client profile. GUI thread only.
#ifndef QRV_CLIENT_CLIENT_WINDOW_H_
#define QRV_CLIENT_CLIENT_WINDOW_H_

#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "client/export_run.h"
#include "codepage/ui/qv_form.h"
#include "platform/variant.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qrv {

class TSelectPanel;
class ValidationView;

class ClientWindow : public TQVForm {
  Q_OBJECT

 public:
  // `entry`: the parameter array of a queue entry (see host/entry_file.h);
  // the parameters last run on this installation are offered instead when
  // there are any. Its job array's voucher-date condition fills the panel.
  // `host`: the qrvbatch program; `plugin`: the batch plug-in it runs
  // (empty: its default). Raises qrv::Exception when the form's converter
  // cannot be created (language library missing).
  ClientWindow(const Variant& entry, std::string host, std::string plugin, QWidget* parent = nullptr);
  ~ClientWindow() override;

  TSelectPanel* DatePanel() const { return date_panel_; }
  QPushButton* RunButton() const { return run_button_; }
  QPushButton* CancelButton() const { return cancel_button_; }
  QProgressBar* ProgressBar() const { return progress_; }
  QLabel* FileLabel() const { return file_label_; }
  QLabel* RowsLabel() const { return rows_label_; }
  QLabel* StateLabel() const { return state_label_; }
  QPlainTextEdit* Outcome() const { return outcome_; }
  ValidationView* Validation() const { return validation_; }
  bool Running() const;
  // The parameter array the Run button hands to the host.
  Variant Parameters() const;

  // How the look-up window is shown: (title, values, current) -> chosen
  // value, empty when cancelled. Tests replace the modal window.
  std::function<QString(const QString& title, const QStringList& values, const QString& current)> Chooser;

 public Q_SLOTS:
  // Starts the export; false when it cannot start (the window says why).
  bool Run();
  // Ends a running export with SIGTERM.
  void Cancel();

 Q_SIGNALS:
  // A run ended; after success the validator's report follows.
  void runFinished(qrv::ExportRun::Outcome outcome);
  // The validator's report of the files is shown (or why it is not).
  void validationShown();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AnswerLookup(QWidget* control);
  QLineEdit* AddField(QFormLayout* form, const QString& label, const Variant& value);
  QString OutputDirectory() const;
  // The text of the field of job-array element `job_index`.
  QString JobText(int job_index) const;
  void ShowProgress(const ProgressUpdate& update);
  void RunEnded(ExportRun::Outcome outcome);
  void StartValidation();
  void ValidationEnded(int exit_code, QProcess::ExitStatus status);
  void SetRunning(bool running);

  Variant entry_;
  std::string host_, plugin_;
  std::vector<QLineEdit*> fields_;  // in the order of Parameters()
  TSelectPanel* date_panel_;
  QPushButton* run_button_;
  QPushButton* cancel_button_;
  QProgressBar* progress_;
  QLabel* file_label_;
  QLabel* rows_label_;
  QLabel* state_label_;
  QPlainTextEdit* outcome_;
  ValidationView* validation_;
  QPointer<ExportRun> run_;
  QProcess* validator_;
  bool close_after_run_ = false;
};

}  // namespace qrv

#endif  // QRV_CLIENT_CLIENT_WINDOW_H_

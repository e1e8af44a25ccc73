// The desktop client's main window: the job parameters of one export (taken
// from a queue entry), a selection panel for the voucher-date condition
// (range or list, switched by its check box), a Run button that runs the
// export through the plug-in, and the outcome: result and message texts and
// where the interface files are.
//
// The window answers the panels' look-up requests with a look-up window of
// the voucher dates found in the company's ledger and puts the chosen value
// into the control that asked. The window is a base form (TQVForm): its
// captions, labels and the panel are converted once, at the end of the
// constructor, to the screen code page of the client profile. GUI thread only.
#ifndef QRV_CLIENT_CLIENT_WINDOW_H_
#define QRV_CLIENT_CLIENT_WINDOW_H_

#include <QStringList>
#include <QWidget>

#include "codepage/ui/qv_form.h"
#include <functional>
#include <string>
#include <vector>

#include "host/plugin_runner.h"
#include "platform/variant.h"

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qrv {

class TSelectPanel;

class ClientWindow : public TQVForm {
  Q_OBJECT

 public:
  // `entry`: the parameter array of a queue entry (see host/entry_file.h);
  // its job array's voucher-date condition fills the panel. `plugin`: the
  // batch plug-in to run. Raises qrv::Exception when the form's converter
  // cannot be created (language library missing).
  ClientWindow(const Variant& entry, std::string plugin, QWidget* parent = nullptr);

  TSelectPanel* DatePanel() const { return date_panel_; }
  QPushButton* RunButton() const { return run_button_; }
  QPlainTextEdit* Outcome() const { return outcome_; }
  // The parameter array the Run button hands to the plug-in.
  Variant Parameters() const;
  // Runs the export and shows its outcome.
  RunOutcome Run();

  // How the look-up window is shown: (title, values, current) -> chosen
  // value, empty when cancelled. Tests replace the modal window.
  std::function<QString(const QString& title, const QStringList& values, const QString& current)> Chooser;

 protected:
  bool event(QEvent* event) override;

 private:
  void AnswerLookup(QWidget* control);
  QLineEdit* AddField(QFormLayout* form, const QString& label, const Variant& value);
  QString OutputDirectory() const;
  // The text of the field of job-array element `job_index`.
  QString JobText(int job_index) const;

  Variant entry_;
  std::string plugin_;
  std::vector<QLineEdit*> fields_;  // in the order of Parameters()
  TSelectPanel* date_panel_;
  QPushButton* run_button_;
  QPlainTextEdit* outcome_;
};

}  // namespace qrv

#endif  // QRV_CLIENT_CLIENT_WINDOW_H_

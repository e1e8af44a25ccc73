/*
 * Shows an export job's parameters as editable fields, with a voucher-date panel, progress and
 * results, and runs the export through ExportRun. The constructor spreads the entry array, and the
 * job array at its element 3, over fields_: the kEntryFields first, then the kJobFields.
 * Parameters and JobText depend on that order to read the fields back. Run remembers the
 * parameters and starts an ExportRun whose progressed and finished signals drive ShowProgress and
 * RunEnded. After a success, a validator process is started and its JSON output is shown by
 * ValidationEnded. Closing during a run asks first, cancels, and the window closes when RunEnded
 * sees close_after_run_.
 */
#include "client/client_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "client/condition_value.h"
#include "client/lookup_window.h"
#include "client/remembered_parameters.h"
#include "client/validation_view.h"
#include "client/voucher_dates.h"
#include "codepage/ui/widgets/button.h"
#include "codepage/ui/widgets/group_box.h"
#include "codepage/ui/widgets/label.h"
#include "controls/lookup_request.h"
#include "controls/select_panel.h"
#include "profile/quintor_ini.h"

namespace qrv {
namespace {

// Element i of a one-dimensional array, Empty when out of range.
Variant ElementOf(const Variant& array, int i) {
  // Non-arrays give Empty too, so chained lookups through missing elements end in Empty instead of
  // reaching At.
  if (!array.IsArray() || i < array.LowBound() || i > array.HighBound()) return Variant();
  return array.At(i);
}

// An array yields empty text, so a nested value never shows up as field text.
QString TextOf(const Variant& v) { return QString::fromStdString(v.IsArray() ? std::string() : v.ToText()); }

// Indexes of the job array that the window shows as fields, with labels.
struct JobField {
  int index;
  const char* label;
};
// Job indexes 0, 8 and 10 are absent: 8 is the condition held by the date panel, and Parameters
// copies 0 and 10 unchanged from entry_. The order here fixes the position of each edit in
// fields_.
constexpr JobField kJobFields[] = {{1, "说明文件 Description file"}, {2, "单位代码 Organisation code"},
                                   {3, "软件版本 Software version"}, {4, "科目文件 Account file"},
                                   {5, "余额文件 Balance file"},     {6, "会计年度 Year"},
                                   {7, "凭证文件 Voucher file"},     {9, "日志 Log switch (Y/N)"}};
constexpr int kConditionIndex = 8;
struct EntryField {
  int index;
  const char* label;
};
// Index 3 is absent because entry element 3 is the job array, not a text field.
constexpr EntryField kEntryFields[] = {{0, "队列 Queue"},
                                       {1, "公司 Company"},
                                       {2, "用户 User"},
                                       {4, "数据库 Database"},
                                       {5, "日志后缀 Log suffix"}};

}  // namespace

ClientWindow::ClientWindow(const Variant& entry, std::string host, std::string plugin, QWidget* parent)
    : TQVForm(parent),
      entry_(RememberedParameters(CurrentInstallation(), entry)),
      host_(std::move(host)),
      plugin_(std::move(plugin)) {
  setWindowTitle(QStringLiteral("QRV 总帐导出 General ledger export"));
  // AnswerLookup always goes through Chooser, so the dialog is reached only via this callable.
  Chooser = [this](const QString& title, const QStringList& values, const QString& current) {
    return LookupWindow::Choose(this, title, values, current);
  };

  auto* parameters = Own<TGroupBox>(QStringLiteral("作业参数 Job parameters"), this);
  auto* form = new QFormLayout(parameters);
  // The entry fields must be added before the job fields, because Parameters and JobText index
  // fields_ by that order.
  for (const EntryField& f : kEntryFields)
    AddField(form, QString::fromUtf8(f.label), ElementOf(entry_, f.index));
  Variant job = ElementOf(entry_, 3);
  for (const JobField& f : kJobFields) AddField(form, QString::fromUtf8(f.label), ElementOf(job, f.index));

  // The panel keeps its own pixel layout: it sits in a holder without a layout.
  auto* holder = new QWidget(this);
  date_panel_ = Own<TSelectPanel>(holder, this);
  date_panel_->setTitle(QStringLiteral("传票日期 Voucher date"));
  date_panel_->SetHintWord(QStringLiteral("区间 Range"));
  date_panel_->SetStyle(TSelectPanel::sp_UserChoice);
  date_panel_->resize(380, 120);
  date_panel_->SetBeginWords({QStringLiteral("起"), QStringLiteral("起")});
  date_panel_->SetFinalWords({QStringLiteral("止"), QStringLiteral("止")});
  date_panel_->SetColumnCaptions({QStringLiteral("日期 Date")});
  date_panel_->SetCheckDuplicate(TSelectPanel::cd_CheckCase);
  // The holder has no layout, so without this minimum size the outer layout could shrink it below
  // the panel.
  holder->setMinimumSize(date_panel_->size());

  // The condition is either a list whose first element is a mark, or a plain value, or a range.
  Variant condition = ElementOf(job, kConditionIndex);
  std::string mark = ElementOf(condition, 0).IsArray() ? std::string() : ElementOf(condition, 0).ToText();
  // With the first mark, elements 1..HighBound become list rows and free entry of a range is
  // switched off.
  if (condition.IsArray() && mark == "\x05") {
    QList<QStringList> rows;
    rows.reserve(condition.HighBound());
    for (int i = 1; i <= condition.HighBound(); ++i) {
      Variant item = condition.At(i);
      // A row item may itself be an array, and then only its element 0 is shown.
      rows.append({TextOf(item.IsArray() ? ElementOf(item, 0) : item)});
    }
    date_panel_->SetItems(rows);
    date_panel_->SetUserChoice(false);
  } else {
    // With the second mark the range starts at element 1, otherwise at 0. For a non-array
    // condition, the begin edit gets the value itself and the end edit gets empty text from
    // ElementOf.
    int first = condition.IsArray() && mark == "\x04" ? 1 : 0;
    date_panel_->BeginEdit()->setText(TextOf(condition.IsArray() ? ElementOf(condition, first) : condition));
    date_panel_->EndEdit()->setText(TextOf(ElementOf(condition, first + 1)));
    date_panel_->SetUserChoice(true);
  }

  run_button_ = Own<TButton>(QStringLiteral("执行 Run"), this);
  connect(run_button_, &QPushButton::clicked, this, &ClientWindow::Run);
  cancel_button_ = Own<TButton>(QStringLiteral("取消 Cancel"), this);
  cancel_button_->setEnabled(false);
  connect(cancel_button_, &QPushButton::clicked, this, &ClientWindow::Cancel);

  // The run as it goes: a bar, the file being written, its rows of total.
  auto* progress_box = Own<TGroupBox>(QStringLiteral("进度 Progress"), this);
  progress_ = new QProgressBar(progress_box);
  // A range of 0..1 at value 0 shows an idle, empty bar. A range of 0..0 (set in Run) would show a
  // busy bar instead.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  file_label_ = new QLabel(progress_box);
  rows_label_ = new QLabel(progress_box);
  state_label_ = new QLabel(QStringLiteral("Press Run to export the ledger."), progress_box);
  state_label_->setWordWrap(true);
  auto* progress_row = new QHBoxLayout;
  progress_row->addWidget(progress_, 1);
  progress_row->addWidget(file_label_);
  progress_row->addWidget(rows_label_);
  progress_row->addWidget(cancel_button_);
  auto* progress_layout = new QVBoxLayout(progress_box);
  progress_layout->addLayout(progress_row);
  progress_layout->addWidget(state_label_);

  outcome_ = new QPlainTextEdit(this);
  outcome_->setReadOnly(true);
  outcome_->setMaximumHeight(130);
  validation_ = new ValidationView(this);
  validator_ = new QProcess(this);
  connect(validator_, &QProcess::finished, this, &ClientWindow::ValidationEnded);

  auto* top = new QHBoxLayout;
  top->addWidget(parameters, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(holder);
  right->addStretch(1);
  right->addWidget(run_button_);
  top->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(progress_box);
  layout->addWidget(Own<TLabel>(QStringLiteral("结果 Outcome"), this));
  layout->addWidget(outcome_);
  layout->addWidget(Own<TLabel>(QStringLiteral("文件检查 Check of the files"), this));
  layout->addWidget(validation_, 1);
  resize(1000, 960);
  ConvertOnce();
}

ClientWindow::~ClientWindow() {
  // The children go first: a run still going is ended (export_run.h), and
  // the validator with it.
  delete run_;
  // Signals are blocked so that ValidationEnded does not run on a window that is being destroyed.
  // The wait is bounded at five seconds.
  if (validator_->state() != QProcess::NotRunning) {
    validator_->blockSignals(true);
    validator_->kill();
    validator_->waitForFinished(5000);
  }
}

QLineEdit* ClientWindow::AddField(QFormLayout* form, const QString& label, const Variant& value) {
  auto* edit = new QLineEdit(TextOf(value), this);  // data: never converted
  form->addRow(Own<TLabel>(label, this), edit);
  fields_.push_back(edit);
  return edit;
}

// Rebuilds the entry as a 6-element array whose element 3 is an 11-element job array. Edited texts
// come from fields_ and the condition from the date panel. Unlisted slots stay default Variants,
// except job elements 0 and 10, which are copied from entry_. For example, fields_[5] is the first
// job field and goes to job index 1, the description file.
Variant ClientWindow::Parameters() const {
  auto text = [](QLineEdit* e) { return Variant(e->text().toStdString()); };
  // fields_: the entry fields (queue, company, user, database, suffix), then the job fields.
  const size_t entry_count = std::size(kEntryFields);
  Variant job = ElementOf(entry_, 3);
  std::vector<Variant> job_items(11);
  job_items[0] = ElementOf(job, 0);
  for (size_t i = 0; i < std::size(kJobFields); ++i)
    job_items[kJobFields[i].index] = text(fields_[entry_count + i]);
  job_items[kConditionIndex] = PanelCondition(*date_panel_);
  job_items[10] = ElementOf(job, 10);
  std::vector<Variant> items(6);
  for (size_t i = 0; i < entry_count; ++i) items[kEntryFields[i].index] = text(fields_[i]);
  items[3] = Variant::ArrayOf(std::move(job_items));
  return Variant::ArrayOf(std::move(items));
}

QString ClientWindow::JobText(int job_index) const {
  for (size_t i = 0; i < std::size(kJobFields); ++i) {
    // Returns the edited text, not the value in entry_. Indexes without a field (0, 8, 10) give an
    // empty string.
    if (kJobFields[i].index == job_index) return fields_[std::size(kEntryFields) + i]->text();
  }
  return QString();
}

QString ClientWindow::OutputDirectory() const {
  TQuintorIniS ini;
  // An empty result means "not known", and both callers test for it.
  if (ini.ServerPath.empty()) return QString();
  // No separator is inserted after ServerPath. For example, "/srv/" with user "abc" gives
  // "/srv/S_DATA/abc/", and fields_[2] is the user field.
  return QString::fromStdString(ini.ServerPath) + QStringLiteral("S_DATA/") + fields_[2]->text() +
         QLatin1Char('/');
}

bool ClientWindow::Running() const { return run_ != nullptr && run_->Running(); }

bool ClientWindow::Run() {
  // Returns false both while a run is going and when Start fails.
  if (Running()) return false;
  const Variant params = Parameters();
  // Remembered before the start, so the edits are kept even if the run fails to start.
  RememberParameters(CurrentInstallation(), params);
  // The previous, already ended run is only dropped here; RunEnded still reads its output until
  // the next Run.
  delete run_;
  run_ = new ExportRun(QString::fromStdString(host_), QString::fromStdString(plugin_), this);
  connect(run_, &ExportRun::progressed, this, &ClientWindow::ShowProgress);
  connect(run_, &ExportRun::finished, this, &ClientWindow::RunEnded);
  outcome_->clear();
  validation_->Clear();
  file_label_->clear();
  rows_label_->clear();
  progress_->setRange(0, 0);  // busy until the first numbers come
  // On failure SetRunning is not called, so the Run button stays enabled for another try.
  if (!run_->Start(params)) {
    progress_->setRange(0, 1);
    state_label_->setText(QStringLiteral("The export did not start."));
    outcome_->setPlainText(run_->ErrorText());
    return false;
  }
  state_label_->setText(QStringLiteral("Exporting..."));
  SetRunning(true);
  return true;
}

void ClientWindow::Cancel() {
  if (!Running()) return;
  state_label_->setText(QStringLiteral("Cancelling..."));
  // Disabled at once so repeated clicks do not cancel again. The Run button stays off until
  // RunEnded.
  cancel_button_->setEnabled(false);
  run_->Cancel();
}

void ClientWindow::SetRunning(bool running) {
  run_button_->setEnabled(!running);
  cancel_button_->setEnabled(running);
}

void ClientWindow::ShowProgress(const ProgressUpdate& update) {
  if (!update.file.isEmpty()) file_label_->setText(update.file);
  if (update.rows_total > 0) {
    // The bar counts in thousands where the rows would not fit its int range.
    const qint64 scale = update.rows_total > 1000000000 ? 1000 : 1;
    progress_->setRange(0, static_cast<int>(update.rows_total / scale));
    progress_->setValue(static_cast<int>(std::min(update.rows_done, update.rows_total) / scale));
    rows_label_->setText(QStringLiteral("%L1 of %L2 rows").arg(update.rows_done).arg(update.rows_total));
  } else if (update.rows_done >= 0) {
    rows_label_->setText(QStringLiteral("%L1 rows").arg(update.rows_done));
  } else if (update.phase == QLatin1String("file")) {
    progress_->setRange(0, 0);
    rows_label_->clear();
  }
}

void ClientWindow::RunEnded(ExportRun::Outcome outcome) {
  SetRunning(false);
  // run_ is still alive here; it is deleted only by the next Run or the destructor.
  const QString stdout_text = run_->StandardOutput().trimmed();
  const QString causes = run_->ErrorLines().join(QLatin1Char('\n'));
  if (outcome == ExportRun::Outcome::kSucceeded) {
    progress_->setRange(0, 1);
    progress_->setValue(1);
    state_label_->setText(QStringLiteral("The export succeeded."));
    QString text = stdout_text + QLatin1Char('\n');
    // The files of a failed run are those of an earlier one: named only after success.
    if (const QString dir = OutputDirectory(); !dir.isEmpty()) {
      text += QStringLiteral("Interface files in ") + dir + ":\n";
      // These job indexes are the description, account, balance and voucher files, each checked
      // for existence and size.
      for (int index : {1, 4, 5, 7}) {
        const QString name = JobText(index);
        const QFileInfo file(dir + name);
        text += QStringLiteral("  ") + name +
                (file.exists() ? QStringLiteral("  (%L1 bytes)").arg(file.size())
                               : QStringLiteral("  (missing)")) +
                "\n";
      }
    }
    outcome_->setPlainText(text);
    StartValidation();
  } else {
    // The bar stays where the run stopped; a busy bar stops.
    if (progress_->maximum() == 0) progress_->setRange(0, 1);
    if (outcome == ExportRun::Outcome::kCancelled) {
      state_label_->setText(
          QStringLiteral("The export was cancelled: the output directory keeps its previous complete set."));
    } else {
      state_label_->setText(QStringLiteral("The export failed (exit status %1).").arg(run_->ExitCode()));
    }
    QString text = causes;
    if (text.isEmpty()) {
      text = outcome == ExportRun::Outcome::kCancelled
                 ? QStringLiteral("qrvbatch was ended by SIGTERM and wrote nothing on standard error.")
                 : QStringLiteral("qrvbatch wrote nothing on standard error.");
    }
    if (!stdout_text.isEmpty()) text += QLatin1Char('\n') + stdout_text;
    outcome_->setPlainText(text);
    validation_->Clear(QStringLiteral("No check: the export did not complete."));
  }
  Q_EMIT runFinished(outcome);
  // close_after_run_ is set only by closeEvent. close now succeeds because Running is false.
  if (close_after_run_) close();
}

void ClientWindow::StartValidation() {
  const QString dir = OutputDirectory();
  if (dir.isEmpty()) {
    validation_->Clear(QStringLiteral("No check: the output directory is not known."));
    Q_EMIT validationShown();
    return;
  }
  validation_->Clear(QStringLiteral("Checking the files..."));
  TQuintorIniS ini;
  // Only an ini value of exactly "950" selects 950; any other value, including empty, gives 936.
  const QString code_page = ini.DBCodePage == "950" ? QStringLiteral("950") : QStringLiteral("936");
  // host_ is run as the validator program, with the directory and the code page as arguments.
  validator_->start(QString::fromStdString(host_), {QStringLiteral("validate"), dir, QStringLiteral("--json"),
                                                    QStringLiteral("--code-page"), code_page});
}

// The exit code and status are ignored: the outcome depends only on whether standard output parses
// as a JSON object.
void ClientWindow::ValidationEnded(int /*exit_code*/, QProcess::ExitStatus /*status*/) {
  const QByteArray out = validator_->readAllStandardOutput();
  const QJsonDocument doc = QJsonDocument::fromJson(out);
  if (doc.isObject()) {
    validation_->Show(doc.object());
  } else {
    validation_->Clear(QStringLiteral("The files cannot be checked: ") +
                       QString::fromUtf8(validator_->readAllStandardError()).trimmed());
  }
  Q_EMIT validationShown();
}

void ClientWindow::closeEvent(QCloseEvent* event) {
  if (!Running()) {
    TQVForm::closeEvent(event);
    return;
  }
  // The close is refused while running; the window closes later from RunEnded if cancellation is
  // chosen.
  event->ignore();
  // A second close request during cancellation is ignored without asking again.
  if (close_after_run_) return;  // already cancelling
  const auto answer =
      QMessageBox::question(this, windowTitle(),
                            QStringLiteral("An export is running. Cancel it and close the window?\n"
                                           "The output directory keeps its previous complete set."),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  // The run may end while the question is open. In that case Yes just calls close again, which now
  // passes.
  if (answer != QMessageBox::Yes || !Running()) {
    if (answer == QMessageBox::Yes) close();
    return;
  }
  close_after_run_ = true;
  Cancel();
}

bool ClientWindow::event(QEvent* event) {
  // Lookup requests are consumed here and never reach TQVForm.
  if (event->type() == LookupRequestEvent::kType) {
    AnswerLookup(static_cast<LookupRequestEvent*>(event)->Control());
    return true;
  }
  return TQVForm::event(event);
}

// Dates are read again on every request. A read error goes to the outcome box and nothing is
// chosen.
void ClientWindow::AnswerLookup(QWidget* control) {
  if (control == nullptr) return;
  QStringList dates;
  try {
    for (const std::string& d : ReadVoucherDates(fields_[3]->text().toStdString()))
      dates.append(QString::fromStdString(d));
  } catch (const std::exception& e) {
    outcome_->setPlainText(QStringLiteral("The voucher dates cannot be read: ") +
                           QString::fromUtf8(e.what()));
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(control);
  // The current text is offered as the preselection only when the control is a line edit.
  QString chosen =
      Chooser(QStringLiteral("传票日期 Voucher dates"), dates, edit != nullptr ? edit->text() : QString());
  // An empty choice leaves the control unchanged.
  if (chosen.isEmpty()) return;
  if (edit != nullptr) {
    edit->setText(chosen);
  } else if (control == date_panel_->ListView()) {
    date_panel_->AddItem({chosen});
    date_panel_->SetCheckDuplicate(date_panel_->CheckDuplicate());
  }
}

}  // namespace qrv

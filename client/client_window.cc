#include "client/client_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "client/condition_value.h"
#include "client/lookup_window.h"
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
  if (!array.IsArray() || i < array.LowBound() || i > array.HighBound()) return Variant();
  return array.At(i);
}

QString TextOf(const Variant& v) { return QString::fromStdString(v.IsArray() ? std::string() : v.ToText()); }

// Indexes of the job array that the window shows as fields, with labels.
struct JobField {
  int index;
  const char* label;
};
constexpr JobField kJobFields[] = {{1, "说明文件 Description file"}, {2, "单位代码 Organisation code"},
                                   {3, "软件版本 Software version"}, {4, "科目文件 Account file"},
                                   {5, "余额文件 Balance file"},     {6, "会计年度 Year"},
                                   {7, "凭证文件 Voucher file"},     {9, "日志 Log switch (Y/N)"}};
constexpr int kConditionIndex = 8;
struct EntryField {
  int index;
  const char* label;
};
constexpr EntryField kEntryFields[] = {{0, "队列 Queue"},
                                       {1, "公司 Company"},
                                       {2, "用户 User"},
                                       {4, "数据库 Database"},
                                       {5, "日志后缀 Log suffix"}};

}  // namespace

ClientWindow::ClientWindow(const Variant& entry, std::string plugin, QWidget* parent)
    : TQVForm(parent), entry_(entry), plugin_(std::move(plugin)) {
  setWindowTitle(QStringLiteral("QRV 总帐导出 General ledger export"));
  Chooser = [this](const QString& title, const QStringList& values, const QString& current) {
    return LookupWindow::Choose(this, title, values, current);
  };

  auto* parameters = Own<TGroupBox>(QStringLiteral("作业参数 Job parameters"), this);
  auto* form = new QFormLayout(parameters);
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
  holder->setMinimumSize(date_panel_->size());

  Variant condition = ElementOf(job, kConditionIndex);
  std::string mark = ElementOf(condition, 0).IsArray() ? std::string() : ElementOf(condition, 0).ToText();
  if (condition.IsArray() && mark == "\x05") {
    QList<QStringList> rows;
    rows.reserve(condition.HighBound());
    for (int i = 1; i <= condition.HighBound(); ++i) {
      Variant item = condition.At(i);
      rows.append({TextOf(item.IsArray() ? ElementOf(item, 0) : item)});
    }
    date_panel_->SetItems(rows);
    date_panel_->SetUserChoice(false);
  } else {
    int first = condition.IsArray() && mark == "\x04" ? 1 : 0;
    date_panel_->BeginEdit()->setText(TextOf(condition.IsArray() ? ElementOf(condition, first) : condition));
    date_panel_->EndEdit()->setText(TextOf(ElementOf(condition, first + 1)));
    date_panel_->SetUserChoice(true);
  }

  run_button_ = Own<TButton>(QStringLiteral("执行 Run"), this);
  connect(run_button_, &QPushButton::clicked, this, [this] { Run(); });
  outcome_ = new QPlainTextEdit(this);
  outcome_->setReadOnly(true);
  outcome_->setPlaceholderText(QStringLiteral("Press Run to export the ledger."));

  auto* top = new QHBoxLayout;
  top->addWidget(parameters, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(holder);
  right->addStretch(1);
  right->addWidget(run_button_);
  top->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Own<TLabel>(QStringLiteral("结果 Outcome"), this));
  layout->addWidget(outcome_, 1);
  resize(760, 700);
  ConvertOnce();
}

QLineEdit* ClientWindow::AddField(QFormLayout* form, const QString& label, const Variant& value) {
  auto* edit = new QLineEdit(TextOf(value), this);  // data: never converted
  form->addRow(Own<TLabel>(label, this), edit);
  fields_.push_back(edit);
  return edit;
}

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
    if (kJobFields[i].index == job_index) return fields_[std::size(kEntryFields) + i]->text();
  }
  return QString();
}

QString ClientWindow::OutputDirectory() const {
  TQuintorIniS ini;
  if (ini.ServerPath.empty()) return QString();
  return QString::fromStdString(ini.ServerPath) + QStringLiteral("S_DATA/") + fields_[2]->text() +
         QLatin1Char('/');
}

RunOutcome ClientWindow::Run() {
  outcome_->setPlainText(QStringLiteral("Running the export..."));
  run_button_->setEnabled(false);
  QCoreApplication::processEvents();
  // The plug-in shows its progress in its window while the export runs; it
  // falls back to no window by itself when the UI library cannot be loaded.
  setenv("QRV_PROGRESS", "window", 1);
  RunOutcome outcome = RunPlugin(plugin_, Parameters());
  run_button_->setEnabled(true);
  QString text;
  if (!outcome.loaded) {
    text = QStringLiteral("The export did not run: ") + QString::fromStdString(outcome.load_error);
  } else {
    bool ok = ExitStatus(outcome) == 0;
    text += ok ? QStringLiteral("The export succeeded.\n") : QStringLiteral("The export failed.\n");
    if (outcome.raised)
      text += QStringLiteral("The job raised: ") + QString::fromStdString(outcome.error) + "\n";
    text += QStringLiteral("Result:  ") + QString::fromStdString(outcome.result_text) + "\n";
    text += QStringLiteral("Message: ") + QString::fromStdString(outcome.message_text) + "\n";
    // The files of a failed run are those of an earlier one: named only after success.
    QString dir = ok ? OutputDirectory() : QString();
    if (!dir.isEmpty()) {
      text += QStringLiteral("Interface files in ") + dir + ":\n";
      for (int index : {1, 4, 5, 7}) {
        QString name = JobText(index);
        QFileInfo file(dir + name);
        text += QStringLiteral("  ") + name +
                (file.exists() ? QStringLiteral("  (%1 bytes)").arg(file.size())
                               : QStringLiteral("  (missing)")) +
                "\n";
      }
    }
  }
  outcome_->setPlainText(text);
  return outcome;
}

bool ClientWindow::event(QEvent* event) {
  if (event->type() == LookupRequestEvent::kType) {
    AnswerLookup(static_cast<LookupRequestEvent*>(event)->Control());
    return true;
  }
  return TQVForm::event(event);
}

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
  QString chosen =
      Chooser(QStringLiteral("传票日期 Voucher dates"), dates, edit != nullptr ? edit->text() : QString());
  if (chosen.isEmpty()) return;
  if (edit != nullptr) {
    edit->setText(chosen);
  } else if (control == date_panel_->ListView()) {
    date_panel_->AddItem({chosen});
    date_panel_->SetCheckDuplicate(date_panel_->CheckDuplicate());
  }
}

}  // namespace qrv

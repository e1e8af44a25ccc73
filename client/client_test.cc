// The desktop client on a real demo installation: the window filled from the
// queue entry, the condition built from the panel, look-up requests answered
// from the ledger, runs of the real host as a child process (the same four
// files as the host writes by itself; progress, Cancel and closing during a
// long export; the validator's report as table and charts), and the
// parameters offered again by a new window.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <set>

#include "client/bar_chart.h"
#include "client/client_window.h"
#include "client/condition_value.h"
#include "client/lookup_window.h"
#include "client/validation_view.h"
#include "controls/select_panel.h"
#include "demo/installation.h"
#include "demo/synthetic_ledger.h"
#include "gtest/gtest.h"
#include "host/entry_file.h"
#include "tests/support/qt/widget_test.h"
#include "tests/support/xvfb_server.h"

namespace qrv {
namespace {

using testing::SaveScreenshot;
using testing::ShowActive;

std::string BuildDir() {
  const char* build = std::getenv("QRV_BUILD_DIR");
  return build != nullptr ? build : ".";
}

std::string Host() { return BuildDir() + "/bin/qrvbatch"; }

// The client's settings go to a configuration directory of this test
// program's own (a user's normal XDG setting), set before the first use.
[[maybe_unused]] const bool kOwnSettings = [] {
  static QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  return true;
}();

// Runs the window's export and waits for its end (and, after success, for
// the check of its files).
ExportRun::Outcome RunAndWait(ClientWindow& window) {
  QSignalSpy ended(&window, &ClientWindow::runFinished);
  QSignalSpy checked(&window, &ClientWindow::validationShown);
  if (!window.Run()) return ExportRun::Outcome::kNotStarted;
  if (!ended.wait(600000)) return ExportRun::Outcome::kNotStarted;
  const auto outcome = ended.first().first().value<ExportRun::Outcome>();
  if (outcome == ExportRun::Outcome::kSucceeded && checked.isEmpty()) checked.wait(120000);
  return outcome;
}

// Clicks `button` of the message box that comes up next.
void AnswerNextQuestion(QMessageBox::StandardButton button) {
  QTimer::singleShot(0, [button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
  });
}

// One demo installation in a temporary directory, with QRV_REGISTRY set.
class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    InstallationOptions options;
    options.dir = dir_.path().toStdString() + "/demo";
    options.lib_dir = QDir(QString::fromStdString(BuildDir() + "/lib")).absolutePath().toStdString();
    Shape(options);
    paths_ = CreateInstallation(options);
    setenv("QRV_REGISTRY", paths_.registry_file.c_str(), 1);
    entry_ = ReadEntryFile(paths_.entry_file);
  }
  void TearDown() override { unsetenv("QRV_REGISTRY"); }
  // Changes the installation's options (its ledger) before it is made.
  virtual void Shape(InstallationOptions& /*options*/) {}

  // A client profile beside the server's whose screen code page is 950.
  void MakeBig5Screen() {
    QFile registry(QString::fromStdString(paths_.registry_file));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    QByteArray text = registry.readAll();
    registry.close();
    int at = text.indexOf("\"ServerPath\"=");
    ASSERT_GE(at, 0);
    QByteArray line = text.mid(at, text.indexOf("\r\n", at) + 2 - at);
    text.replace(line, line + QByteArray(line).replace("ServerPath", "ClientPath"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write(text);
    registry.close();
    QFile profile(QString::fromStdString(paths_.server_path + "QuintorC.ini"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n");
    profile.close();
  }

  std::string Plugin() const { return BuildDir() + "/lib/GLEX07S.so"; }
  QByteArray Output(const char* name) const {
    QFile file(QString::fromStdString(paths_.output_dir + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  InstallationPaths paths_;
  Variant entry_;
};

std::string Flat(const Variant& v) {
  if (!v.IsArray()) return v.ToText();
  std::string out = "[";
  for (int i = v.LowBound(); i <= v.HighBound(); ++i) out += (i > v.LowBound() ? "," : "") + Flat(v.At(i));
  return out + "]";
}

TEST_F(Demo, WindowShowsTheEntryAndHandsItBackUnchanged) {
  ClientWindow window(entry_, Host(), Plugin());
  TSelectPanel* panel = window.DatePanel();
  EXPECT_EQ(panel->Style(), TSelectPanel::sp_UserChoice);
  EXPECT_TRUE(panel->InRangeMode());
  EXPECT_EQ(panel->BeginEdit()->text(), "20030101");
  EXPECT_EQ(panel->EndEdit()->text(), "20031231");
  EXPECT_EQ(Flat(window.Parameters()), Flat(entry_));
}

TEST_F(Demo, FormIsConvertedForABig5Screen) {
  MakeBig5Screen();
  ClientWindow window(entry_, Host(), Plugin());
  EXPECT_EQ(window.GetUIConvertMode(), 2);
  EXPECT_TRUE(window.Converted());
  EXPECT_EQ(window.DatePanel()->title(), "傳票日期 Voucher date");
  EXPECT_EQ(window.DatePanel()->HintWord(), "區間 Range");
  EXPECT_EQ(window.RunButton()->text(), "執行 Run");
  // The data stays as it is.
  EXPECT_EQ(window.DatePanel()->BeginEdit()->text(), "20030101");
  EXPECT_EQ(Flat(window.Parameters()), Flat(entry_));
  SaveScreenshot(&window, "qrvclient_big5_screen");
}

TEST_F(Demo, ListModeGivesTheListForm) {
  ClientWindow window(entry_, Host(), Plugin());
  ASSERT_TRUE(ShowActive(&window));
  TSelectPanel* panel = window.DatePanel();
  QTest::mouseClick(panel->TypeCheckBox(), Qt::LeftButton);
  EXPECT_FALSE(panel->InRangeMode());
  panel->AddItem({"20030105"});
  panel->AddItem({"20030102", "note"});
  EXPECT_EQ(Flat(PanelCondition(*panel)), "[\x05,[20030102,note],20030105]");
}

TEST_F(Demo, LookUpListsTheLedgersVoucherDates) {
  ClientWindow window(entry_, Host(), Plugin());
  ASSERT_TRUE(ShowActive(&window));
  QStringList offered;
  window.Chooser = [&](const QString&, const QStringList& values, const QString& current) {
    offered = values;
    EXPECT_EQ(current, "20030101");
    return values.value(2);
  };
  TSelectPanel* panel = window.DatePanel();
  QTest::mouseClick(panel->BeginF2(), Qt::LeftButton);
  ASSERT_GT(offered.size(), 10);
  EXPECT_TRUE(offered.first().startsWith("2003"));
  QStringList sorted = offered;
  sorted.sort();
  EXPECT_EQ(offered, sorted);
  EXPECT_EQ(panel->BeginEdit()->text(), offered[2]);

  // In list mode the chosen date becomes a row.
  panel->SetUserChoice(false);
  window.Chooser = [](const QString&, const QStringList& values, const QString&) { return values.value(5); };
  QTest::mouseClick(panel->ListF2(), Qt::LeftButton);
  ASSERT_EQ(panel->Items().size(), 1);
  EXPECT_EQ(panel->Items()[0][0], offered[5]);
  // A cancelled window changes nothing.
  window.Chooser = [](const QString&, const QStringList&, const QString&) { return QString(); };
  QTest::mouseClick(panel->ListF2(), Qt::LeftButton);
  EXPECT_EQ(panel->Items().size(), 1);
}

TEST_F(Demo, RunWritesTheSameFilesAsTheHost) {
  const char* files[] = {kDescriptionFileName, kAccountFileName, kOpeningBalanceFileName, kVoucherFileName};
  // The host with a narrower condition than the demo's.
  std::string entry_file = dir_.path().toStdString() + "/entry.json";
  {
    QFile f(QString::fromStdString(entry_file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(["0001","DEMO01","ADMIN",["","GLEX07.TXT","ORG","1.0","KMDM.TXT","NCYE.TXT","2003","PZ.TXT",)"
            R"(["\u0004","20030201","20030331"],"Y",""],"DEMO01","A"])");
  }
  QProcess host;
  host.start(QString::fromStdString(BuildDir() + "/bin/qrvbatch"),
             {"run", QString::fromStdString(entry_file)});
  ASSERT_TRUE(host.waitForFinished(120000));
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  std::vector<QByteArray> by_host;
  for (const char* f : files) by_host.push_back(Output(f));
  for (const char* f : files) QFile::remove(QString::fromStdString(paths_.output_dir + f));

  ClientWindow window(ReadEntryFile(entry_file), Host(), Plugin());
  ASSERT_TRUE(ShowActive(&window));
  EXPECT_EQ(window.DatePanel()->BeginEdit()->text(), "20030201");
  // The user types the range the other way round; leaving the panel orders it.
  TSelectPanel* panel = window.DatePanel();
  panel->BeginEdit()->setText("20030331");
  panel->EndEdit()->setText("20030201");
  panel->BeginEdit()->setFocus();
  window.RunButton()->setFocus();
  EXPECT_EQ(panel->BeginEdit()->text(), "20030201");
  EXPECT_EQ(RunAndWait(window), ExportRun::Outcome::kSucceeded)
      << window.Outcome()->toPlainText().toStdString();
  for (size_t i = 0; i < std::size(files); ++i) {
    EXPECT_FALSE(by_host[i].isEmpty()) << files[i];
    EXPECT_EQ(Output(files[i]), by_host[i]) << files[i];
  }
  QString shown = window.Outcome()->toPlainText();
  EXPECT_EQ(window.StateLabel()->text(), "The export succeeded.");
  EXPECT_TRUE(shown.contains(QString::fromStdString(paths_.output_dir))) << shown.toStdString();
  EXPECT_TRUE(shown.contains("Commits: 1 Records")) << shown.toStdString();
}

// Files are named only after a run that succeeded: after a failed run the
// directory holds an earlier run's files, which are not that run's result.
TEST_F(Demo, FailedRunListsNoFiles) {
  ClientWindow window(entry_, Host(), Plugin());
  ASSERT_EQ(RunAndWait(window), ExportRun::Outcome::kSucceeded);
  EXPECT_TRUE(window.Outcome()->toPlainText().contains("Interface files in"));
  // The description file named like the account file: the run is refused.
  QLineEdit* description = nullptr;
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
    if (edit->text() == "GLEX07.TXT") description = edit;
  }
  ASSERT_NE(description, nullptr);
  description->setText("KMDM.TXT");
  EXPECT_EQ(RunAndWait(window), ExportRun::Outcome::kFailed);
  EXPECT_EQ(window.StateLabel()->text(), "The export failed (exit status 3).");
  // The host's standard-error lines say why.
  const QString shown = window.Outcome()->toPlainText();
  EXPECT_TRUE(shown.contains("GLEX07: ")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("name the same file")) << shown.toStdString();
  EXPECT_EQ(window.Validation()->Problems()->rowCount(), 0);
  EXPECT_FALSE(shown.contains("Interface files in")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("PZ.TXT")) << shown.toStdString();
}

// A list of many dates in the entry: the window is up in about linear time
// (20,000 dates took minutes when each row was placed by a scan of the list;
// the bound is generous), with the rows in order and the condition handed
// back complete.
TEST_F(Demo, ManyDatesInTheEntryLoadQuickly) {
  const int n = 20000;
  std::vector<std::string> dates;
  for (int i = 0; i < n; ++i) dates.push_back(std::to_string(19000000 + (i * 7919) % n));
  std::string list = "[\"\\u0005\"";
  for (const std::string& d : dates) list += ",\"" + d + "\"";
  list += "]";
  const std::string entry_file = dir_.path().toStdString() + "/many.json";
  {
    QFile f(QString::fromStdString(entry_file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[\"0001\",\"DEMO01\",\"ADMIN\",[\"\",\"GLEX07.TXT\",\"ORG\",\"1.0\",\"KMDM.TXT\",\"NCYE.TXT\","
             "\"2003\",\"PZ.TXT\"," +
             list + ",\"Y\",\"\"],\"DEMO01\",\"A\"]")
                .c_str());
  }
  const QString png = QString::fromStdString(testing::ScreenshotDir() + "/qrvclient_many_dates.png");
  QDir().mkpath(QFileInfo(png).absolutePath());
  QElapsedTimer timer;
  timer.start();
  QProcess client;
  client.start(QString::fromStdString(BuildDir() + "/bin/qrvclient"),
               {"--entry", QString::fromStdString(entry_file), "--screenshot", png});
  ASSERT_TRUE(client.waitForFinished(600000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  EXPECT_LT(timer.elapsed(), 20000);

  ClientWindow window(ReadEntryFile(entry_file), Host(), Plugin());
  const QList<QStringList> items = window.DatePanel()->Items();
  ASSERT_EQ(items.size(), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(items[i].value(0), QString::number(19000000 + i)) << i;
  EXPECT_EQ(window.Parameters().At(3).At(8).HighBound(), n);
}

// The look-up window is a converted form: on a Big5 screen its hint and
// buttons are Traditional (its caption too where the system's own code page
// is 950, as for every form); the values are data and stay as they are.
TEST_F(Demo, LookUpWindowIsConvertedForABig5Screen) {
  MakeBig5Screen();
  LookupWindow window(QStringLiteral("传票日期 Voucher dates"), {"20030101", "20030102", "20030103"},
                      "20030102");
  EXPECT_EQ(window.GetUIConvertMode(), 2);
  bool hint = false;
  for (QLabel* label : window.findChildren<QLabel*>())
    hint = hint || label->text() == "雙擊選擇 Double-click to choose";
  EXPECT_TRUE(hint);
  EXPECT_EQ(window.OkButton()->text(), "確定 OK");
  EXPECT_EQ(window.CancelButton()->text(), "取消 Cancel");
  EXPECT_EQ(window.List()->item(1)->text(), "20030102");
  ASSERT_TRUE(ShowActive(&window));
  SaveScreenshot(&window, "qrvclient_lookup_big5");
  // Modal: OK gives the current value, Cancel none.
  QTimer::singleShot(0, &window, [&] { window.OkButton()->click(); });
  EXPECT_TRUE(window.Exec());
  EXPECT_EQ(window.Chosen(), "20030102");
  QTimer::singleShot(0, &window, [&] { window.CancelButton()->click(); });
  EXPECT_FALSE(window.Exec());
  EXPECT_EQ(window.Chosen(), "");
}

// The table and the charts come from the validator's JSON as it stands.
TEST(ValidationViewTest, TableAndChartsFromTheReport) {
  const QByteArray report = R"({
    "problems": [
      {"severity": "error", "file": "PZ.TXT", "line": 12, "kind": "bad-date", "message": "not a date"},
      {"severity": "warning", "file": "NCYE.TXT", "line": null, "kind": "missing-file", "message": "absent"}],
    "vouchers": 3, "debit_total": 350.5, "credit_total": 350.5, "errors": 1, "warnings": 1,
    "vouchers_by_period": [
      {"period": 1, "first_day": "2003-01-01", "last_day": "2003-01-31", "vouchers": 2,
       "debit_total": 300.5, "credit_total": 300.5},
      {"period": 2, "first_day": "2003-02-01", "last_day": "2003-02-28", "vouchers": 0,
       "debit_total": 0, "credit_total": 0},
      {"period": null, "first_day": null, "last_day": null, "vouchers": 1,
       "debit_total": 50, "credit_total": null}],
    "opening_balances_by_category": [
      {"category": "资产", "accounts": 2, "total": 1500.5},
      {"category": "负债", "accounts": 1, "total": -300}]})";
  ValidationView view;
  view.Show(QJsonDocument::fromJson(report).object());
  QTableWidget* table = view.Problems();
  ASSERT_EQ(table->rowCount(), 2);
  const QStringList first = {"error", "PZ.TXT", "12", "bad-date", "not a date"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(table->item(0, c)->text(), first[c]) << c;
  EXPECT_EQ(table->item(1, 2)->text(), "");  // a problem of the whole file
  EXPECT_EQ(view.PeriodChart()->Labels(), (QStringList{"1", "2", "none"}));
  ASSERT_EQ(view.PeriodChart()->AllSeries().size(), 2);
  EXPECT_EQ(view.PeriodChart()->AllSeries()[0].values, (QList<double>{300.5, 0, 50}));
  EXPECT_EQ(view.PeriodChart()->AllSeries()[1].values,
            (QList<double>{300.5, 0, 0}));  // null: too large to sum
  EXPECT_EQ(view.CategoryChart()->Labels(), (QStringList{"资产", "负债"}));
  EXPECT_EQ(view.CategoryChart()->AllSeries()[0].values, (QList<double>{1500.5, -300}));
  EXPECT_TRUE(view.Summary()->text().contains("1 errors, 1 warnings"))
      << view.Summary()->text().toStdString();
  view.resize(900, 420);
  SaveScreenshot(&view, "qrvclient_validation_view");
}

// After a run the window shows the validator's report of the files it wrote:
// the same problems, the vouchers' totals per period and the opening
// balances by category.
TEST_F(Demo, AfterARunTheCheckOfTheFilesIsShown) {
  ClientWindow window(entry_, Host(), Plugin());
  ASSERT_TRUE(ShowActive(&window));
  ASSERT_EQ(RunAndWait(window), ExportRun::Outcome::kSucceeded)
      << window.Outcome()->toPlainText().toStdString();
  QProcess validate;
  validate.start(QString::fromStdString(Host()),
                 {"validate", QString::fromStdString(paths_.output_dir), "--json"});
  ASSERT_TRUE(validate.waitForFinished(60000));
  const QJsonObject report = QJsonDocument::fromJson(validate.readAllStandardOutput()).object();
  ASSERT_FALSE(report.isEmpty());

  const QJsonArray problems = report["problems"].toArray();
  ASSERT_EQ(window.Validation()->Problems()->rowCount(), problems.size());
  for (int r = 0; r < problems.size(); ++r)
    EXPECT_EQ(window.Validation()->Problems()->item(r, 4)->text(),
              problems[r].toObject()["message"].toString());
  const QJsonArray periods = report["vouchers_by_period"].toArray();
  const BarChart* chart = window.Validation()->PeriodChart();
  ASSERT_EQ(chart->Labels().size(), periods.size());
  ASSERT_GE(periods.size(), 12);
  double debit = 0;
  for (double v : chart->AllSeries()[0].values) debit += v;
  EXPECT_NEAR(debit, report["debit_total"].toDouble(), 0.005);
  EXPECT_GT(report["debit_total"].toDouble(), 0);
  const QJsonArray categories = report["opening_balances_by_category"].toArray();
  ASSERT_FALSE(categories.isEmpty());
  EXPECT_EQ(window.Validation()->CategoryChart()->Labels().size(), categories.size());
  EXPECT_EQ(window.Validation()->CategoryChart()->Labels().first(),
            categories[0].toObject()["category"].toString());
  SaveScreenshot(&window, "qrvclient_after_run_checked");
}

// The parameters of the last run come back in a new window of the same
// installation, whatever entry it is given.
TEST_F(Demo, ParametersComeBackInANewWindow) {
  {
    ClientWindow window(entry_, Host(), Plugin());
    QLineEdit* organisation = nullptr;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
      if (edit->text() == "74321098-5") organisation = edit;
    }
    ASSERT_NE(organisation, nullptr);
    organisation->setText("ORG-2");
    window.DatePanel()->BeginEdit()->setText("20030301");
    window.DatePanel()->EndEdit()->setText("20030331");
    ASSERT_EQ(RunAndWait(window), ExportRun::Outcome::kSucceeded);
  }
  ClientWindow again(entry_, Host(), Plugin());
  bool found = false;
  for (QLineEdit* edit : again.findChildren<QLineEdit*>()) found = found || edit->text() == "ORG-2";
  EXPECT_TRUE(found);
  EXPECT_EQ(again.DatePanel()->BeginEdit()->text(), "20030301");
  EXPECT_EQ(again.DatePanel()->EndEdit()->text(), "20030331");
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

// An installation with a long export: 125,000 vouchers of four lines.
class LongExport : public Demo {
 protected:
  void Shape(InstallationOptions& options) override {
    options.log_switch = "N";
    options.fill_ledger = [](SqliteFile& db, const LedgerContext& context) {
      SyntheticLedgerSize size;
      size.accounts = 500;
      size.vouchers = 125000;
      FillSyntheticLedger(db, context, size);
    };
  }
  // The names in the output directory.
  QStringList OutputNames() const {
    return QDir(QString::fromStdString(paths_.output_dir))
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};

// The window stays responsive during a 500,000-line export: the bar moves
// through many values while the file and its rows are shown. Cancel during
// the voucher file leaves the previous four files byte for byte and no
// temporary file; closing during a run asks first, and a No keeps it going.
TEST_F(LongExport, ProgressCancelAndCloseDuringARun) {
  ClientWindow window(entry_, Host(), Plugin());
  ASSERT_TRUE(ShowActive(&window));
  std::set<int> values;
  bool shot = false;
  QObject::connect(window.ProgressBar(), &QProgressBar::valueChanged, [&](int v) {
    values.insert(v);
    if (!shot && window.FileLabel()->text() == kVoucherFileName && v > window.ProgressBar()->maximum() / 3) {
      shot = true;
      SaveScreenshot(&window, "qrvclient_progress");
    }
  });
  PaintCounter painted(window.ProgressBar());
  ASSERT_EQ(RunAndWait(window), ExportRun::Outcome::kSucceeded)
      << window.Outcome()->toPlainText().toStdString();
  EXPECT_GE(values.size(), 3u);
  EXPECT_TRUE(shot);
  EXPECT_GE(painted.count, 3);
  const QStringList rows = window.RowsLabel()->text().remove(QLocale().groupSeparator()).split(' ');
  ASSERT_EQ(rows.size(), 4) << window.RowsLabel()->text().toStdString();
  EXPECT_EQ(rows[0], rows[2]);
  EXPECT_GE(rows[2].toLongLong(), 480000);
  const QStringList names = OutputNames();
  std::vector<QByteArray> before;
  for (const char* f : {kDescriptionFileName, kAccountFileName, kOpeningBalanceFileName, kVoucherFileName})
    before.push_back(Output(f));
  ASSERT_GT(before[3].size(), 10000000);

  // Cancel when the voucher file is under way.
  QMetaObject::Connection cancel_when =
      QObject::connect(window.ProgressBar(), &QProgressBar::valueChanged, &window, [&](int v) {
        if (window.FileLabel()->text() == kVoucherFileName && v > 0 && window.CancelButton()->isEnabled())
          window.CancelButton()->click();
      });
  // First a close, answered No: the run goes on.
  QSignalSpy ended(&window, &ClientWindow::runFinished);
  ASSERT_TRUE(window.Run());
  AnswerNextQuestion(QMessageBox::No);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.Running());
  ASSERT_TRUE(ended.wait(600000));
  QObject::disconnect(cancel_when);
  EXPECT_EQ(ended.first().first().value<ExportRun::Outcome>(), ExportRun::Outcome::kCancelled);
  EXPECT_TRUE(window.StateLabel()->text().contains("cancelled")) << window.StateLabel()->text().toStdString();
  EXPECT_TRUE(window.StateLabel()->text().contains("previous complete set"));
  EXPECT_FALSE(window.Outcome()->toPlainText().contains("Interface files in"));
  EXPECT_TRUE(window.Outcome()->toPlainText().contains("SIGTERM"))
      << window.Outcome()->toPlainText().toStdString();
  SaveScreenshot(&window, "qrvclient_cancelled");
  EXPECT_EQ(OutputNames(), names);
  size_t i = 0;
  for (const char* f : {kDescriptionFileName, kAccountFileName, kOpeningBalanceFileName, kVoucherFileName})
    EXPECT_EQ(Output(f), before[i++]) << f;

  // A close answered Yes cancels the run and closes the window once it ended.
  ended.clear();
  ASSERT_TRUE(window.Run());
  AnswerNextQuestion(QMessageBox::Yes);
  window.close();
  ASSERT_TRUE(ended.wait(600000));
  EXPECT_EQ(ended.first().first().value<ExportRun::Outcome>(), ExportRun::Outcome::kCancelled);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(OutputNames(), names);
  EXPECT_EQ(Output(kVoucherFileName), before[3]);
}

// The client on Qt's real X11 platform, on an X server of the test's own:
// it starts, runs the export as a child process while its window is on that
// display, checks the files, and renders itself. A display that does not answer ends it with
// the reason and status 2 (Qt would abort).
TEST_F(Demo, RunsOnARealXServer) {
  if (!testing::XvfbServer::Installed()) {
    GTEST_SKIP()
        << "Xvfb is not installed (apt-get install xvfb xauth): the client is not run on a real X server";
  }
  testing::XvfbServer x;
  x.Start();
  const QString png = QString::fromStdString(testing::ScreenshotDir() + "/qrvclient_xcb_after_run.png");
  QDir().mkpath(QFileInfo(png).absolutePath());
  QFile::remove(png);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", QString::fromStdString(x.Display()));
  env.insert("XAUTHORITY", QString::fromStdString(x.Authority()));
  QProcess client;
  client.setProcessEnvironment(env);
  client.start(QString::fromStdString(BuildDir() + "/bin/qrvclient"),
               {"--entry", QString::fromStdString(paths_.entry_file), "--screenshot", png, "--run"});
  ASSERT_TRUE(client.waitForFinished(120000));
  const std::string err = client.readAllStandardError().toStdString();
  EXPECT_EQ(client.exitCode(), 0) << err;
  EXPECT_TRUE(QFile::exists(png));
  EXPECT_FALSE(Output(kVoucherFileName).isEmpty());

  // No server at this number: the client says so and ends.
  const std::string no_server = testing::DisplayWithoutServer();
  env.insert("DISPLAY", QString::fromStdString(no_server));
  QProcess stale;
  stale.setProcessEnvironment(env);
  stale.start(QString::fromStdString(BuildDir() + "/bin/qrvclient"),
              {"--entry", QString::fromStdString(paths_.entry_file)});
  ASSERT_TRUE(stale.waitForFinished(60000));
  EXPECT_EQ(stale.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(stale.exitCode(), 2);
  const QByteArray said = stale.readAllStandardError();
  EXPECT_TRUE(said.contains(QByteArray("the X display ") + no_server.c_str() + " cannot be reached"))
      << said.data();
}

TEST_F(Demo, ScreenshotsBeforeAndAfterARun) {
  QString shots = QString::fromStdString(testing::ScreenshotDir());
  QDir().mkpath(shots);
  for (bool run : {false, true}) {
    QString png = shots + (run ? "/qrvclient_after_run.png" : "/qrvclient_start.png");
    QFile::remove(png);
    QStringList args = {"--entry", QString::fromStdString(paths_.entry_file), "--screenshot", png};
    if (run) args << "--run";
    QProcess client;
    client.start(QString::fromStdString(BuildDir() + "/bin/qrvclient"), args);
    ASSERT_TRUE(client.waitForFinished(120000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(png));
  }
  EXPECT_FALSE(Output(kVoucherFileName).isEmpty());
}

}  // namespace
}  // namespace qrv

// The desktop client on a real demo installation: the window filled from the
// queue entry, the condition built from the panel, look-up requests answered
// from the ledger, and a run through the real plug-in that writes the same
// four files as the host does with the same condition.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "client/client_window.h"
#include "client/condition_value.h"
#include "controls/select_panel.h"
#include "tests/support/qt/widget_test.h"
#include "demo/installation.h"
#include "gtest/gtest.h"
#include "host/entry_file.h"
#include "tests/support/xvfb_server.h"

namespace qrv {
namespace {

using testing::SaveScreenshot;
using testing::ShowActive;

std::string BuildDir() {
  const char* build = std::getenv("QRV_BUILD_DIR");
  return build != nullptr ? build : ".";
}

// One demo installation in a temporary directory, with QRV_REGISTRY set.
class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    InstallationOptions options;
    options.dir = dir_.path().toStdString() + "/demo";
    options.lib_dir = QDir(QString::fromStdString(BuildDir() + "/lib")).absolutePath().toStdString();
    paths_ = CreateInstallation(options);
    setenv("QRV_REGISTRY", paths_.registry_file.c_str(), 1);
    entry_ = ReadEntryFile(paths_.entry_file);
  }
  void TearDown() override { unsetenv("QRV_REGISTRY"); }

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
  ClientWindow window(entry_, Plugin());
  TSelectPanel* panel = window.DatePanel();
  EXPECT_EQ(panel->Style(), sp_UserChoice);
  EXPECT_TRUE(panel->InRangeMode());
  EXPECT_EQ(panel->BeginEdit()->text(), "20030101");
  EXPECT_EQ(panel->EndEdit()->text(), "20031231");
  EXPECT_EQ(Flat(window.Parameters()), Flat(entry_));
}

TEST_F(Demo, FormIsConvertedForABig5Screen) {
  // A client profile beside the server's whose screen code page is 950.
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

  ClientWindow window(entry_, Plugin());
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
  ClientWindow window(entry_, Plugin());
  ASSERT_TRUE(ShowActive(&window));
  TSelectPanel* panel = window.DatePanel();
  QTest::mouseClick(panel->TypeCheckBox(), Qt::LeftButton);
  EXPECT_FALSE(panel->InRangeMode());
  panel->AddItem({"20030105"});
  panel->AddItem({"20030102", "note"});
  EXPECT_EQ(Flat(PanelCondition(*panel)), "[\x05,[20030102,note],20030105]");
}

TEST_F(Demo, LookUpListsTheLedgersVoucherDates) {
  ClientWindow window(entry_, Plugin());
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

  ClientWindow window(ReadEntryFile(entry_file), Plugin());
  ASSERT_TRUE(ShowActive(&window));
  EXPECT_EQ(window.DatePanel()->BeginEdit()->text(), "20030201");
  // The user types the range the other way round; leaving the panel orders it.
  TSelectPanel* panel = window.DatePanel();
  panel->BeginEdit()->setText("20030331");
  panel->EndEdit()->setText("20030201");
  panel->BeginEdit()->setFocus();
  window.RunButton()->setFocus();
  EXPECT_EQ(panel->BeginEdit()->text(), "20030201");
  RunOutcome outcome = window.Run();
  EXPECT_EQ(ExitStatus(outcome), 0) << outcome.message_text;
  for (size_t i = 0; i < std::size(files); ++i) {
    EXPECT_FALSE(by_host[i].isEmpty()) << files[i];
    EXPECT_EQ(Output(files[i]), by_host[i]) << files[i];
  }
  QString shown = window.Outcome()->toPlainText();
  EXPECT_TRUE(shown.contains("The export succeeded.")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromStdString(paths_.output_dir))) << shown.toStdString();
  EXPECT_TRUE(shown.contains("Commits: 1 Records")) << shown.toStdString();
}

// Files are named only after a run that succeeded: after a failed run the
// directory holds an earlier run's files, which are not that run's result.
TEST_F(Demo, FailedRunListsNoFiles) {
  ClientWindow window(entry_, Plugin());
  ASSERT_EQ(ExitStatus(window.Run()), 0);
  EXPECT_TRUE(window.Outcome()->toPlainText().contains("Interface files in"));
  // The description file named like the account file: the run is refused.
  QLineEdit* description = nullptr;
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
    if (edit->text() == "GLEX07.TXT") description = edit;
  }
  ASSERT_NE(description, nullptr);
  description->setText("KMDM.TXT");
  EXPECT_NE(ExitStatus(window.Run()), 0);
  const QString shown = window.Outcome()->toPlainText();
  EXPECT_TRUE(shown.contains("The export failed.")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("name the same file")) << shown.toStdString();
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

  ClientWindow window(ReadEntryFile(entry_file), Plugin());
  const QList<QStringList> items = window.DatePanel()->Items();
  ASSERT_EQ(items.size(), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(items[i].value(0), QString::number(19000000 + i)) << i;
  EXPECT_EQ(window.Parameters().At(3).At(8).HighBound(), n);
}

// The client on Qt's real X11 platform, on an X server of the test's own:
// it starts, runs the export with the plug-in's progress window on that
// display, and renders itself. A display that does not answer ends it with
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
  EXPECT_EQ(err.find("No progress window"), std::string::npos) << err;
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

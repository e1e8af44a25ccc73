// qrvclient: the desktop client. Shows the job parameters of a queue entry
// and a selection panel for the voucher dates, and runs the export as a
// child process of the host (qrvbatch beside it), then checks the files.
//
//   qrvclient [--entry FILE] [--plugin FILE] [--screenshot PNG [--run]]
//
// Without --entry the demo installation is used, and created when it is
// missing: build/demo when run from the build tree, else ./qrv-demo (as
// qrvbatch demo). QRV_REGISTRY names the registry file; when it is unset,
// the one of the entry's installation is taken.
// --screenshot renders the window offscreen after start-up (after the run
// and the check of its files with --run) into PNG and exits: 0 when written
// (and the run succeeded).
// A display that cannot be opened ends the client with status 2 and the reason.
#include <limits.h>
#include <stdlib.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>
#include <QPixmap>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/client_window.h"
#include "codepage/ui/display_check.h"
#include "demo/installation.h"
#include "host/entry_file.h"
#include "host/host_paths.h"

namespace {

std::string Absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool HasOption(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

// The demo installation's entry file, created when missing.
std::string DemoEntry() {
  qrv::InstallationOptions options;
  const std::string lib_dir = qrv::PrivateLibraryDir();
  const bool build_tree = lib_dir == qrv::ExecutableDir() + "/../lib";
  options.dir = build_tree ? qrv::ExecutableDir() + "/../demo" : "qrv-demo";
  options.lib_dir = Absolute(lib_dir);
  qrv::InstallationPaths paths = qrv::InstallationPathsFor(options);
  if (!QFileInfo::exists(QString::fromStdString(paths.entry_file))) paths = qrv::CreateInstallation(options);
  return paths.entry_file;
}

}  // namespace

int main(int argc, char** argv) {
  // A screenshot needs no display: render offscreen unless told otherwise.
  if (HasOption(argc, argv, "--screenshot") && getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Qt would end the process on a display it cannot open: say why instead.
  std::string no_display;
  if (!qrv::ui::DisplayAnswers(&no_display)) {
    std::fprintf(stderr, "qrvclient: no window can be shown: %s (--screenshot needs no display)\n",
                 no_display.c_str());
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qrvclient"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Desktop client of the general-ledger export"));
  parser.addHelpOption();
  QCommandLineOption entry_option(QStringLiteral("entry"), QStringLiteral("queue entry file (JSON)"),
                                  QStringLiteral("FILE"));
  QCommandLineOption plugin_option(QStringLiteral("plugin"),
                                   QStringLiteral("batch plug-in (default: GLEX07S.so)"),
                                   QStringLiteral("FILE"));
  QCommandLineOption screenshot_option(QStringLiteral("screenshot"),
                                       QStringLiteral("render the window into a PNG file and exit"),
                                       QStringLiteral("FILE"));
  QCommandLineOption run_option(QStringLiteral("run"),
                                QStringLiteral("with --screenshot: run the export first"));
  parser.addOptions({entry_option, plugin_option, screenshot_option, run_option});
  parser.process(app);

  std::string entry_file;
  try {
    entry_file = parser.isSet(entry_option) ? parser.value(entry_option).toStdString() : DemoEntry();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrvclient: cannot set up the demo installation: %s\n", e.what());
    return 2;
  }
  if (getenv("QRV_REGISTRY") == nullptr) {
    std::string registry =
        QFileInfo(QString::fromStdString(entry_file)).absolutePath().toStdString() + "/registry.reg";
    if (QFileInfo::exists(QString::fromStdString(registry))) setenv("QRV_REGISTRY", registry.c_str(), 1);
  }
  qrv::Variant entry;
  try {
    entry = qrv::ReadEntryFile(entry_file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrvclient: %s\n", e.what());
    return 2;
  }
  // Empty: the host's own default plug-in.
  std::string plugin = parser.isSet(plugin_option) ? Absolute(parser.value(plugin_option).toStdString()) : "";
  const std::string host = qrv::ExecutableDir() + "/qrvbatch";

  std::unique_ptr<qrv::ClientWindow> owned;
  try {
    owned = std::make_unique<qrv::ClientWindow>(entry, host, plugin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qrvclient: %s\n", e.what());
    return 2;
  }
  qrv::ClientWindow& window = *owned;
  window.show();
  if (!parser.isSet(screenshot_option)) return app.exec();

  int status = 0;
  QApplication::processEvents();
  if (parser.isSet(run_option)) {
    QEventLoop loop;
    qrv::ExportRun::Outcome outcome = qrv::ExportRun::Outcome::kNotStarted;
    QObject::connect(&window, &qrv::ClientWindow::runFinished, &loop, [&](qrv::ExportRun::Outcome o) {
      outcome = o;
      if (o != qrv::ExportRun::Outcome::kSucceeded) loop.quit();
    });
    QObject::connect(&window, &qrv::ClientWindow::validationShown, &loop, &QEventLoop::quit);
    if (window.Run()) loop.exec();
    std::printf("%s\n", window.Outcome()->toPlainText().toStdString().c_str());
    status = outcome == qrv::ExportRun::Outcome::kSucceeded ? 0 : 3;
  }
  QApplication::processEvents();
  QString file = parser.value(screenshot_option);
  if (!window.grab().save(file, "PNG")) {
    std::fprintf(stderr, "qrvclient: cannot write the screenshot %s\n", file.toLocal8Bit().constData());
    return 2;
  }
  return status;
}

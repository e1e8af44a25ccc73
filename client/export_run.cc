/*
 * Runs one export as a child process and reports on it. Start writes the parameters to a temporary
 * entry file, makes a pipe whose write end becomes the child's descriptor 3, and starts the host.
 * A socket notifier on the read end drives ReadStream, which splits the bytes into lines and emits
 * progressed for each line ParseProgressLine accepts, while standard output and error pile up as
 * they arrive. When the process ends, OnFinished drains what is left, picks the outcome and emits
 * finished; Cancel and the destructor both end the child with SIGTERM.
 */
#include "client/export_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "host/entry_file.h"

namespace qrv {

namespace {

// The descriptor on which the child writes its progress stream.
constexpr int kChildStreamFd = 3;

// A missing or non-numeric field becomes -1, and a fractional number is truncated, e.g. 12.7 gives
// 12.
qint64 CountOrUnknown(const QJsonValue& value) {
  return value.isDouble() ? static_cast<qint64>(value.toDouble()) : -1;
}

}  // namespace

bool ParseProgressLine(const QByteArray& line, ProgressUpdate* update) {
  const QJsonDocument doc = QJsonDocument::fromJson(line);
  // Only JSON objects with a string phase are accepted; the other fields may be absent, which
  // gives an empty file and -1 counts.
  if (!doc.isObject()) return false;
  const QJsonObject o = doc.object();
  if (!o.value(QStringLiteral("phase")).isString()) return false;
  update->phase = o.value(QStringLiteral("phase")).toString();
  update->file = o.value(QStringLiteral("file")).toString();
  update->rows_done = CountOrUnknown(o.value(QStringLiteral("rows_done")));
  update->rows_total = CountOrUnknown(o.value(QStringLiteral("rows_total")));
  return true;
}

ExportRun::ExportRun(QString host, QString plugin, QObject* parent)
    : QObject(parent),
      host_(std::move(host)),
      plugin_(std::move(plugin)),
      entry_file_(QDir::tempPath() + QStringLiteral("/qrvclient-entry-XXXXXX.json")) {
  connect(&process_, &QProcess::readyReadStandardOutput, this,
          [this] { stdout_ += process_.readAllStandardOutput(); });
  connect(&process_, &QProcess::readyReadStandardError, this,
          [this] { stderr_ += process_.readAllStandardError(); });
  connect(&process_, &QProcess::finished, this, &ExportRun::OnFinished);
}

ExportRun::~ExportRun() {
  // A window closed during a run ends its child the same way as Cancel.
  if (Running()) {
    // Blocking signals keeps finished from being emitted while this object is being destroyed; the
    // wait gives the child up to 30 seconds to end.
    process_.blockSignals(true);
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    process_.waitForFinished(30000);
  }
  if (stream_fd_ >= 0) ::close(stream_fd_);
}

bool ExportRun::Start(const Variant& params) {
  std::string text;
  try {
    text = EntryJson(params) + "\n";
  } catch (const std::exception& e) {
    error_text_ = QString::fromUtf8(e.what());
    return false;
  }
  if (!entry_file_.open() ||
      entry_file_.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
      !entry_file_.flush()) {
    error_text_ = QStringLiteral("The entry file %1 cannot be written: %2")
                      .arg(entry_file_.fileName(), entry_file_.errorString());
    return false;
  }
  int fds[2];
  // O_CLOEXEC keeps both ends out of any other program started by exec; only the copy that dup2
  // makes in the child survives.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error_text_ = QStringLiteral("No pipe for the progress: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  stream_fd_ = fds[0];
  const int child_end = fds[1];
  // In the child, after fork: the pipe's writing end becomes descriptor 3
  // (dup2 clears close-on-exec on the copy).
  process_.setChildProcessModifier([child_end] { ::dup2(child_end, kChildStreamFd); });
  QStringList args = {QStringLiteral("run"), entry_file_.fileName(), QStringLiteral("--progress-fd"),
                      QString::number(kChildStreamFd)};
  if (!plugin_.isEmpty()) args << QStringLiteral("--plugin") << plugin_;
  // The window shows the progress: the host shows it nowhere else.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QRV_PROGRESS"), QStringLiteral("none"));
  process_.setProcessEnvironment(env);
  process_.start(host_, args);
  const bool started = process_.waitForStarted(30000);
  ::close(child_end);  // the child holds its own copy
  if (!started) {
    error_text_ = QStringLiteral("%1 cannot be started: %2").arg(host_, process_.errorString());
    ::close(stream_fd_);
    stream_fd_ = -1;
    return false;
  }
  ::fcntl(stream_fd_, F_SETFL, ::fcntl(stream_fd_, F_GETFL) | O_NONBLOCK);
  stream_notifier_ = std::make_unique<QSocketNotifier>(stream_fd_, QSocketNotifier::Read);
  connect(stream_notifier_.get(), &QSocketNotifier::activated, this, &ExportRun::ReadStream);
  return true;
}

void ExportRun::Cancel() {
  if (!Running()) return;
  // The flag matters only in OnFinished, and only when the child did not exit normally with status
  // 0.
  cancelled_ = true;
  ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
}

bool ExportRun::Running() const { return process_.state() != QProcess::NotRunning; }

QStringList ExportRun::ErrorLines() const {
  return QString::fromUtf8(stderr_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void ExportRun::ReadStream() {
  if (stream_fd_ < 0) return;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(stream_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // EAGAIN: all read for now
    if (n == 0) {      // the child closed the stream
      stream_notifier_->setEnabled(false);
      break;
    }
    stream_pending_.append(buf, n);
  }
  qsizetype newline;
  // A trailing partial line stays pending until its newline arrives; e.g. "a\nb" handles "a" and
  // keeps "b" for the next read.
  while ((newline = stream_pending_.indexOf('\n')) >= 0) {
    ProgressUpdate update;
    if (ParseProgressLine(stream_pending_.left(newline), &update)) Q_EMIT progressed(update);
    stream_pending_.remove(0, newline + 1);
  }
}

void ExportRun::OnFinished(int exit_code, QProcess::ExitStatus status) {
  ReadStream();  // what the child wrote last
  stdout_ += process_.readAllStandardOutput();
  stderr_ += process_.readAllStandardError();
  exit_code_ = exit_code;
  // A run that completed before the signal came has put its set in place.
  if (status == QProcess::NormalExit && exit_code == 0) {
    outcome_ = Outcome::kSucceeded;
  } else if (cancelled_) {
    outcome_ = Outcome::kCancelled;
  } else {
    outcome_ = Outcome::kFailed;
    // A crash that left nothing on standard error still gets one line, so the window has a reason
    // to show.
    if (status == QProcess::CrashExit && stderr_.isEmpty())
      stderr_ = QByteArrayLiteral("qrvbatch ended abnormally (") + process_.errorString().toUtf8() + ")";
  }
  error_text_ = QString::fromUtf8(stderr_);
  Q_EMIT finished(outcome_);
}

}  // namespace qrv

// ExportRun: one export as a child process of the host, `qrvbatch run ENTRY
// --progress-fd 3`, on an entry file written for it. The window stays
// responsive while the child works, and a fault of the plug-in ends the
// child, not the client.
//
// The child's progress stream (JSON lines on its descriptor 3, a pipe) comes
// back as progressed signals; its standard output and error are kept. Cancel
// sends SIGTERM: the host then removes its temporary files and ends by that
// signal, and the output directory keeps the set it held before.
//
// GUI thread only. One run per object.
#ifndef QRV_CLIENT_EXPORT_RUN_H_
#define QRV_CLIENT_EXPORT_RUN_H_

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

#include "platform/variant.h"

class QSocketNotifier;

namespace qrv {

// One line of the progress stream.
struct ProgressUpdate {
  QString phase;           // "start", "step", "file", "end"
  QString file;            // empty before the first file
  qint64 rows_done = -1;   // -1: not counted
  qint64 rows_total = -1;  // -1: not known
};

// The update of one line of the stream; false for a line that is not one.
bool ParseProgressLine(const QByteArray& line, ProgressUpdate* update);

class ExportRun : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { kSucceeded, kFailed, kCancelled, kNotStarted };
  Q_ENUM(Outcome)

  // host: the qrvbatch program; plugin: handed to it with --plugin when not empty.
  ExportRun(QString host, QString plugin, QObject* parent = nullptr);
  ~ExportRun() override;

  // Writes the entry file for params and starts the child. False with the
  // reason in ErrorText() when it cannot start; finished is not sent then.
  bool Start(const Variant& params);
  // Ends the child with SIGTERM; finished follows with kCancelled.
  void Cancel();
  bool Running() const;

  Outcome Result() const { return outcome_; }
  int ExitCode() const { return exit_code_; }
  // Why the run did not start, or the child's standard error.
  QString ErrorText() const { return error_text_; }
  QString StandardOutput() const { return QString::fromUtf8(stdout_); }
  // The lines of the child's standard error, without empty ones.
  QStringList ErrorLines() const;

 Q_SIGNALS:
  void progressed(const qrv::ProgressUpdate& update);
  void finished(qrv::ExportRun::Outcome outcome);

 private:
  void ReadStream();
  void OnFinished(int exit_code, QProcess::ExitStatus status);

  QString host_, plugin_;
  QProcess process_;
  QTemporaryFile entry_file_;
  int stream_fd_ = -1;  // our end of the progress pipe
  std::unique_ptr<QSocketNotifier> stream_notifier_;
  QByteArray stream_pending_;
  QByteArray stdout_, stderr_;
  bool cancelled_ = false;
  Outcome outcome_ = Outcome::kNotStarted;
  int exit_code_ = -1;
  QString error_text_;
};

}  // namespace qrv

Q_DECLARE_METATYPE(qrv::ProgressUpdate)

#endif  // QRV_CLIENT_EXPORT_RUN_H_

// The client's look-up window: a small modal list of values (the voucher
// dates of the ledger) from which the user picks one. A base form (TQVForm)
// like the client's other windows: its caption, hint and buttons are
// converted to the screen code page of the client profile; the values are
// data and stay as they are.
#ifndef QRV_CLIENT_LOOKUP_WINDOW_H_
#define QRV_CLIENT_LOOKUP_WINDOW_H_

#include <QStringList>

#include "codepage/ui/qv_form.h"

class QEventLoop;
class QListWidget;
class QPushButton;

namespace qrv {

class LookupWindow : public TQVForm {
  Q_OBJECT

 public:
  // Raises qrv::Exception when the form's converter cannot be created.
  LookupWindow(const QString& title, const QStringList& values, const QString& current,
               QWidget* parent = nullptr);
  QString Chosen() const;
  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // Shows the window modally until OK, a double click, Cancel or closing;
  // whether a value was chosen.
  bool Exec();

  // Shows the window modally; the chosen value, or an empty text when the
  // user cancelled.
  static QString Choose(QWidget* parent, const QString& title, const QStringList& values,
                        const QString& current);

 Q_SIGNALS:
  void done(bool accepted);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Finish(bool accepted);

  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool accepted_ = false;
  bool finished_ = false;
};

}  // namespace qrv

#endif  // QRV_CLIENT_LOOKUP_WINDOW_H_

// The client's look-up window: a small modal list of values (the voucher
// dates of the ledger) from which the user picks one.
#ifndef QRV_CLIENT_LOOKUP_WINDOW_H_
#define QRV_CLIENT_LOOKUP_WINDOW_H_

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace qrv {

class LookupWindow : public QDialog {
  Q_OBJECT

 public:
  LookupWindow(const QString& title, const QStringList& values, const QString& current, QWidget* parent = nullptr);
  QString Chosen() const;

  // Shows the window modally; the chosen value, or an empty text when the
  // user cancelled.
  static QString Choose(QWidget* parent, const QString& title, const QStringList& values, const QString& current);

 private:
  QListWidget* list_;
};

}  // namespace qrv

#endif  // QRV_CLIENT_LOOKUP_WINDOW_H_
